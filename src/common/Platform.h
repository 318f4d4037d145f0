#pragma once

#include <functional>

namespace kelda::platform {

// Ends the process at once: no destructors, no exit handlers, no further event processing.
[[noreturn]] void terminateProcess(int exitCode);

// Tests replace the termination so that they can observe it; an empty hook restores the real one.
// The hook must not return normally (throw or longjmp out of it).
using TerminateHook = std::function<void(int exitCode)>;
void setTerminateHook(TerminateHook hook);

} // namespace kelda::platform
