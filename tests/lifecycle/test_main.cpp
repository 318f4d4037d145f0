#include "lifecycle/SupervisorScenario.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstring>

// Charts, timers and the broker need an application object and its event loop. Started with the
// scenario option, the program runs one supervisor scenario instead of the tests (the supervisor ends
// the process, so the tests run it as a child).
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kelda::test::SUPERVISOR_SCENARIO_OPTION) == 0) {
        kelda::test::runSupervisorScenario(QCoreApplication::arguments().mid(2));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
