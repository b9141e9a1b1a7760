// The X desktop comes first, so that Qt connects to it.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui_ui/x_desktop.h"

namespace melder::test {
XSession* g_session = nullptr;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    melder::test::XSession session;
    std::string error;
    // Listing the tests (test discovery at build time) needs no desktop.
    if (testing::GTEST_FLAG(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (melder::test::XSessionAvailable() && session.Start(&error)) {
        melder::test::g_session = &session;
    } else {
        fprintf(stderr, "no X desktop: %s\n", error.c_str());
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    session.Stop();
    return result;
}
