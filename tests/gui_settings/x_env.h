#pragma once
// The private X desktop and the QApplication on it, shared by all tests of
// this program. Without the desktop tools the tests skip themselves.
#include <string>

#include "support/x_session.h"

namespace melder::test {

XSession* Desktop();  // null when no desktop could be started
const std::string& DesktopProblem();

}  // namespace melder::test

#define REQUIRE_X_DESKTOP() \
    if (!::melder::test::Desktop()) GTEST_SKIP() << ::melder::test::DesktopProblem()
