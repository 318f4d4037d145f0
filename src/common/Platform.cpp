/*
 * Ends the process with _exit, unless a hook set earlier leaves by throwing; a hook that returns
 * falls through to _exit.
 */
#include "common/Platform.h"

#include <cstdlib>
#include <unistd.h>

namespace kelda::platform {

namespace {
TerminateHook& hook() {
    static TerminateHook instance;
    return instance;
}
} // namespace

void terminateProcess(int exitCode) {
    if (hook()) {
        hook()(exitCode);
    }
    _exit(exitCode);
}

void setTerminateHook(TerminateHook newHook) {
    hook() = std::move(newHook);
}

} // namespace kelda::platform
