/*
 * Runs the platform manager against a scripted SDK and checks it by the SDK's call log, the
 * captured log lines and the events that the fake supervisor and GUI manager receive. A test
 * scripts the SDK before it sends the init, because the init queries the SDK and, on a CF-33,
 * starts the search for the receiver. From there the manager goes through toughbookGpsFixedWait to
 * toughbookGpsReady, or ends in generic. Tests with a table of cases build a new manager for each
 * row, while the log and the fake controllers carry on, so those tests count from a mark taken
 * before the init.
 */
#include "PlatformTestSupport.h"

#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <limits>

using namespace kelda;
using namespace kelda::test;

namespace {

// Adds the scripted SDK to the manager fixture, with helpers that spell out expected call
// sequences.
class PlatformMgrTest : public PlatformMgrFixture {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test calls through a null
    // SDK function pointer.
    void SetUp() override { ASSERT_TRUE(m_sdk.isOpen()); }

    // Counts entries equal to the whole text, arguments included: "TBGPS_Initialize(1)" does not
    // count "TBGPS_Initialize(10)". The count starts at the last reset of the script.
    int callCount(const QString& call) { return m_sdk.calls().count(call); }

    // The calls that opening, polling and giving up on `port` takes, `polls` enabled checks in all.
    static QStringList portCalls(int port, bool opens, int polls) {
        QStringList calls = {QStringLiteral("TBGPS_Initialize(%1)").arg(port)};
        if (opens) {
            calls << QStringLiteral("TBGPS_Enable()");
            for (int i = 0; i < polls; ++i) {
                calls << QStringLiteral("TBGPS_IsEnabled()");
            }
        }
        // Closing is expected even for a port that did not open: portCalls(1, false, 0) gives
        // Initialize(1), Disable, Uninitialize.
        return calls << QStringLiteral("TBGPS_Disable()") << QStringLiteral("TBGPS_Uninitialize()");
    }

    // The text queries that an init makes before anything else. For a model without GPS they are
    // the whole call log.
    static const QStringList& loadCalls() {
        static const QStringList calls = {"TBLIB_GetSDKVersion(size=1000)",
                                          "TBLIB_GetModelNumber(size=1000)"};
        return calls;
    }

