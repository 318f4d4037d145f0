#include "models/radarmgr/RadarTime.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace {

using kelda::RadarTime;

TEST(RadarTime, ElapsedTimeIsReadFromTheReplyOrRefused) {
    struct Case {
        const char* reply;
        std::optional<int64_t> elapsed;
    };
    const Case cases[] = {
        {"", 0},                     // simulated command: no text at all
        {"OK\r\n", 0},               // a bare status line
        {"0, 1500\r\nOK\r\n", 1500}, //
        {"2, 3600000\r\nOK\r\n", 2 * 86400000LL + 3600000},
        {"  7 ,86399999 \r\nOK\r\n", 7 * 86400000LL + 86399999},
        {"0, 86400000\r\nOK\r\n", std::nullopt}, // a millisecond of day past the day
        {"1000001, 0\r\nOK\r\n", std::nullopt},  // days no radar has run
        {"-1, 5\r\nOK\r\n", std::nullopt},
        {"12\r\nOK\r\n", std::nullopt}, // one number only
        {"1, 2, 3\r\nOK\r\n", std::nullopt},
        {"time unknown\r\nOK\r\n", std::nullopt},
        {"99999999999999999999, 1\r\nOK\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RadarTime::parseElapsed(QString::fromLatin1(c.reply)), c.elapsed) << c.reply;
    }
}

TEST(RadarTime, TheValueSetIsTheHostTimeWhenTheRadarReadZero) {
    const int64_t now = 20437LL * 86400000 + 43200000 + 1234;
    const RadarTime::Setting s = RadarTime::setting(now, 1234);
    EXPECT_EQ(s.day, 20437);
    EXPECT_EQ(s.ms, 43200000);
    EXPECT_EQ(RadarTime::command(s), "SYS:TIME 20437,43200000");
    // A radar clock ahead of the host still gives a positive time.
    const RadarTime::Setting ahead = RadarTime::setting(1000, 3000);
    EXPECT_EQ(ahead.day, 0);
    EXPECT_EQ(ahead.ms, 2000);
}

TEST(RadarTime, TheCommandIgnoresACommaDecimalLocale) {
    // Qt's own locale data: no system locale needs to be installed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(RadarTime::command({20437, 43200000}), "SYS:TIME 20437,43200000");
    EXPECT_EQ(RadarTime::parseElapsed(QStringLiteral("1, 500\r\nOK\r\n")), 86400500);
    QLocale::setDefault(QLocale::c());
}

} // namespace
