#pragma once
// Choosing the credentials, connecting, reading the greeting and logging
// in with APOP or USER/PASS. A successful login leaves ctx.connection open
// for the caller, who says "quit" and closes it.
#include <string>

#include "pop3/pop3_context.h"

namespace melder {

inline constexpr int kGreetingAttempts = 20;
inline constexpr const char* kNoPassStatus = "nopass";

// 1 = logged in; 0 = not logged in (status text says why, or "nopass"
// when the user cancelled the prompt); -1 = connection lost during the
// dialogue.
int Pop3Authenticate(Pop3Context& ctx);

// 1 = logged in; 0 = refused or failed (status text set, or unchanged
// after a user cancel while connecting), no connection left open;
// -1 = a send or receive failed during the dialogue, connection gone.
int Pop3Login(Pop3Context& ctx, const std::string& user, const std::string& password);

// What the login dialog keeps of a pair that logged in successfully.
enum class CredentialKeep { Ask = 0, Lifetime = 1, Store = 2 };
void KeepCredentials(Pop3Context& ctx, const std::string& user, const std::string& password,
                     CredentialKeep keep);

}  // namespace melder
