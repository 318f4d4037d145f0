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

// A number that fits its field is taken (a fraction as 0); one that does not is refused, noted with its
// key, never narrowed or wrapped.
TEST(ConfigJson, NumbersFitTheirFieldOrAreRefused) {
    struct Case {
        const char* what;
        std::function<double()> read; // the value read, widened for the comparison
        double out;
        bool refused;
    };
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
    const Case cases[] = {
        {"int32 3", int32(3.0), 3, false},
        {"int32 largest", int32(2147483647.0), 2147483647.0, false},
        {"int32 smallest", int32(-2147483648.0), -2147483648.0, false},
        {"int32 one beyond", int32(2147483648.0), 0, true},
        {"int32 one below", int32(-2147483649.0), 0, true},
        {"int32 1e300", int32(1e300), 0, true},
        {"int32 -0", int32(-0.0), 0, false},
        {"int32 fraction", int32(0.5), 0, false},
        {"int32 text", int32(QJsonValue("5")), 0, false},
        {"uint32 largest", uint32(4294967295.0), 4294967295.0, false},
        {"uint32 -2", uint32(-2.0), 0, true},
        {"uint16 port 70000", uint16(70000), 0, true},
        {"uint16 -1", uint16(-1), 0, true},
        {"uint16 65535", uint16(65535), 65535, false},
        {"uint16 fraction beyond", uint16(65535.5), 0, true},
        {"int8 200", int8(200), 0, true},
        {"int8 -128", int8(-128), -128, false},
        {"uint8 2.5", uint8(2.5), 0, false},
        {"uint8 256", uint8(256), 0, true},
        {"float 0.1", real(0.1), double(0.1f), false},
        {"float largest", real(double(std::numeric_limits<float>::max())),
         double(std::numeric_limits<float>::max()), false},
        {"float 1e39", real(1e39), 0, true},
        {"float -1e300", real(-1e300), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cfgjson::clearFault();
        const int before = cfgjson::refusedCount();
        EXPECT_EQ(c.read(), c.out);
        EXPECT_EQ(cfgjson::refusedCount() - before, c.refused ? 1 : 0);
        EXPECT_EQ(cfgjson::firstFault(), c.refused ? QStringLiteral("k") : QString());
    }
    cfgjson::clearFault();
    // Unsigned fields are written as their own value.
    EXPECT_EQ(cfgjson::unsignedValue(0xFFFFFFFFu).toDouble(), 4294967295.0);
}

TEST(ConfigJson, TruncationToIntegerIsRangeChecked) {
    EXPECT_EQ(cfgjson::truncToInt32(-2.7), -2);
    EXPECT_EQ(cfgjson::truncToInt32(2.7), 2);
    EXPECT_EQ(cfgjson::truncToInt32(2147483647.9), 2147483647);
    EXPECT_EQ(cfgjson::truncToInt32(2147483648.0), 0);
    EXPECT_EQ(cfgjson::truncToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(cfgjson::truncToInt32(-std::numeric_limits<double>::infinity()), 0);
}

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
    const QByteArray localeDir = VIDARA_TEST_LOCALE_DIR;
    const bool localeBuilt = QFile::exists(QString::fromLocal8Bit(localeDir) + "/de_DE.UTF-8/LC_NUMERIC");
    if (localeBuilt)
        setenv("LOCPATH", localeDir.constData(), 1);
    const bool cPinned = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (localeBuilt) {
        ASSERT_TRUE(cPinned);
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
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