    // Constructed anew for each test, and its constructor resets the script, so tests with a
    // single scenario need no reset of their own.
    ScriptedSdk m_sdk;
};

TEST_F(PlatformMgrTest, OnlyAModelNameBeginningWithCf33InAnyCaseHasGps) {
    struct Case {
        const char16_t* model;
        bool hasGps;
    };
    // The name has to match from its first character: "cf-33 mk2" passes, while " CF-33" fails
    // because of the leading space and "CF-3" because it is too short.
    const Case cases[] = {
        {u"CF-33", true},      {u"cf-33 mk2", true}, {u"Cf-33X", true}, {u"CF-31", false},
        {u"(unknown)", false}, {u" CF-33", false},   {u"CF-3", false},  {u"", false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.model);
        SCOPED_TRACE(name.toStdString());
        m_sdk.reset();
        m_sdk.setModel(c.model);
        // The manager of the row before is already in generic, so destroying it here adds no calls
        // to the log that was just cleared.
        makeManager();
        init();
        // The default receiver opens on no port, so a GPS model ends in generic too, after the scan.
        ASSERT_TRUE(waitFor([&] { return inState("generic"); }));
        EXPECT_EQ(model().getPlatformModel(), name);
        EXPECT_EQ(callCount(QStringLiteral("TBGPS_Initialize(1)")), c.hasGps ? 1 : 0);
        // A GPS model makes the 2 text queries and then 3 calls (Initialize, Disable,
        // Uninitialize) on each of 20 ports, 62 in all.
        EXPECT_EQ(m_sdk.calls().size(), c.hasGps ? 2 + 20 * 3 : 2);
    }
}

TEST_F(PlatformMgrTest, WithoutGpsTheInitSucceedsAtOnceAndEveryPositionRequestFailsForWantOfHardware) {
    // Before the init nothing is known: the request is refused rather than left unanswered.
    const PlatformMgrCoordRsp early = requestCoord();
    // STATE tells "not initialised yet" apart from HARDWARE, the reason given once the manager is
    // in generic.
    expectStatus(early, "FAIL", "STATE", "PlatformMgr");
    expectNoPosition(early);

    // A short version text must not cut the model text that follows it.
    m_sdk.setSdkVersion(u"7");
    m_sdk.setModel(u"Generic laptop model with a name longer than the version");
    init();
    expectGenericForGood();
    EXPECT_EQ(model().getPlatformModel(), "Generic laptop model with a name longer than the version");
    // A position has been requested by now, so this equality also shows that a request in generic
    // does not reach the SDK.
    EXPECT_EQ(m_sdk.calls(), loadCalls());
    const QStringList log = m_log.lines();
    EXPECT_TRUE(log.contains("TRACE: Toughbook DLL version = 7"));
    EXPECT_TRUE(
        log.contains("TRACE: Platform model = Generic laptop model with a name longer than the version"));
    EXPECT_TRUE(indications().empty());
}

TEST_F(PlatformMgrTest, FailedTextQueriesLeaveTheModelUnknown) {
    // Either failure is enough to lose the model. In the first row the script does offer a CF-33,
    // yet the name stays "(unknown)" and no port is tried.
    const std::pair<const char*, const char*> cases[] = {
        {"TBLIB_GetSDKVersion", "ERROR: m_toughbookGetSdkVersion() failed (err=1460)"},
        {"TBLIB_GetModelNumber", "ERROR: m_toughbookGetModelNumber() failed (err=1460)"},
    };
    for (const auto& [function, errorLine] : cases) {
        SCOPED_TRACE(function);
        m_sdk.reset();
        m_sdk.setModel(u"CF-33");
        m_sdk.setError(function, 1460);
        makeManager();
        // The captured log spans all rows, so only the lines after this mark belong to the current
        // one.
        const int logBefore = m_log.lines().size();
        init();
        expectGenericForGood();
        EXPECT_EQ(model().getPlatformModel(), "(unknown)");
        EXPECT_TRUE(m_log.lines().mid(logBefore).contains(errorLine));
        EXPECT_EQ(callCount(QStringLiteral("TBGPS_Initialize(1)")), 0);
    }
}

// Follows the search over three ports that behave differently, comparing the exact order of SDK
// calls and then the order of the log lines.
TEST_F(PlatformMgrTest, TheReceiverIsLookedForPortByPortUntilOneReportsEnabled) {
    m_sdk.setModel(u"CF-33");
    // COM1 does not open, COM2 opens but never reports enabled, COM3 reports enabled on its second poll.
    m_sdk.setPort(2, 0, toughbook::NEVER);
    // Two enabled checks are all that a port gets, as COM2 shows, so COM3 reports enabled on the
    // last one it has.
    m_sdk.setPort(3, 0, 2);
    init();
    ASSERT_TRUE(waitFor([&] { return inState("toughbookGpsFixedWait"); }));

    QStringList expected = loadCalls();
    // mid(0, 4) keeps Initialize, Enable and two IsEnabled for COM3 and drops the closing pair,
    // because the receiver found there stays open. The first fix check follows directly.
    expected << portCalls(1, false, 0) << portCalls(2, true, 2) << portCalls(3, true, 2).mid(0, 4)
             << "TBGPS_GetFixStatus()";
    // Only the beginning of the log is compared, since more fix checks may have been made in the
    // meantime.
    EXPECT_EQ(m_sdk.calls().mid(0, expected.size()), expected);

    const QStringList log = m_log.lines();
    EXPECT_TRUE(log.contains("ERROR: m_toughbookGpsInitialize() failed (err=2)"));
    int last = -1;
    for (int port = 1; port <= 3; ++port) {
        const int at =
            log.indexOf(QStringLiteral("TRACE: enableToughbookGps - Connecting to COM%1").arg(port));
        // Starting from -1 makes a missing line fail as well as a misplaced one: indexOf() then
        // gives -1, which is not greater than last.
        EXPECT_GT(at, last) << "COM" << port;
        last = at;
    }
    EXPECT_EQ(log.indexOf("TRACE: enableToughbookGps - Connecting to COM4"), -1);
}

// The SDK's truth value is four bytes wide and true whenever it is not 0, in whichever byte it is set.
TEST_F(PlatformMgrTest, AnyNonZeroTruthValueMeansTheReceiverIsEnabled) {
    // 0x100 and 0x1000000 both have a lowest byte of 0, so a check of that byte alone would take
    // them for false.
    for (const int32_t value : {1, 0x100, 0x1000000, -1}) {
        SCOPED_TRACE(value);
        makeManager(); // the last row's manager lets go of the receiver first
        m_sdk.reset();
        m_sdk.setModel(u"CF-33");
        m_sdk.setPort(1, 0, 1);
        m_sdk.setEnabledValue(value);
        init();
        ASSERT_TRUE(waitFor([&] { return inState("toughbookGpsFixedWait"); }));
        // Exactly one check means that the value was accepted at once; a value taken for false
        // would have led to a second check.
        EXPECT_EQ(callCount(QStringLiteral("TBGPS_IsEnabled()")), 1);
    }
}

TEST_F(PlatformMgrTest, WhenNoPortReportsEnabledTheManagerGivesUpAfterCom20) {
    struct Case {
        const char* name;
        bool opens;            // the port opens
        const char* failing;   // SDK function that fails on every port, or none
        int enabledChecks;     // per port
        const char* errorLine; // written for every port, or none
    };
    // The number of checks depends on how the port fails: a receiver that never reports enabled is
    // asked twice, a failing check ends the port after one, and a failing Enable ends it before
    // any.
    const Case cases[] = {
        {"no port opens", false, nullptr, 0, "ERROR: m_toughbookGpsInitialize() failed (err=2)"},
        {"never reports enabled", true, nullptr, 2, nullptr},
        {"enabling fails", true, "TBGPS_Enable", 0, "ERROR: m_toughbookGpsEnable() failed (err=5)"},
        {"enabled check fails", true, "TBGPS_IsEnabled", 1,
         "ERROR: checkToughbookGpsEnabled() failed (err=5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sdk.reset();
        m_sdk.setModel(u"CF-33");
        // With opens false the loop body never runs, and the ports keep the state after a reset,
        // in which none opens.
        for (int port = 1; port <= 20 && c.opens; ++port) {
            m_sdk.setPort(port, 0, toughbook::NEVER);
        }
        if (c.failing) {
            m_sdk.setError(c.failing, 5);
        }
        makeManager();
        const int errorsBefore = c.errorLine ? int(m_log.lines().count(c.errorLine)) : 0;
        init();
        expectGenericForGood();

        QStringList expected = loadCalls();
        for (int port = 1; port <= 20; ++port) {
            expected << portCalls(port, c.opens, c.enabledChecks);
        }
        // Once in generic the receiver is left alone.
        settle(3 * ENABLED_POLL_MS);
        // The whole log has to match, so a single call after the search would fail the row. A
        // receiver that never reports enabled gives 2 + 20 * 6 = 122 calls.
        EXPECT_EQ(m_sdk.calls(), expected);
        if (c.errorLine) {
            EXPECT_EQ(m_log.lines().count(c.errorLine) - errorsBefore, 20);
        }
    }
}

TEST_F(PlatformMgrTest, WhileThereIsNoFixTheGuiManagerHearsSoAtEachFixCheckAndRequestsWait) {
    m_sdk.scriptReceiver(toughbook::NEVER);
    init();
    QElapsedTimer clock;
    clock.start();
    // Three indications span two fix periods of 30 ms, hence the lower bound of 60 ms on the
    // elapsed time.
    ASSERT_TRUE(waitFor([&] { return indications().size() >= 3; }));
    // One check per period, not a burst.
    EXPECT_GE(clock.elapsed(), 2 * FIX_POLL_MS);
    for (const PlatformMgrCoordInd& ind : indications()) {
        expectStatus(ind, "IND", "NONE", "PlatformMgr");
        EXPECT_EQ(ind.getReceiver(), "GuiMgr");
        EXPECT_EQ(ind.getSender(), "PlatformMgr");
        EXPECT_EQ(ind.getSeq(), 0u);
        expectNoPosition(ind);
    }
    const int checks = callCount(QStringLiteral("TBGPS_GetFixStatus()"));
    const int heard = int(indications().size());
    // A check is logged before its indication has travelled to the GUI manager, so the checks may
    // be one ahead, such as 4 checks and 3 indications.
    EXPECT_TRUE(checks == heard || checks == heard + 1) << checks << " checks, " << heard << " indications";

    const PlatformMgrCoordRsp rsp = requestCoord();
    expectStatus(rsp, "FAIL", "WAIT", "PlatformMgr");
    expectNoPosition(rsp);
    EXPECT_TRUE(
        m_log.lines().contains("WARN : GPS module being initialized and coordinates not yet available"));
    // Neither the fix checks nor the request just answered may read a position while there is no
    // fix.
    EXPECT_EQ(callCount(QStringLiteral("TBGPS_GetCoordinates()")), 0);
}

TEST_F(PlatformMgrTest, WithAFixThePositionIsReportedPeriodicallyAndEachRequestGetsAFreshReading) {
    const QGeoCoordinate first(-33.8688, 151.2093, 58.25);
    m_sdk.scriptReceiver(2, first.latitude(), first.longitude(), first.altitude());
    init();
    ASSERT_TRUE(waitFor([&] { return indications().size() >= 4; }));
    const std::vector<PlatformMgrCoordInd> heard = indications();
    // The first check had no fix, the second one had.
    expectNoPosition(heard[0]);
    for (size_t i = 1; i < heard.size(); ++i) {
        expectStatus(heard[i], "IND", "NONE", "PlatformMgr");
        EXPECT_EQ(heard[i].getValid(), 1);
        EXPECT_EQ(heard[i].getCoordinate(), first);
    }
    // Fix checks stop at the first success. With at least four indications heard, the later ones
    // must come from position readings.
    EXPECT_EQ(callCount(QStringLiteral("TBGPS_GetFixStatus()")), 2);

    // The position changes after the indications were collected, so a request answered from an
    // earlier reading would still show -33.8688 and fail below.
    m_sdk.setCoordinates(60.1, 24.9, 12.0);
    const PlatformMgrCoordRsp rsp = requestCoord();
    expectStatus(rsp, "SUCCESS", "NONE", "PlatformMgr");
    EXPECT_EQ(rsp.getValid(), 1);
    EXPECT_EQ(rsp.getCoordinate(), QGeoCoordinate(60.1, 24.9, 12.0));
    EXPECT_TRUE(m_log.lines().contains(
        "TRACE: getToughbookCoord() returns lat=60.100000 long=24.900000 alt=12.000000"));
}

// Breaks the receiver at different points, and each time expects one closing of the port, the
// state generic and no further calls.
TEST_F(PlatformMgrTest, AFailedFixOrPositionReadingSwitchesTheReceiverOffForGood) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int pollsUntilFixed;
        std::function<void(ScriptedSdk&)> breakIt; // once the receiver is ready
        bool byRequest;                            // the failed reading is a requested one
        const char* errorLine;
    };
    // In the last two rows the SDK call itself succeeds but its values are no position: latitude
    // 91 lies beyond 90, and the altitude is not a number. The manager treats both like a failed
    // call.
    const Case cases[] = {
        {"fix check fails", toughbook::NEVER, {}, false, "ERROR: checkToughbookGpsFixed() failed (err=13)"},
        {"periodic reading fails", 1, [](ScriptedSdk& sdk) { sdk.setError("TBGPS_GetCoordinates", 13); },
         false, "ERROR: m_toughbookGpsGetCoordinates() failed (err=13)"},
        {"requested reading fails", 1, [](ScriptedSdk& sdk) { sdk.setError("TBGPS_GetCoordinates", 13); },
         true, "ERROR: m_toughbookGpsGetCoordinates() failed (err=13)"},
        {"reading off the globe", 1, [](ScriptedSdk& sdk) { sdk.setCoordinates(91.0, 10.0, 0.0); }, false,
         "ERROR: m_toughbookGpsGetCoordinates() out of range lat=91.000000 long=10.000000 alt=0.000000"},
        {"reading without altitude", 1, [nan](ScriptedSdk& sdk) { sdk.setCoordinates(45.0, 10.0, nan); },
         true, "ERROR: m_toughbookGpsGetCoordinates() out of range lat=45.000000 long=10.000000 alt=nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sdk.reset();
        m_sdk.scriptReceiver(c.pollsUntilFixed, 45.0, 10.0, 100.0);
        // An empty breakIt marks the row whose fix check fails. That receiver never becomes ready,
        // so the error has to be in place before the init.
        if (!c.breakIt) {
            m_sdk.setError("TBGPS_GetFixStatus", 13);
        }
        makeManager();
        if (c.byRequest) {
            // No periodic reading gets in before the request.
            model().setGpsPollPeriods(ENABLED_POLL_MS, FIX_POLL_MS, 60000);
        }
        // The fake GUI manager outlives the rows and keeps its earlier indications, so a new one
        // is recognised by the count rising above this mark.
        const size_t before = indications().size();
        const int logBefore = m_log.lines().size();
        init();
        if (c.breakIt) {
            // A valid position must have been heard before the break, which proves that the
            // receiver was working. The rows with a 60 s position period get this indication too,
            // as the first one does not wait for that period.
            ASSERT_TRUE(waitFor([&] { return indications().size() > before; }));
            EXPECT_EQ(indications().back().getValid(), 1);
            c.breakIt(m_sdk);
        }
        // The request makes the failing reading itself: it is answered with HARDWARE and also
        // sends the manager to generic.
        if (c.byRequest) {
            const PlatformMgrCoordRsp rsp = requestCoord();
            expectStatus(rsp, "FAIL", "HARDWARE", "PlatformMgr");
            expectNoPosition(rsp);
        }
        expectGenericForGood();
        const QStringList log = m_log.lines().mid(logBefore);
        EXPECT_TRUE(log.contains(c.errorLine));
        // This warning belongs to position readings, so the fix check row, the only one without
        // breakIt, must not show it.
        EXPECT_EQ(c.breakIt != nullptr, log.contains("WARN : getToughbookCoord() failed"));
        settle(2 * POSITION_POLL_MS);
        const QStringList calls = m_sdk.calls();
        // The closing pair is still at the end after a further request and two position periods,
        // so the receiver was left alone. The search stopped at COM1, so the one Disable is that
        // of the shutdown.
        EXPECT_EQ(calls.mid(calls.size() - 2), QStringList({"TBGPS_Disable()", "TBGPS_Uninitialize()"}));
        EXPECT_EQ(calls.count("TBGPS_Disable()"), 1);
    }
}

TEST_F(PlatformMgrTest, AResetSwitchesTheReceiverOffAndUnloadsTheSdkAndTheNextInitStartsOverAtCom1) {
    m_sdk.scriptReceiver(1, 45.0, 10.0, 100.0);
    // Moves the receiver from COM1 to COM2. The restart can then be told apart: a manager that
    // went back to the port it last used would begin with Initialize(2).
    m_sdk.setPort(1, toughbook::ERR_NO_DEVICE, toughbook::NEVER);
    m_sdk.setPort(2, 0, 1);
    init();
    ASSERT_TRUE(waitFor([&] { return !indications().empty(); }));
    ASSERT_TRUE(inState("toughbookGpsReady"));
    ASSERT_TRUE(model().isSdkLoaded());
    EXPECT_EQ(model().getPlatformModel(), "CF-33");

    // A second init is refused while the manager is running; the reset below is what makes the
    // next one succeed.
    PlatformMgrInitReq again;
    expectStatus(request<PlatformMgrInitRsp>(m_sys, again), "FAIL", "STATE", "PlatformMgr");

    PlatformMgrResetReq reset;
    expectStatus(request<PlatformMgrResetRsp>(m_sys, reset), "SUCCESS", "NONE", "(Unspecified)");
    EXPECT_TRUE(inState("reset"));
    EXPECT_FALSE(model().isSdkLoaded());
    EXPECT_EQ(model().getPlatformModel(), "(unknown)");
    // The log is read without waiting, so the receiver must already be closed when the reset
    // response arrives.
    QStringList calls = m_sdk.calls();
    EXPECT_EQ(calls.mid(calls.size() - 2), QStringList({"TBGPS_Disable()", "TBGPS_Uninitialize()"}));

    // Nothing polls the receiver any more.
    const size_t heard = indications().size();
    settle(3 * POSITION_POLL_MS);
    EXPECT_EQ(indications().size(), heard);
    EXPECT_EQ(m_sdk.calls(), calls);

    init();
    ASSERT_TRUE(waitFor([&] { return indications().size() > heard; }));
    // The script is not reset here, so the calls of the second init are those after the earlier
    // log. The first three are the two text queries and the opening of COM1.
    const QStringList restart = m_sdk.calls().mid(calls.size());
    EXPECT_EQ(restart.mid(0, 3), loadCalls() + QStringList{"TBGPS_Initialize(1)"});
    EXPECT_EQ(indications().back().getValid(), 1);
}

// Destroys the manager in three situations and compares only the SDK calls that the destruction
// itself makes.
TEST_F(PlatformMgrTest, DestructionSwitchesTheReceiverOffOnlyWhileItIsOpen) {
    struct Case {
        const char* name;
        bool gps;
        bool initialise;
        QStringList lastCalls;
    };
    // The first row scripts a working receiver but sends no init, so there is nothing open to
    // switch off.
    const Case cases[] = {
        {"never initialised", true, false, {}},
        {"computer without GPS", false, true, {}},
        {"receiver ready", true, true, {"TBGPS_Disable()", "TBGPS_Uninitialize()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sdk.reset();
        if (c.gps) {
            m_sdk.scriptReceiver(1);
        }
        makeManager();
        if (c.initialise) {
            init();
            ASSERT_TRUE(waitFor([&] { return inState(c.gps ? "toughbookGpsReady" : "generic"); }));
        }
        // Calls made by the init and the search lie before this mark and are left out of the
        // comparison.
        const int before = m_sdk.calls().size();
        m_mgr.reset();
        EXPECT_EQ(m_sdk.calls().mid(before), c.lastCalls);
    }
}

} // namespace
