/*
 * Pins the results of small helper functions, mostly through tables of inputs and expected values,
 * including malformed input. Ending the process is tested in two ways: death tests let it really
 * happen in a child process, and a terminate hook turns it into an exception that the running test
 * can catch.
 */
#include "common/Component.h"
#include "common/Platform.h"
#include "common/Utilities.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Utilities, InstanceNamesRoundTrip) {
    EXPECT_EQ(kelda::instanceName(QStringLiteral("PlaybackMgr"), 3), QStringLiteral("PlaybackMgr3"));
    EXPECT_EQ(kelda::instanceName(QStringLiteral("RadarMgr"), 12), QStringLiteral("RadarMgr12"));
    EXPECT_EQ(kelda::instanceIndex(QStringLiteral("RadarMgr"), QStringLiteral("RadarMgr3")), 3u);
    // A suffix that is not a number gives 0 rather than an error, so a result of 0 does not prove
    // that the name was well formed.
    EXPECT_EQ(kelda::instanceIndex(QStringLiteral("RadarMgr"), QStringLiteral("RadarMgrX")), 0u);
    EXPECT_EQ(kelda::instanceIndex(QStringLiteral("RadarOrvMgr"), QStringLiteral("RadarOrvMgr2")), 2u);
}

// The whole name has to match, including case: a missing number, another manager's name or a
// leading extra character is rejected.
TEST(Utilities, OrvelManagerNames) {
    const std::pair<const char*, bool> cases[] = {
        {"RadarOrvMgr0", true},   {"RadarOrvMgr", false},  {"RadarMgr0", false},
        {"XRadarOrvMgr0", false}, {"radarorvmgr0", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(kelda::isRadarOrvMgr(QString::fromLatin1(name)), expected) << name;
    }
}

TEST(Utilities, ProductModes) {
    EXPECT_EQ(kelda::toProductModeId(0), kelda::ProductModeId::TALVEX);
    EXPECT_EQ(kelda::toProductModeId(1), kelda::ProductModeId::MIRAXA);
    EXPECT_EQ(kelda::toProductModeId(2), kelda::ProductModeId::BRENVO);
    EXPECT_EQ(kelda::toProductModeId(3), kelda::ProductModeId::MAXID);
    // The numbers on either side of the three modes, -1 and 3, both become MAXID.
    EXPECT_EQ(kelda::toProductModeId(-1), kelda::ProductModeId::MAXID);
    EXPECT_EQ(kelda::productModeIdToInt8(kelda::ProductModeId::BRENVO), 2);
}

TEST(Utilities, StripTrailingSeparators) {
    // Both kinds of slash are removed, mixed or repeated, but only at the end; a path of nothing
    // else becomes empty. A regular expression ending in $ can also match just before a final
    // newline, which the "a/\n" row would reveal.
    const std::pair<const char*, const char*> cases[] = {
        {"C:/data/rec//", "C:/data/rec"},
        {"C:\\data\\rec\\", "C:\\data\\rec"},
        {"/data/rec", "/data/rec"},
        {"///", ""},
        {"a/\\/", "a"},
        {"a/\n", "a/\n"}, // a line end is no separator
        {"", ""},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(kelda::Utilities::stripTrailingSeparators(QString::fromLatin1(path)),
                  QString::fromLatin1(expected))
            << path;
    }
}

TEST(UtilitiesDeathTest, ExitApplicationEndsAtOnceWithItsCode) {
    // Queued events must not delay the end, and no exit handler may run.
    auto run = [](int code) {
        int argc = 1;
        char name[] = "test";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        // Writes to stderr, which the "^$" pattern below requires to be empty, so an ordinary
        // exit() that runs handlers fails the test even with the right code.
        std::atexit([] { fprintf(stderr, "exit handler ran"); });
        // These timers are queued ahead of the one that ends the process, so the exit is requested
        // from a running event loop that has had other work waiting.
        for (int i = 0; i < 100; ++i) {
            QTimer::singleShot(0, [] {});
        }
        QTimer::singleShot(0, [code] { kelda::exitApplication(code); });
        app.exec();
    };
    // The statement runs in a child process, so its application object and exit handler do not
    // affect the test program.
    EXPECT_EXIT(run(0), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(run(3), ::testing::ExitedWithCode(3), "^$");
}

TEST(Utilities, TerminationCanBeObservedByTests) {
    struct Terminated {
        int code;
    };
    // Throwing takes control out of exitApplication() before the process ends and brings the exit
    // code back to the test. Reaching FAIL() would mean that the call had returned normally.
    kelda::platform::setTerminateHook([](int code) { throw Terminated{code}; });
    try {
        kelda::exitApplication(5);
        FAIL() << "exitApplication returned";
    } catch (const Terminated& t) {
        EXPECT_EQ(t.code, 5);
    }
    // Puts an empty hook in place, so that later calls in this process do not throw a type local
    // to this test.
    kelda::platform::setTerminateHook({});
}

} // namespace
