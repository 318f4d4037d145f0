#pragma once

#include <QStringList>

namespace kelda::test {

// The option that makes the test program run one supervisor scenario instead of the tests.
inline constexpr const char* SUPERVISOR_SCENARIO_OPTION = "--supervisor-scenario";

// Runs the real supervisor against five scripted fake managers until it ends the process, which is what
// is under test: its exit code, its log file in the working folder and the fakes' lines on stdout.
// Arguments: "<level> <hex mask>" (the configured log settings), then one "<Name>=<init>/<reset>[/close|
// /close-early]" per manager (see FakeBehaviour).
[[noreturn]] void runSupervisorScenario(const QStringList& arguments);

// Step time-outs of the scenarios: a silent manager costs this much, and the fakes that answer, after
// 20 ms, must beat it however loaded the machine.
inline constexpr int SCENARIO_STEP_TIMEOUT_MS = 2000;

} // namespace kelda::test
