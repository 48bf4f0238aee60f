#include "platform/desktopapp.h"
#include "testserver.h"

#include <gtest/gtest.h>

namespace {
// The server variant of a suite with no server named: every test is skipped, not failed.
class NoServer : public ::testing::Environment {
public:
    void SetUp() override { GTEST_SKIP() << "no PostgreSQL server: set PGHOST/PGPORT/PGUSER (tools/run-tests.sh starts one)"; }
};
}

int main(int argc, char** argv)
{
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object: its desktop conventions hold in every test.
    plat::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (testserver::wanted() && !testserver::available()) ::testing::AddGlobalTestEnvironment(new NoServer);
    return RUN_ALL_TESTS();
}
