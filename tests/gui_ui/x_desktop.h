#pragma once
// The desktop the tests of this folder run on (null when none could start).
#include "support/x_session.h"

namespace melder::test {
extern XSession* g_session;
}

#define REQUIRE_X_DESKTOP() \
    if (!melder::test::g_session) GTEST_SKIP() << "no X desktop (Xvfb, openbox, trayer, xdotool, import)"
