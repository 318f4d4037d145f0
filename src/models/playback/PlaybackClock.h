#pragma once

#include <cstdint>

namespace kelda {

// The time sources of a playback. Playing time is measured on the monotonic clock, so that setting the
// wall clock neither jumps nor stalls a playback; the wall clock only relates a client's resume time to
// the present.
class PlaybackClock {
public:
    virtual ~PlaybackClock() = default;

    virtual int64_t monotonicMs() const = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual int64_t wallMs() const = 0;

    // The process's own clocks.
    static PlaybackClock& system();
};

} // namespace kelda
