// Program requests and the extra commands of the configuration, the INS poll of the engineering mode,
// and the track verdict period, against the fake Orvel-platform radar where the radar takes part.

#include "OrvMgrTestSupport.h"

#include "common/LogCapture.h"

#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrInsDataInd.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"

#include <cmath>
#include <limits>

namespace kelda::test {
namespace {

std::vector<std::string> since(const std::vector<std::string>& all, size_t from) {
    return std::vector<std::string>(all.begin() + long(std::min(from, all.size())), all.end());
}

TEST(OrvTrackHealth, SlowTrackRatesSpaceTheVerdictsOut) {
    kelda::Config* config = kelda::Config::getInstance();
    *config = kelda::Config();
    config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
    auto mgr = std::make_unique<OrvHarness>(QStringLiteral("RadarOrvMgr1")); // megabytes of buffers
    const struct {
        float rate;
        uint32_t div;
    } rows[] = {{10.0f, 1},
                {1.0f, 1},
                {0.9f, 5},
                {0.5f, 6},
                {0.2f, 7},
                {0.1f, 10},
                {0.0009765625f, 517},
                {1e-30f, UINT32_MAX},
                {std::numeric_limits<float>::denorm_min(), UINT32_MAX},
                {0.0f, 5},
                {-0.0f, 5},
                {-2.0f, 5},
                {std::numeric_limits<float>::quiet_NaN(), 5},
                {1e30f, 1},
                {std::numeric_limits<float>::max(), 1},
                {std::numeric_limits<float>::infinity(), 1}};
    for (const auto& r : rows) {
        mgr->m_model.setTrackHealthRate(r.rate);
        EXPECT_EQ(mgr->m_model.trackHealthDiv(), r.div) << r.rate;
    }
}

using OrvProgram = OrvMgrTest;

// Program requests of other controllers: answered to them, with only what their group asks sent.
TEST_F(OrvProgram, EachGroupSendsWhatItCoversOrIsRefused) {
    Config::getInstance()->radars[0].general.operationMode = 7;
    startRadar();
    connect();
    const struct {
        int32_t group;
        const char* method; // nullptr: nothing reaches the radar
        const char* status;
        const char* reason;
        int32_t rspGroup;
    } rows[] = {{0, "set", "SUCCESS", "NONE", 0},
                {18, "clear_zone_mask", "SUCCESS", "NONE", 18},
                {15, nullptr, "FAIL", "PARAMETER", RadarMgrProgramReq::MAXID}};
    size_t n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.group);
        const size_t before = methods().size();
        const uint32_t seq = request(RadarMgrProgramReq(row.group));
        const auto rsp = viewEvent<RadarMgrProgramRsp>("RadarMgrProgramRsp", ++n);
        EXPECT_EQ(rsp.getSeq(), seq);
        EXPECT_EQ(rsp.getStatus(), q(row.status));
        EXPECT_EQ(rsp.getReason(), q(row.reason));
        EXPECT_EQ(rsp.getCmdGroup(), row.rspGroup);
        settle(30);
        const auto sent = since(methods(), before);
        EXPECT_EQ(sent, row.method ? std::vector<std::string>{row.method} : std::vector<std::string>{});
    }
    // The limits alone: no channel.
    EXPECT_EQ(paramsOf("set").at(0).find("tx_channel"), std::string::npos) << paramsOf("set").at(0);
    EXPECT_NE(paramsOf("set").at(0).find("\"search_azmin\""), std::string::npos) << paramsOf("set").at(0);
}

// A group the console fills nothing for still asks the radar, with an empty set, and the requester
// gets the radar's own answer, whatever it is.
TEST_F(OrvProgram, AGroupWithoutContentSendsAnEmptySetAndPassesTheRadarsAnswerOn) {
    startRadar();
    connect();
    const struct {
        int32_t group;
        bool radarRefuses;
        const char* status;
        const char* reason;
    } rows[] = {{2, false, "SUCCESS", "NONE"},
                {5, false, "SUCCESS", "NONE"},
                {9, true, "FAIL", "CALLBACK"},
                {19, false, "SUCCESS", "NONE"},
                {40, true, "FAIL", "CALLBACK"}};
    size_t n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.group);
        if (row.radarRefuses) {
            m_radar->setError("set", -32602, "nothing to set");
        } else {
            m_radar->setResult("set", "{}");
        }
        LogCapture log;
        const size_t sets = paramsOf("set").size();
        const uint32_t seq = request(RadarMgrProgramReq(row.group));
        const auto rsp = viewEvent<RadarMgrProgramRsp>("RadarMgrProgramRsp", ++n);
        EXPECT_EQ(rsp.getSeq(), seq);
        EXPECT_EQ(rsp.getStatus(), q(row.status));
        EXPECT_EQ(rsp.getReason(), q(row.reason));
        EXPECT_EQ(rsp.getCmdGroup(), row.group);
        ASSERT_EQ(paramsOf("set").size(), sets + 1);
        EXPECT_EQ(paramsOf("set").back(), "{}");
        const QString warning =
            QStringLiteral("RadarOrvMgr0: Command group %1 not supported.").arg(row.group);
        EXPECT_EQ(log.lines().filter(QRegularExpression(QStringLiteral("^WARN *:"))).filter(warning).size(),
                  1)
            << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(waitFor([&] { return m_mgr->in("cmdIdle"); }));
    }
}

