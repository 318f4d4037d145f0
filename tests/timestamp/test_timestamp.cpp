/*
 * Checks a timestamp type that holds a day count and the milliseconds within that day, together
 * giving milliseconds since the Unix epoch. The plain tests cover splitting, arithmetic, ordering,
 * duration text and the clock, while the fixture's tests cover text in local time and UTC, clock
 * changes, parsing and locales. Instants are mostly written as UTC text and converted by Qt, so
 * the class is measured against a second source. The time zone and Qt's default locale are
 * process-wide state: main pins the zone before the first test, and the fixture puts both back
 * after its tests.
 */
#include "common/Timestamp.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

using kelda::Timestamp;

namespace {

// Central European rules written out, so the tests need no time-zone database: UTC+1, and UTC+2 from the
// last Sunday of March 02:00 to the last Sunday of October 03:00.
const char* const BERLIN_TZ = "CET-1CEST,M3.5.0,M10.5.0/3";

// The third argument makes setenv replace a value that is already set. tzset then makes the C
// library read TZ again; the change holds for the whole process until the next call.
void setZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

// The text must end in Z: without an offset Qt would read it as local time and the result would
// depend on the current zone. A malformed text fails the test but does not stop it, because the
// function has to return a value.
int64_t utcMs(const char* isoUtc) {
    const QDateTime dt = QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODateWithMs);
    EXPECT_TRUE(dt.isValid()) << isoUtc;
    return dt.toMSecsSinceEpoch();
}

std::string str(const QString& text) {
    return text.toStdString();
}

// Tests here may switch zone and default locale freely, since TearDown undoes both even when an
// assertion has ended the test early.
class TimestampZoneTest : public ::testing::Test {
protected:
    void SetUp() override { setZone(BERLIN_TZ); }
    void TearDown() override {
        setZone(BERLIN_TZ);
        QLocale::setDefault(QLocale::c());
    }
};

TEST(TimestampTest, TotalSplitsIntoDaysAndMilliseconds) {
    struct Case {
        int64_t total;
        uint32_t days;
        uint32_t msOfDay;
    };
    // A day has 86400000 ms, so 86399999 is the last millisecond of day 0 and one more gives day 1
    // with 0 ms left over.
    const Case cases[] = {
        {0, 0, 0},
        {86399999, 0, 86399999},
        {86400000, 1, 0},
        {19000LL * 86400000 + 12345, 19000, 12345},
        // Outside the type's range: before the epoch gives the unset value, beyond the last day saturates.
        {-1, 0, 0},
        {std::numeric_limits<int64_t>::min(), 0, 0},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<uint32_t>::max(), 86399999},
    };
    for (const Case& c : cases) {
        const Timestamp t(c.total);
        EXPECT_EQ(t.getDays(), c.days) << c.total;
        EXPECT_EQ(t.getMsOfDay(), c.msOfDay) << c.total;
        // The total can be compared with the input only where nothing was clamped: the negative
        // rows come back as 0 and the saturated row as the last representable instant.
        if (c.total >= 0 && c.days < std::numeric_limits<uint32_t>::max()) {
            EXPECT_EQ(t.getTotalMs(), c.total);
        }
    }
}

// The start lies one second before midnight: 86399000 + 1500 = 86400500, which is 500 ms into the
// next day. A sum kept within the millisecond field would miss that carry.
TEST(TimestampTest, ArithmeticGoesThroughTheTotal) {
    const Timestamp t(19000, 86399000);
    EXPECT_EQ(t + 1500, Timestamp(19001, 500));
    EXPECT_EQ((t + 1500) - 1500, t);
    // Subtracting a number moves the timestamp, but subtracting another timestamp gives a signed
    // distance in milliseconds, so swapping the operands flips the sign.
    EXPECT_EQ(Timestamp(19001, 500) - t, 1500);
    EXPECT_EQ(t - Timestamp(19001, 500), -1500);
    EXPECT_EQ(t + (-86400000), Timestamp(18999, 86399000));

    // A result before the epoch is the unset value; one beyond the range saturates instead of wrapping.
    EXPECT_EQ(Timestamp(0, 10) - 11, Timestamp());
    EXPECT_EQ(Timestamp(0, 10) + (-11), Timestamp());
    const Timestamp last = Timestamp::latest();
    // Widening the day count before the multiplication keeps the product in 64 bits; in 32 bits it
    // would wrap.
    EXPECT_EQ(last.getTotalMs(), int64_t{UINT32_MAX} * 86400000 + 86399999);
    EXPECT_GT(last, Timestamp(QStringLiteral("99991231T235959Z"), true));
    EXPECT_GT(last, Timestamp(UINT32_MAX, 86399998));
    // Neither amount can be handled by plain 64-bit arithmetic: the first sum overflows, and the
    // smallest int64_t has no positive counterpart, so subtracting it cannot be done by negating
    // and adding.
    EXPECT_EQ(t + std::numeric_limits<int64_t>::max(), last);
    EXPECT_EQ(t - std::numeric_limits<int64_t>::min(), last);
    EXPECT_EQ(last - Timestamp(), last.getTotalMs());
}

