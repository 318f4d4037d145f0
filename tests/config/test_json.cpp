/*
 * Checks the conversions shared by the config records: JSON numbers to typed fields, hexadecimal
 * masks, cutting to whole numbers, and the text used in dumps. The number test looks at three
 * results of each read together: the value, the ERROR line and the list kept by cfgjson::zeroed.
 * That list outlives a single read, so it has to be cleared around the cases. The locale test then
 * runs reading, writing and printing through real records under a German locale and sets the
 * process-wide locale back to C at the end.
 */
#include "ConfigTestSupport.h"
#include "config/ConfigDump.h"
#include "config/ConfigJson.h"
#include "config/RadarPhysicalConfig.h"
#include "config/TrackFilterConfig.h"

#include <QFile>
#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

using namespace kelda;
using namespace kelda::test;

// Every integer is first a whole number within the signed 32-bit range (anything else reads as 0,
// silently); an unsigned 32-bit field takes its two's complement. Only a value that a narrower field, or
// single precision, cannot hold reads as 0 with an ERROR line and a note for the start-up dialog.
TEST(ConfigJson, NumbersAreReadPerField) {
    struct Case {
        const char* what;
        std::function<double()> read; // the value read, widened for the comparison
        double out;
        const char* note; // the ERROR line's number, or none
    };
    // These helpers only prepare a read. The conversion must run later, inside the loop, once the
    // log capture exists and the list is cleared, so each returned function holds its own copy of
    // the value. The text "k" is the key that appears in the notes.
    const auto int32 = [](QJsonValue v) {
        return [v] { return double(cfgjson::toInteger<int32_t>(v, "k")); };
    };
    const auto uint32 = [](QJsonValue v) {
        return [v] { return double(cfgjson::toInteger<uint32_t>(v, "k")); };
    };
    const auto uint16 = [](QJsonValue v) {
        return [v] { return double(cfgjson::toInteger<uint16_t>(v, "k")); };
    };
    const auto int8 = [](QJsonValue v) { return [v] { return double(cfgjson::toInteger<int8_t>(v, "k")); }; };
    const auto uint8 = [](QJsonValue v) {
        return [v] { return double(cfgjson::toInteger<uint8_t>(v, "k")); };
    };
    const auto real = [](QJsonValue v) { return [v] { return double(cfgjson::toFloat(v, "k")); }; };
    // The order of the two checks decides whether there is a note. 70000 is a whole signed 32-bit
    // number but too large for uint16, so it is noted. 65535.5 and 1e10 already fail the first
    // check and read as 0 silently. A uint32 takes -1 as 4294967295, while uint16 refuses it with
    // a note.
    const Case cases[] = {
        {"int32 3", int32(3.0), 3, nullptr},
        {"int32 largest", int32(2147483647.0), 2147483647.0, nullptr},
        {"int32 smallest", int32(-2147483648.0), -2147483648.0, nullptr},
        {"int32 one beyond", int32(2147483648.0), 0, nullptr},
        {"int32 one below", int32(-2147483649.0), 0, nullptr},
        {"int32 1e300", int32(1e300), 0, nullptr},
        {"int32 -0", int32(-0.0), 0, nullptr},
        {"int32 fraction", int32(0.5), 0, nullptr},
        {"int32 -7.000001", int32(-7.000001), 0, nullptr},
        {"int32 text", int32(QJsonValue("5")), 0, nullptr},
        {"int32 true", int32(QJsonValue(true)), 0, nullptr},
        {"uint32 -2 is its two's complement", uint32(-2.0), 4294967294.0, nullptr},
        {"uint32 -1", uint32(-1.0), 4294967295.0, nullptr},
        {"uint32 beyond int32", uint32(4294967295.0), 0, nullptr},
        {"uint32 fraction", uint32(2.5), 0, nullptr},
        {"uint16 port 70000", uint16(70000), 0, "70000"},
        {"uint16 -1", uint16(-1), 0, "-1"},
        {"uint16 65535", uint16(65535), 65535, nullptr},
        {"uint16 fraction beyond", uint16(65535.5), 0, nullptr},
        {"uint16 beyond int32", uint16(1e10), 0, nullptr},
        {"int8 200", int8(200), 0, "200"},
        {"int8 -129", int8(-129), 0, "-129"},
        {"int8 -128", int8(-128), -128, nullptr},
        {"int8 127", int8(127), 127, nullptr},
        {"uint8 2.5", uint8(2.5), 0, nullptr},
        {"uint8 255", uint8(255), 255, nullptr},
        {"uint8 byte of 300", uint8(300), 0, "300"},
        {"float 0.1", real(0.1), double(0.1f), nullptr},
        {"float largest", real(double(std::numeric_limits<float>::max())),
         double(std::numeric_limits<float>::max()), nullptr},
        {"float 1e-50 rounds to 0", real(1e-50), 0, nullptr},
        {"float 1e39", real(1e39), 0, "1e+39"},
        {"float -1e300", real(-1e300), 0, "-1e+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        cfgjson::clearZeroed();
        // Exact comparison works because a double holds each 32-bit integer and each float without
        // loss.
        EXPECT_EQ(c.read(), c.out);
        if (c.note != nullptr) {
            // Comparing the whole list also proves that the read logged exactly one line.
            EXPECT_EQ(log.lines(), QStringList{QStringLiteral("ERROR: Out of range k (%1) in config: it does "
                                                              "not fit its field and reads as 0")
                                                   .arg(QLatin1String(c.note))});
            EXPECT_EQ(cfgjson::zeroed(), QStringList{QStringLiteral("k (%1)").arg(QLatin1String(c.note))});
        } else {
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
            EXPECT_TRUE(cfgjson::zeroed().isEmpty());
        }
    }
    // The last case leaves a note behind, which would otherwise remain in the shared list for
    // whatever runs next.
    cfgjson::clearZeroed();
    // Unsigned fields are written as signed 32-bit integers, which read back as the same bits.
    EXPECT_EQ(cfgjson::int32Value(0xFFFFFFFFu).toDouble(), -1.0);
    // 0x80000000 has only the top bit set and maps to the smallest signed value, the other end of
    // the range from -1.
    EXPECT_EQ(cfgjson::int32Value(0x80000000u).toDouble(), -2147483648.0);
    EXPECT_EQ(cfgjson::toInteger<uint32_t>(cfgjson::int32Value(0xFFFFFFFEu), "k"), 0xFFFFFFFEu);
}

TEST(ConfigJson, TruncationToIntegerIsRangeChecked) {
    EXPECT_EQ(cfgjson::truncToInt32(-2.7), -2);
    EXPECT_EQ(cfgjson::truncToInt32(2.7), 2);
    EXPECT_EQ(cfgjson::truncToInt32(2147483647.9), 2147483647);
    EXPECT_EQ(cfgjson::truncToInt32(2147483648.0), 0);
    EXPECT_EQ(cfgjson::truncToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(cfgjson::truncToInt32(-std::numeric_limits<double>::infinity()), 0);
}

// Only text is read as a mask, so the number 255 gives 0 and not 0xFF. A sign or a value above 32
// bits also gives 0: '100000000' is 2 to the power 32, one more than the largest mask.
TEST(ConfigJson, MasksAreHexadecimalText) {
    EXPECT_EQ(cfgjson::toMask("ffffffff"), 0xFFFFFFFFu);
    EXPECT_EQ(cfgjson::toMask("1FF"), 0x1FFu);
    EXPECT_EQ(cfgjson::toMask("100000000"), 0u);
    EXPECT_EQ(cfgjson::toMask("-1"), 0u);
    EXPECT_EQ(cfgjson::toMask(""), 0u);
    EXPECT_EQ(cfgjson::toMask(255), 0u);
    EXPECT_EQ(cfgjson::maskText(0), "0");
    EXPECT_EQ(cfgjson::maskText(0x3E), "3e");
    EXPECT_EQ(cfgjson::maskText(0xFFFFFFFFu), "ffffffff");
}

// The %g form keeps six significant digits, so 1234567 is shortened to 1.23457e+06, and the
// inexact float -0.035f still prints as -0.035. The 8-bit integers must print as numbers, not as
// the characters a stream would make of them.
TEST(ConfigDump, RealsAsPrintfG) {
    EXPECT_EQ(cfgdump::text(10000.0), "10000");
    EXPECT_EQ(cfgdump::text(-25.0f), "-25");
    EXPECT_EQ(cfgdump::text(1234567.0), "1.23457e+06");
    EXPECT_EQ(cfgdump::text(0.0001), "0.0001");
    EXPECT_EQ(cfgdump::text(-0.035f), "-0.035");
    EXPECT_EQ(cfgdump::text(int8_t(-5)), "-5");
    EXPECT_EQ(cfgdump::text(uint8_t(200)), "200");
}

// Numbers in the files and in the dumps must not follow the operator's locale: a German Windows would
// otherwise write "48,25" and fail to read its own file back.
TEST(ConfigLocale, NumbersIgnoreACommaDecimalLocale) {
    // When a locale built for the tests is present, LOCPATH has to point to it before setlocale is
    // called, because that is when the C library looks it up.
    const QByteArray localeDir = VIDARA_TEST_LOCALE_DIR;
    const bool localeBuilt = QFile::exists(QString::fromLocal8Bit(localeDir) + "/de_DE.UTF-8/LC_NUMERIC");
    if (localeBuilt)
        setenv("LOCPATH", localeDir.constData(), 1);
    // A machine without the German locale makes setlocale return null. The test then goes on with
    // Qt's locale alone, but a locale built for the tests must load.
    const bool cPinned = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (localeBuilt) {
        ASSERT_TRUE(cPinned);
    }
    // Qt keeps its own default locale, separate from the C library's, so both have to be switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Proves that the comma is really in force; otherwise the checks below could pass without
    // testing anything.
    ASSERT_EQ(QLocale().toString(2.5), "2,5");
    if (cPinned) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%g", 2.5);
        ASSERT_STREQ(buffer, "2,5");
    }

    const QJsonObject input =
        QJsonDocument::fromJson("{\"latitude\": 48.25, \"longitude\": 11.5, \"altitudeMeter\":"
                                " 520.5, \"pitchDegree\": 1.5, \"rollDegree\": -0.5,"
                                " \"headingDegree\": 275}")
            .object();
    RadarPhysicalConfig p;
    ASSERT_TRUE(p.fromJson(input));
    EXPECT_EQ(p.latitude, 48.25f);
    const QByteArray text = fileText(written(p));
    EXPECT_TRUE(text.contains("\"latitude\":48.25,")) << text.constData();
    EXPECT_TRUE(text.contains("\"altitudeMeter\":520.5,"));
    // The first 28 characters are exactly the latitude line with its newline.
    EXPECT_EQ(captureStdout([&] { p.print(0); }).substr(0, 28), "latitude:             48.25\n");

    TrackFilterConfig t;
    t.setDefaults();
    t.trackFilterVelMax = 99.5f;
    EXPECT_EQ(written(t).value("trackFilterVelMax").toDouble(), 100.0);
    EXPECT_EQ(cfgjson::toMask("1ff"), 0x1FFu);

    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}
