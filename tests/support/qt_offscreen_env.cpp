// One QApplication for all tests of this program, without a display.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Both variables must be set before QApplication is built; the offscreen platform needs no
        // display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        // Static, because the application keeps argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "melder_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};

// Registered during static initialisation; gtest takes ownership of the environment and calls
// SetUp before the first test.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