TEST(TimestampTest, ComparisonsTakeDaysFirst) {
    struct Case {
        Timestamp a;
        Timestamp b;
        int order; // sign of a - b
    };
    // 4000000000 ms is more than 46 days, so by total the pair with day 3 would land near day 49
    // and sort after day 4. The expected -1 shows that the fields decide. Likewise, 0x80000000
    // read as a signed day would be negative and sort before day 1.
    const Case cases[] = {
        {Timestamp(5, 0), Timestamp(4, 86399999), 1},
        {Timestamp(4, 86399999), Timestamp(5, 0), -1},
        {Timestamp(7, 100), Timestamp(7, 101), -1},
        {Timestamp(7, 100), Timestamp(7, 100), 0},
        // Recorded fields are kept as given; the order stays by the fields, compared unsigned.
        {Timestamp(3, 4000000000u), Timestamp(4, 0), -1},
        {Timestamp(0x80000000u, 0), Timestamp(1, 0), 1},
    };
    // Six operators are held against one expected sign, so none of them can disagree with the
    // others unnoticed.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.getDays() << "/" << c.a.getMsOfDay() << " vs " << c.b.getDays()
                                        << "/" << c.b.getMsOfDay());
        EXPECT_EQ(c.a == c.b, c.order == 0);
        EXPECT_EQ(c.a != c.b, c.order != 0);
        EXPECT_EQ(c.a < c.b, c.order < 0);
        EXPECT_EQ(c.a <= c.b, c.order <= 0);
        EXPECT_EQ(c.a > c.b, c.order > 0);
        EXPECT_EQ(c.a >= c.b, c.order >= 0);
    }

    // The "is it set" test of the users.
    EXPECT_FALSE(Timestamp() != 0);
    EXPECT_TRUE(Timestamp(0, 1) != 0);
    // A plain number on the right counts as total milliseconds: one day and 5 ms is 86400000 + 5 =
    // 86400005.
    EXPECT_FALSE(Timestamp(1, 5) != 86400005);
}

TEST(TimestampTest, DurationText) {
    struct Case {
        int64_t ms;
        const char* text;
    };
    // Fractions of a second are cut off, not rounded, the hour part appears from 3600000 ms on,
    // and hours run past 24 instead of turning into days. The smallest int64_t is 9223372036854775
    // whole seconds in magnitude: 2562047788015 hours and 775 seconds, or 12:55. It has to be
    // formatted without negating it in 64 bits.
    const Case cases[] = {
        {0, "0:00"},          {999, "0:00"},
        {59999, "0:59"},      {65000, "1:05"},
        {3599999, "59:59"},   {3600000, "1:00:00"},
        {3725000, "1:02:05"}, {100LL * 3600000 + 61000, "100:01:01"},
        {-65000, "-1:05"},    {std::numeric_limits<int64_t>::min(), "-2562047788015:12:55"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(Timestamp::durationString(c.ms)), c.text) << c.ms;
    }
}

TEST(TimestampTest, NowIsTheSystemClock) {
    const int64_t before = QDateTime::currentMSecsSinceEpoch();
    const Timestamp now = Timestamp::now();
    const int64_t after = QDateTime::currentMSecsSinceEpoch();
    // The bounds are inclusive because the three readings may fall within the same millisecond.
    EXPECT_GE(now.getTotalMs(), before);
    EXPECT_LE(now.getTotalMs(), after);
}

