#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kelda {

// Turns SIGTERM, SIGINT and SIGHUP into a call of `onSignal` on the GUI thread, so that a termination
// signal ends the program through the same ordered shut-down as the window's close box. The handler only
// writes the signal's number into a pipe; the GUI thread reads it back. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or the handlers could not be set up; the signals then keep their defaults.
    bool isActive() const { return m_active; }

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_active = false;
};

} // namespace kelda