// A radar too old for zone masks: the manager answers for it, and only a request that asks for no
// mask at all is done.
TEST_F(OrvProgram, ZoneMasksOnARadarWithoutThemAreAnsweredByTheManager) {
    startRadar();
    m_radar->setResult("get_idn", R"({"product":"Brenvo","serial":"SN-1","bundle_version":"7.5.0",)"
                                  R"("api_version":"7.9.0"})");
    connect();
    PolygonZoneConfig zone;
    zone.zoneIndex = 1;
    zone.agl_m = 100.0f;
    zone.coords = {{48.0f, 11.0f}, {48.1f, 11.0f}, {48.0f, 11.1f}};
    const struct {
        int32_t group;
        bool zoneEnabled;
        const char* status;
        const char* reason;
    } rows[] = {{18, false, "FAIL", "UNSUPPORTED"},
                {18, true, "FAIL", "UNSUPPORTED"},
                {17, true, "FAIL", "UNSUPPORTED"},
                {17, false, "SUCCESS", "NONE"}};
    size_t n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.group << " enabled " << row.zoneEnabled);
        zone.enabled = row.zoneEnabled;
        Config::getInstance()->polygonZones = {zone};
        const size_t before = methods().size();
        const uint32_t seq = request(RadarMgrProgramReq(row.group));
        const auto rsp = viewEvent<RadarMgrProgramRsp>("RadarMgrProgramRsp", ++n);
        EXPECT_EQ(rsp.getSeq(), seq);
        EXPECT_EQ(rsp.getStatus(), q(row.status));
        EXPECT_EQ(rsp.getReason(), q(row.reason));
        EXPECT_EQ(rsp.getCmdGroup(), RadarMgrProgramReq::MAXID);
        settle(30);
        EXPECT_EQ(since(methods(), before), std::vector<std::string>{});
    }
}