// The dashed and compact forms carry local time, and the Z of the compact form is a fixed part of
// its text: 10:15:30 UTC in winter prints as 20240115T111530Z. Only the ISO form is in UTC.
TEST_F(TimestampZoneTest, TextFormsInLocalTimeAndUtc) {
    struct Case {
        const char* utc;
        const char* dashed;
        const char* compact;
        const char* iso;
        const char* withMs;
    };
    const Case cases[] = {
        // Winter: UTC+1.
        {"2024-01-15T10:15:30.123Z", "2024-01-15T111530", "20240115T111530Z", "2024-01-15T10:15:30Z",
         "2024-01-15T111530.123"},
        // Summer: UTC+2, and the local date is already the next day.
        {"2024-07-01T22:05:09.007Z", "2024-07-02T000509", "20240702T000509Z", "2024-07-01T22:05:09Z",
         "2024-07-02T000509.007"},
        {"1970-01-01T00:00:00.000Z", "1970-01-01T010000", "19700101T010000Z", "1970-01-01T00:00:00Z",
         "1970-01-01T010000.000"},
    };
    for (const Case& c : cases) {
        const Timestamp t(utcMs(c.utc));
        EXPECT_EQ(str(t.toString(false)), c.dashed);
        EXPECT_EQ(str(t.toString(true)), c.compact);
        EXPECT_EQ(str(t.toIsoString()), c.iso);
        EXPECT_EQ(str(t.toStringMs()), c.withMs);

        // Read back: the same instant to the second.
        const int64_t wholeSeconds = t.getTotalMs() / 1000 * 1000;
        // Neither form holds milliseconds, so the expected total is cut to whole seconds:
        // 1705313730123 becomes 1705313730000.
        EXPECT_EQ(Timestamp(QString::fromLatin1(c.dashed), false).getTotalMs(), wholeSeconds);
        EXPECT_EQ(Timestamp(QString::fromLatin1(c.compact), true).getTotalMs(), wholeSeconds);
    }
}

TEST_F(TimestampZoneTest, DaylightSavingChanges) {
    // Spring: local clocks jump from 02:00 to 03:00 at 01:00 UTC.
    const Timestamp beforeJump(utcMs("2024-03-31T00:59:59.000Z"));
    // The step is added to the UTC total, so it crosses the jump without any zone rule; only the
    // printing shows the missing hour.
    const Timestamp afterJump = beforeJump + 1000;
    EXPECT_EQ(str(beforeJump.toString(false)), "2024-03-31T015959");
    EXPECT_EQ(str(afterJump.toString(false)), "2024-03-31T030000");
    const Timestamp readBefore(QStringLiteral("2024-03-31T015959"), false);
    const Timestamp readAfter(QStringLiteral("20240331T030000Z"), true);
    EXPECT_EQ(readBefore, beforeJump);
    EXPECT_EQ(readAfter, afterJump);
    // An hour of wall clock, one second of real time.
    EXPECT_EQ(readAfter - readBefore, 1000);
    // The skipped hour never existed here, so no instant reads from it.
    EXPECT_FALSE(Timestamp::isValidString(QStringLiteral("2024-03-31T023000")));
    // Comparing with 0 tells whether the text was read, since a failed read leaves the unset
    // value.
    EXPECT_FALSE(Timestamp(QStringLiteral("2024-03-31T023000"), false) != 0);

    // Autumn: 02:00 to 03:00 local happens twice; both instants print the same text, and reading it
    // gives one of them.
    const Timestamp firstPass(utcMs("2024-10-27T00:30:00.000Z"));
    const Timestamp secondPass(utcMs("2024-10-27T01:30:00.000Z"));
    EXPECT_EQ(str(firstPass.toString(false)), "2024-10-27T023000");
    EXPECT_EQ(str(secondPass.toString(false)), "2024-10-27T023000");
    // Which of the two instants is chosen is left open on purpose; a test that named one would tie
    // the class to the C library or Qt in use.
    const Timestamp readAmbiguous(QStringLiteral("2024-10-27T023000"), false);
    EXPECT_TRUE(readAmbiguous == firstPass || readAmbiguous == secondPass);
    // The change comes at 01:00 UTC. One second earlier UTC+2 still holds and gives 02:59:59; at
    // the change UTC+1 takes over and gives 02:00:00.
    EXPECT_EQ(str(Timestamp(utcMs("2024-10-27T01:00:00.000Z")).toString(false)), "2024-10-27T020000");
    EXPECT_EQ(str(Timestamp(utcMs("2024-10-27T00:59:59.000Z")).toString(false)), "2024-10-27T025959");
}

