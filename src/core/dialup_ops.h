#pragma once
// The dial-up operations the main window and the check cycle call. Until a
// dial-up backend is bound the UnboundDialup answers: no entries, no
// connection, nothing to dial or hang up.
#include <cstdint>

namespace melder {

struct AppState;

class DialupOps {
public:
    virtual ~DialupOps() = default;
    virtual bool Bound() const = 0;
    virtual int CountDialEntries() = 0;
    // Number of connections when the first one is up, else 0 (and then the
    // connection no longer counts as self-dialed).
    virtual int IsConnected() = 0;
    // 1 when the line is up or there was nothing to do; 0 when it failed or
    // was cancelled.
    virtual int Dial() = 0;
    // Hangs up a self-dialed line and waits until it is gone.
    virtual void Disconnect() = 0;
};

class UnboundDialup : public DialupOps {
public:
    explicit UnboundDialup(AppState& state) : state_(state) {}
    bool Bound() const override { return false; }
    int CountDialEntries() override { return 0; }
    int IsConnected() override;
    int Dial() override { return 1; }
    void Disconnect() override {}

private:
    AppState& state_;
};

}  // namespace melder
