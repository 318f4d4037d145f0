/*
 * Works out playback offsets in milliseconds, held within 0 and the duration; a negative duration
 * counts as 0.
 */
#include "events/GuiPlaybackSetOffset.h"

#include <algorithm>

namespace kelda {

int64_t GuiPlaybackSetOffset::offsetFromSlider(int32_t offsetPermil, int64_t durationMs) {
    const int64_t duration = std::max<int64_t>(durationMs, 0);
    const int64_t permil = std::clamp<int64_t>(offsetPermil, 0, 1000);
    // Splitting the duration keeps the products small and the result exact: 12345 ms at 500 permil
    // gives 6000 + 172 = 6172.
    return duration / 1000 * permil + duration % 1000 * permil / 1000;
}

int64_t GuiPlaybackSetOffset::offsetAfterJump(int64_t offsetMs, int64_t intervalMs, int64_t durationMs) {
    const int64_t duration = std::max<int64_t>(durationMs, 0);
    int64_t target = 0;
    // A sum that overflows lands on the end the jump points to.
    if (__builtin_add_overflow(offsetMs, intervalMs, &target)) {
        target = intervalMs < 0 ? 0 : duration;
    }
    return std::clamp<int64_t>(target, 0, duration);
}

} // namespace kelda
