// One QCoreApplication and the socket layer for a whole test program: the
// socket layer's waits run nested event loops.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "pop3/net.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "melder_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QCoreApplication(argc, argv);
        melder::NetStartup();
    }
    void TearDown() override {
        melder::NetShutdown();
        delete app_;
    }

private:
    QCoreApplication* app_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
