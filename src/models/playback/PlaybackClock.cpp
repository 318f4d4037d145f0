/*
 * Supplies the process-wide clock, whose monotonic time counts from the object's construction and
 * whose wall time comes from the system date.
 */
#include "models/playback/PlaybackClock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace kelda {

namespace {

class SystemClock final : public PlaybackClock {
public:
    SystemClock() { m_timer.start(); }
    int64_t monotonicMs() const override { return m_timer.elapsed(); }
    int64_t wallMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

private:
    QElapsedTimer m_timer;
};

} // namespace

PlaybackClock& PlaybackClock::system() {
    // Built on the first call, so only differences between monotonic readings mean anything.
    static SystemClock clock;
    return clock;
}

} // namespace kelda