// Extra commands go out by group, radar, then network, then system; a line the library cannot take
// is shown to the operator after its group's reply and stops the groups after it.
TEST_F(OrvProgram, ExtraCommandsAreSentByGroupAndBadLinesAreShown) {
    const struct {
        const char* name;
        QStringList lines;
        std::vector<std::string> extra;
        const char* dialog;
    } rows[] = {
        {"one refused name",
         {q("# a comment"), q(""), q("radar:search_azmin:-30"), q("Network:tracks_output_rate_hz:5"),
          q("NETWORK:bogus_param:1"), q("system:cbit_enable:true")},
         {"set", "set_net"},
         "Radar 1 configuration errors:\nbogus_param:1\n"},
        {"malformed lines",
         {q("radar:search_azmin"), q(":search_azmin:1"), q("radar:search_azmin:"), q("radar:a:b:c"),
          q("system:cbit_enable:true")},
         {},
         "Radar 1 configuration "
         "errors:\nradar:search_azmin\n:search_azmin:1\nradar:search_azmin:\nradar:a:b:c\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_view.model(0).m_received.clear();
        m_gui.model(0).m_received.clear();
        makeManager(0);
        Config::getInstance()->radars[0].general.additionalCmdsEnable = true;
        Config::getInstance()->radars[0].additionalCmds = row.lines;
        startRadar();
        connect();
        const size_t before = methods().size();
        request(RadarMgrActivateReq());
        viewEvent<RadarMgrActivateInd>("RadarMgrActivateInd");
        std::vector<std::string> expected{"configure_mission", "set", "set_net",
                                          "set_reference_kinematics_geodetic", "clear_zone_mask"};
        expected.insert(expected.end(), row.extra.begin(), row.extra.end());
        expected.insert(expected.end(), {"exit_service", "mode_set_start"});
        EXPECT_EQ(since(methods(), before), expected);
        const auto dialogs = received(m_gui, "GuiMgrDialogReq");
        ASSERT_FALSE(dialogs.empty());
        const auto dialog = Event::FromVariant<GuiMgrDialogReq>(dialogs.back().event);
        EXPECT_EQ(dialog.getTitle(), q("Script Error"));
        EXPECT_EQ(dialog.getMessage(), q(row.dialog));
        EXPECT_EQ(dialog.getButtonFlag(), 0x40400);
        if (!row.extra.empty()) {
            // The radar group's line reached the radar.
            EXPECT_NE(paramsOf("set").at(1).find("\"search_azmin\":-30"), std::string::npos);
        }
    }
}

// In the engineering mode the manager polls the INS; a solution the INS does not trust is no data, told
// once when it begins and once when it ends, while a failed read is told at every poll.
TEST_F(OrvProgram, EngineeringModePollsTheInsUnderItsOwnRole) {
    LogCapture log;
    Config::getInstance()->application.appMode = q("engineering");
    auto periods = quickPeriods();
    periods.insPoll = 150;
    m_mgr->m_model.setPeriods(periods);
    startRadar();
    connect();
    EXPECT_EQ(m_radar->grantedRoles(), std::set<std::string>{"CORVANE_ONLY"});
    const auto good = viewEvent<RadarMgrInsDataInd>("RadarMgrInsDataInd");
    EXPECT_FALSE(good.getError());
    EXPECT_DOUBLE_EQ(good.getInsData().latitude, 48.1);
    EXPECT_FLOAT_EQ(good.getInsData().yaw, 90.0f);

    const auto lastInd = [&] { return decoded<RadarMgrInsDataInd>(atView("RadarMgrInsDataInd").back()); };
    const auto insResult = [&](bool valid, int latitude) {
        m_radar->setResult("get_ins_data", std::string(R"({"valid_solution":)") + (valid ? "true" : "false") +
                                               R"(,"latitude_deg":)" + std::to_string(latitude) +
                                               R"(,"longitude_deg":2,"altitude_m":3,)"
                                               R"("heading_deg":-90,"pitchback_deg":0,"tilt_deg":0})");
    };
    // Waits for `n` more answers to the INS poll.
    const auto polls = [&](size_t n) {
        const size_t before = atMgr("CmdRegGetInsDataRsp").size();
        return waitFor([&] { return atMgr("CmdRegGetInsDataRsp").size() >= before + n; });
    };
    const auto count = [&](const char* pattern) {
        return log.lines().filter(QRegularExpression(QString::fromLatin1(pattern))).size();
    };

    insResult(true, 1);
    ASSERT_TRUE(waitFor([&] { return lastInd().getInsData().latitude == 1.0; }));
    EXPECT_FLOAT_EQ(lastInd().getInsData().yaw, 270.0f);

    // Lost for several polls and regained: one line each way, and nothing sent while it lasts.
    insResult(false, 5);
    ASSERT_TRUE(polls(4));
    insResult(true, 9);
    ASSERT_TRUE(waitFor([&] { return lastInd().getInsData().latitude == 9.0; }));
    ASSERT_TRUE(polls(2));
    for (const auto& received : atView("RadarMgrInsDataInd")) {
        const auto ind = decoded<RadarMgrInsDataInd>(received);
        EXPECT_FALSE(ind.getError());
        EXPECT_NE(ind.getInsData().latitude, 5.0);
    }
    EXPECT_EQ(count("^WARN : RadarOrvMgr0: INS solution is not valid\\.$"), 1);
    EXPECT_EQ(count("^INFO : RadarOrvMgr0: INS solution is valid again\\.$"), 1);
    EXPECT_EQ(count("Unable to get INS data"), 0);

    // A read that fails is told at every poll, with the no-data flag.
    m_radar->setError("get_ins_data", -32000, "busy");
    ASSERT_TRUE(waitFor([&] { return lastInd().getError(); }));
    ASSERT_TRUE(polls(2));
    EXPECT_GE(count("^WARN : RadarOrvMgr0: Unable to get INS data\\.$"), 2);
    EXPECT_EQ(lastInd().getInsData().latitude, 0.0);
    EXPECT_EQ(lastInd().getInsData().yaw, 0.0f);
    EXPECT_EQ(count("INS solution"), 2);
}

} // namespace
} // namespace kelda::test
