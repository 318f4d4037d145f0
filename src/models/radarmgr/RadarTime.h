#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kelda {

// How an arlink radar's clock is set: the radar is zeroed ("SYS:TIME 0,0"), asked how long ago that
// was ("SYS:TIME?") and then told the host's UTC time at the moment it read zero.
class RadarTime {
public:
    static constexpr int64_t MS_PER_DAY = 86400000;
    // Far beyond any radar's running time; a larger day count is no real reply.
    static constexpr int64_t MAX_DAYS = 1000000;

    // The elapsed time that a "SYS:TIME?" reply holds as "<days>, <ms>" before its status line. A
    // reply with nothing before the status line (as in simulation) reads as 0. Anything else that does
    // not read as two such numbers, ms below a day, gives no value.
    static std::optional<int64_t> parseElapsed(const QString& reply, int64_t* day = nullptr,
                                               int64_t* ms = nullptr);

    // The day and millisecond of day to set, |now - elapsed| split at whole days.
    struct Setting {
        int64_t day;
        int64_t ms;
    };
    static Setting setting(int64_t nowMs, int64_t elapsedMs);
    // "SYS:TIME <day>,<ms>", numbers in plain decimal whatever the locale.
    static QString command(const Setting& s);
};

} // namespace kelda
