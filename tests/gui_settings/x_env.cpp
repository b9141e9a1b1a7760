/*
 * A gtest global environment starts one private X session before any test, when the desktop tools
 * exist, and then creates the single QApplication for the whole program. Desktop() and
 * DesktopProblem() expose the session, or the reason it is missing, to REQUIRE_X_DESKTOP.
 */
#include "gui_settings/x_env.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace melder::test {
namespace {

XSession* g_session = nullptr;
std::string g_problem;

class XEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static storage, because QApplication keeps referring to argc and argv for its whole
        // life.
        static int argc = 1;
        static char name[] = "gui_settings_test";
        static char* argv[] = {name, nullptr};
        if (!XSessionAvailable()) {
            g_problem = "Xvfb, openbox or xdotool is not installed";
        } else {
            auto* session = new XSession;
            // g_problem receives Start's error text. On failure the session is deleted, so
            // Desktop() stays null.
            if (session->Start(&g_problem, false)) {
                g_session = session;
            } else {
                delete session;
            }
        }
        // Without a desktop the application still exists, on no screen.
        if (!g_session) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        // The application goes before the session, so Qt leaves the display before the X server is
        // stopped.
        delete app_;
        delete g_session;
        g_session = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XEnvironment);

}  // namespace

XSession* Desktop() { return g_session; }
const std::string& DesktopProblem() { return g_problem; }

}  // namespace melder::test