TEST_F(TimestampZoneTest, RoundTripInEveryZone) {
    // POSIX zone strings count offsets west of Greenwich as positive, so IST-5:30 is UTC+5:30. In
    // November the New Zealand rule is in daylight time while the Berlin and EST rules are in
    // standard time.
    const char* const zones[] = {BERLIN_TZ, "UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30",
                                 "NZST-12NZDT,M9.5.0,M4.1.0/3"};
    const Timestamp t(utcMs("2023-11-20T18:42:07.654Z"));
    for (const char* zone : zones) {
        setZone(zone);
        SCOPED_TRACE(zone);
        EXPECT_EQ(Timestamp(t.toString(true), true).getTotalMs(), t.getTotalMs() / 1000 * 1000);
        EXPECT_EQ(Timestamp(t.toString(false), false).getTotalMs(), t.getTotalMs() / 1000 * 1000);
        EXPECT_EQ(str(t.toIsoString()), "2023-11-20T18:42:07Z");
        EXPECT_EQ(str(Timestamp().toIsoString()), "1970-01-01T00:00:00Z");
    }
    setZone("IST-5:30");
    EXPECT_EQ(str(Timestamp().toString(false)), "1970-01-01T053000");
}

TEST_F(TimestampZoneTest, TextThatIsNoTimestamp) {
    struct Case {
        const char* text;
        bool dashedValid;
    };
    const Case cases[] = {
        {"2024-05-01T101500", true},
        {"2024-02-29T235959", true},
        {"20240501T101500Z", false},
        {".", false},
        {"..", false},
        {"", false},
        {"vidara_data", false},
        {"2024-02-30T101500", false},
        {"2023-02-29T101500", false},
        {"2024-05-01T241500", false},
        {"2024-05-01T101560", false},
        {"2024-05-01T101500x", false},
        {" 2024-05-01T101500", false},
        {"2024-05-01 101500", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Timestamp::isValidString(text), c.dashedValid) << c.text;
        // Anything that does not read is the unset value, which no real recording time is near.
        EXPECT_EQ(Timestamp(text, false) != 0, c.dashedValid) << c.text;
        // The flag selects exactly one format: text that reads as dashed must fail when the
        // compact form is asked for.
        if (c.dashedValid) {
            EXPECT_FALSE(Timestamp(text, true) != 0) << c.text;
        }
    }
    EXPECT_EQ(Timestamp(QStringLiteral("20240501T101500Z"), true),
              Timestamp(QStringLiteral("2024-05-01T101500"), false));
    // The closing Z is required in the compact form, even though the digits are local time.
    EXPECT_FALSE(Timestamp(QStringLiteral("20240501T101500"), true) != 0);
    // Local midnight of the first day lies before the epoch here.
    EXPECT_FALSE(Timestamp(QStringLiteral("1970-01-01T000000"), false) != 0);
}

TEST_F(TimestampZoneTest, TextDoesNotFollowTheLocale) {
    const Timestamp t(utcMs("2024-01-15T10:15:30.123Z"));
    for (const QLocale& locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        // Qt formats numbers with the default locale where no other is given, and Egyptian Arabic
        // has its own digits, so text built that way would differ here.
        QLocale::setDefault(locale);
        SCOPED_TRACE(str(locale.name()));
        EXPECT_EQ(str(t.toString(false)), "2024-01-15T111530");
        EXPECT_EQ(str(t.toStringMs()), "2024-01-15T111530.123");
        EXPECT_EQ(str(t.toIsoString()), "2024-01-15T10:15:30Z");
        EXPECT_EQ(Timestamp(QStringLiteral("2024-01-15T111530"), false).getTotalMs(), t.getTotalMs() - 123);
        EXPECT_TRUE(Timestamp::isValidString(QStringLiteral("2024-01-15T111530")));
    }
}

} // namespace

// The plain tests do not use the fixture, yet one of them reads local text, so the zone has to be
// set before the tests start.
int main(int argc, char** argv) {
    // Every local time below is read in one pinned zone, whatever the machine's.
    setZone(BERLIN_TZ);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
