#include "platform/desktopapp.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
// What a server test program returns when no server is named: ctest's SKIP_RETURN_CODE of the
// server variants (tests/CMakeLists.txt), so that each is reported skipped, not passed.
constexpr int kNoServer = 77;
}

int main(int argc, char** argv)
{
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object: its desktop conventions hold in every test.
    plat::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (testserver::wanted() && !testserver::available() && !GTEST_FLAG_GET(list_tests)) {
        std::printf("[  SKIPPED ] no PostgreSQL server: set PGHOST/PGPORT/PGUSER (tools/run-tests.sh starts one)\n");
        return kNoServer;
    }
    return RUN_ALL_TESTS();
}
