/*
 * A signal's number travels through a non-blocking socket pair into the event loop, where
 * readSignals passes it to the callback. The pair is process-wide because a signal handler
 * receives no object, and a descriptor other than -1 marks it as taken. Pair and notifier are
 * ready before the handlers are installed.
 */
#include "app/TerminationSignals.h"

#include "common/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelda {

namespace {

constexpr int HANDLED_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// [0] written by the handler, [1] read on the GUI thread.
int s_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal) {
    // write can change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing else is safe in a signal handler; a full pipe already holds a pending request.
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[0], &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    if (s_pipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, s_pipe) != 0) {
        Log::getInstance().print(WARN, SYSMGR, "Termination signals keep their default action.");
        return;
    }
    for (int fd : s_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    m_notifier = std::make_unique<QSocketNotifier>(s_pipe[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignals);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_active = true;
    for (int signal : HANDLED_SIGNALS) {
        // With sigaction on the left of &&, one failure does not skip the remaining signals, yet
        // m_active stays false.
        m_active = ::sigaction(signal, &action, nullptr) == 0 && m_active;
    }
}

TerminationSignals::~TerminationSignals() {
    if (s_pipe[0] == -1) {
        return;
    }
    // The default actions return before the descriptors close, so a later signal does not write to
    // a closed or reused one.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : HANDLED_SIGNALS) {
        ::sigaction(signal, &action, nullptr);
    }
    m_notifier.reset();
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void TerminationSignals::readSignals() {
    unsigned char number = 0;
    // One activation can cover several signals, so this reads until the pair is empty; O_NONBLOCK
    // then ends the loop instead of blocking the GUI thread.
    while (::read(s_pipe[1], &number, 1) == 1) {
        Log::getInstance().print(TRACE, SYSMGR, "main() received signal %d", static_cast<int>(number));
        m_onSignal(number);
    }
}

} // namespace kelda
