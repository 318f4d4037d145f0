// Set-up checks, fault mode, keepalive, and activation with the programming and recording folder,
// against the fake Orvel-platform radar.

#include "OrvMgrTestSupport.h"

#include "events/CmdRegGetVersionsReq.h"
#include "events/CmdRegGetVersionsRsp.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrDeactivateInd.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectReq.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrTrackEnableReq.h"
#include "events/RadarMgrTrackEnableRsp.h"
#include "models/radarinfo/RadarInfo.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace kelda::test {
namespace {

std::vector<std::string> after(const std::vector<std::string>& all, size_t from) {
    return std::vector<std::string>(all.begin() + long(std::min(from, all.size())), all.end());
}

TEST(OrvClock, RadarAndHostAgreeWithinOneMinute) {
    const int64_t host = 1'800'000'000'000;
    const struct {
        int64_t radarMs;
        bool inSync;
    } rows[] = {{host, true},          {host + 60000, true},  {host - 60000, true},
                {host + 60001, false}, {host - 60001, false}, {0, false}};
    for (const auto& r : rows) {
        EXPECT_EQ(RadarOrvMgrModel::isTimeInSync(host, r.radarMs * 1000000), r.inSync) << r.radarMs - host;
    }
}

using OrvActivation = OrvMgrTest;

// Activation programs the slot's configuration, leaves service mode and starts the scan; deactivation
// stops it and returns to service mode.
TEST_F(OrvActivation, ProgramsTheRadarFromTheConfigurationAndStopsIt) {
    Config* config = Config::getInstance();
    RadarConfig& radar = config->radars[0];
    radar.fov.fovAzMinSearchDegree = -60;
    radar.fov.fovAzMaxSearchDegree = 60;
    radar.fov.fovElMinSearchDegree = -10;
    radar.fov.fovElMaxSearchDegree = 40;
    radar.fov.fovAzMinTrackDegree = -50;
    radar.fov.fovAzMaxTrackDegree = 50;
    radar.fov.fovElMinTrackDegree = -5;
    radar.fov.fovElMaxTrackDegree = 30;
    radar.fov.maxRangeMeter = 5000;
    radar.channel.freqChannel = 7;
    radar.physical.latitude = 48.5f;
    radar.physical.longitude = 11.25f;
    radar.physical.altitudeMeter = 500.0f;
    radar.physical.headingDegree = 10.0f;
    radar.general.operationMode = 2;
    config->polygonZones.clear();
    for (int32_t id : {3, 5, 9}) {
        PolygonZoneConfig zone;
        zone.zoneIndex = id;
        zone.enabled = id != 5;
        zone.agl_m = 100.0f;
        zone.coords = {{48.0f, 11.0f}, {48.1f, 11.0f}, {48.0f, 11.1f}};
        config->polygonZones << zone;
    }
    startRadar();
    connect();
    const size_t before = methods().size();
    request(RadarMgrActivateReq());
    EXPECT_EQ(viewEvent<RadarMgrActivateRsp>("RadarMgrActivateRsp").getStatus(), q("PROGRESS"));
    viewEvent<RadarMgrActivateInd>("RadarMgrActivateInd");
    EXPECT_TRUE(m_mgr->in("active"));
    const std::vector<std::string> activation{
        "configure_mission", "set",          "set_net",       "set_reference_kinematics_geodetic",
        "insert_zone_mask",  "exit_service", "mode_set_start"};
    EXPECT_EQ(after(methods(), before), activation);

    EXPECT_NE(paramsOf("configure_mission").at(0).find("\"COASTAL_C-UAS\""), std::string::npos);
    const std::string set = paramsOf("set").at(0);
    for (const char* part :
         {"\"search_azmin\":-60", "\"search_azmax\":60", "\"search_elmin\":-10", "\"search_elmax\":40",
          "\"track_azmin\":-50", "\"track_azmax\":50", "\"track_elmin\":-5", "\"track_elmax\":30",
          "\"fov_seg_max_target_roi_m\":5000", "\"tx_channel\":\"U3\""}) {
        EXPECT_NE(set.find(part), std::string::npos) << part << " in " << set;
    }
    EXPECT_EQ(paramsOf("set_net").at(0), "{\"tracks_extended\":true}");
    const std::string kinematics = paramsOf("set_reference_kinematics_geodetic").at(0);
    EXPECT_NE(kinematics.find("\"yaw_enu_deg\":260"), std::string::npos) << kinematics;
    EXPECT_NE(kinematics.find("\"altitude_type\":\"orthometric\""), std::string::npos) << kinematics;
    const std::string zones = paramsOf("insert_zone_mask").at(0);
    const size_t first = zones.find("\"id\":3");
    const size_t third = zones.find("\"id\":9");
    EXPECT_NE(first, std::string::npos) << zones;
    EXPECT_LT(first, third) << zones;
    EXPECT_EQ(zones.find("\"id\":5"), std::string::npos) << zones;

    // A second activation is refused and leaves the first in place.
    request(RadarMgrActivateReq());
    EXPECT_EQ(viewEvent<RadarMgrActivateRsp>("RadarMgrActivateRsp", 2).getReason(), q("STATE"));

    const size_t running = methods().size();
    request(RadarMgrDeactivateReq());
    EXPECT_EQ(viewEvent<RadarMgrDeactivateRsp>("RadarMgrDeactivateRsp").getStatus(), q("PROGRESS"));
    viewEvent<RadarMgrDeactivateInd>("RadarMgrDeactivateInd");
    EXPECT_EQ(after(methods(), running), (std::vector<std::string>{"mode_set_stop", "enter_service"}));
    EXPECT_TRUE(m_mgr->in("inactive"));
}

// A disconnect while scanning stops the radar without returning it to service mode, takes it out of
// service mode, and only then disconnects.
TEST_F(OrvActivation, DisconnectWhileActiveStopsLeavesServiceModeThenDisconnects) {
    startRadar();
    connect();
    request(RadarMgrActivateReq());
    viewEvent<RadarMgrActivateInd>("RadarMgrActivateInd");
    const size_t running = methods().size();
    request(RadarMgrDisconnectReq());
    viewEvent<RadarMgrDisconnectInd>("RadarMgrDisconnectInd");
    EXPECT_EQ(after(methods(), running), (std::vector<std::string>{"mode_set_stop", "exit_service"}));
    const auto deactivated = atView("RadarMgrDeactivateInd");
    const auto rsps = atView("RadarMgrDisconnectRsp");
    const auto disconnected = atView("RadarMgrDisconnectInd");
    ASSERT_EQ(deactivated.size(), 1u);
    ASSERT_EQ(rsps.size(), 1u);
    EXPECT_EQ(decoded<RadarMgrDisconnectRsp>(rsps[0]).getStatus(), q("PROGRESS"));
    EXPECT_LT(deactivated[0].ordinal, rsps[0].ordinal);
    EXPECT_LT(rsps[0].ordinal, disconnected[0].ordinal);
    EXPECT_TRUE(m_mgr->in("idle"));
}

// The radar's serial number names its recording folder only when it is a plain name.
TEST_F(OrvActivation, RecordsIntoAFolderOfItsOwnUnderTheRecordingRoot) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    DataRecordConfig& record = Config::getInstance()->dataRecordEnable;
    record.masterRecord = true;
    record.track = true;
    record.recordingFolder = work.path() + QStringLiteral("/rec");
    startRadar();
    m_radar->setResult("get_idn",
                       R"({"org":"Orvel","product":"Brenvo","serial":"../../evil","bundle_version":"7.9.2",)"
                       R"("api_version":"7.9.0","MAC_1G":"00:11:22:33:44:55"})");
    connect();
    request(RadarMgrActivateReq());
    viewEvent<RadarMgrActivateInd>("RadarMgrActivateInd");
    QStringList made;
    QDirIterator it(work.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(work.path()).relativeFilePath(it.next());
        // The radar's parameter dumps land in the folder too, sooner or later, each written under a
        // temporary name first.
        if (!path.endsWith(q(".json")) && !path.endsWith(q(".json.part"))) {
            made << path;
        }
    }
    made.sort();
    ASSERT_EQ(made.size(), 4) << made.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(made[0], q("rec"));
    EXPECT_TRUE(made[2].endsWith(q("/Brenvo-0000"))) << made[2].toStdString();
    EXPECT_TRUE(made[3].endsWith(q("/logs.txt"))) << made[3].toStdString();

    // The next activation, seconds later, records into a folder of its own.
    request(RadarMgrDeactivateReq());
    viewEvent<RadarMgrDeactivateInd>("RadarMgrDeactivateInd");
    request(RadarMgrActivateReq());
    viewEvent<RadarMgrActivateInd>("RadarMgrActivateInd", 2);
    const QStringList radarFolders =
        QDir(work.path() + q("/rec")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(radarFolders.size(), 2) << radarFolders.join(QLatin1Char(' ')).toStdString();
    for (const QString& stamp : radarFolders) {
        EXPECT_TRUE(QFileInfo::exists(work.path() + q("/rec/") + stamp + q("/Brenvo-0000")))
            << stamp.toStdString();
    }

    // Recording asked for after an activation that made no folder is refused, never sent to an old one.
    request(RadarMgrDeactivateReq());
    viewEvent<RadarMgrDeactivateInd>("RadarMgrDeactivateInd", 2);
    record.masterRecord = false;
    request(RadarMgrActivateReq());
    viewEvent<RadarMgrActivateInd>("RadarMgrActivateInd", 3);
    record.masterRecord = true;
    request(RadarMgrTrackEnableReq());
    const auto refused = viewEvent<RadarMgrTrackEnableRsp>("RadarMgrTrackEnableRsp");
    EXPECT_EQ(refused.getStatus(), q("FAIL"));
    EXPECT_EQ(refused.getReason(), q("CONFIG"));
    EXPECT_TRUE(m_mgr->in("trackDisabled"));
}

// A radar that refuses service mode is reported connected but held in fault mode: its fault is shown,
// scanning and data are refused, deactivation has nothing to do.
TEST_F(OrvActivation, AFaultedRadarIsHeldInFaultMode) {
    // With the status port on, the status display shows faults; only the network-speed one needs a dialog.
    const struct {
        bool statusPort;
        const char* reason;
        bool dialog;
    } rows[] = {{false, "PSU", true},
                {true, "PSU", false},
                {true, "System fault due to unsupported network speed (netStatus = 5)", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.reason) + (row.statusPort ? " with" : " without") + " the status port");
        m_view.model(0).m_received.clear();
        m_gui.model(0).m_received.clear();
        makeManager(0);
        Config::getInstance()->dataPortEnable.status = row.statusPort;
        startRadar();
        m_radar->setError("enter_service", -32010, "in fault");
        m_radar->setResult("query_fault", std::string(R"({"faulted":true,"reason":")") + row.reason +
                                              R"(","origin":"tx0","timestamp":0})");
        const auto ind = connect();
        ASSERT_TRUE(ind.getRadarInfo());
        ASSERT_TRUE(waitFor([&] { return m_radar->methods().back() == "query_fault"; }));
        EXPECT_TRUE(waitFor([&] { return m_mgr->in("connectedFault"); }));
        // The first dialog warns of the fake's clock; no dialog comes after the ones awaited.
        const size_t expected = row.dialog ? 2u : 1u;
        EXPECT_TRUE(waitFor([&] { return received(m_gui, "GuiMgrDialogReq").size() >= expected; }));
        settle(100);
        const auto dialogs = received(m_gui, "GuiMgrDialogReq");
        ASSERT_EQ(dialogs.size(), expected);
        if (row.dialog) {
            const auto fault = Event::FromVariant<GuiMgrDialogReq>(dialogs.back().event);
            EXPECT_EQ(fault.getTitle(), q("Radar Fault"));
            EXPECT_EQ(fault.getMessage(),
                      q("Radar 1 is in fault mode: ") + q(row.reason) + q(", origin: tx0"));
            EXPECT_EQ(fault.getButtonFlag(), 1024);
        }
    }

    request(RadarMgrActivateReq());
    request(RadarMgrTrackEnableReq());
    request(RadarMgrDeactivateReq());
    EXPECT_EQ(viewEvent<RadarMgrActivateRsp>("RadarMgrActivateRsp").getReason(), q("STATE"));
    EXPECT_EQ(viewEvent<RadarMgrTrackEnableRsp>("RadarMgrTrackEnableRsp").getReason(), q("STATE"));
    EXPECT_EQ(viewEvent<RadarMgrDeactivateRsp>("RadarMgrDeactivateRsp").getStatus(), q("SUCCESS"));
    EXPECT_TRUE(m_mgr->in("connectedFault"));
}

// The keepalive's reply must come within its wait, counted from its request: prompt answers keep the
// radar; a command that holds the command layer past the wait loses it, as does a radar that stops
// answering.
TEST_F(OrvActivation, KeepaliveRepliesMustComeWithinTheWaitOfTheirRequest) {
    auto periods = quickPeriods();
    periods.keepalive = 2000;
    periods.pollRsp = 1500;
    periods.cmd = 60000;
    m_mgr->m_model.setPeriods(periods);
    startRadar();
    connect();

    // Prompt answers, round after round: each stops its own wait.
    const size_t idn = atMgr("CmdRegGetIdnRsp").size();
    ASSERT_TRUE(waitFor([&] { return atMgr("CmdRegGetIdnRsp").size() >= idn + 2; }));
    EXPECT_TRUE(atView("RadarMgrConnLostInd").empty());

    // A command the radar does not answer holds the command layer: the keepalive's request waits
    // behind it, never reaches the radar, and its wait runs out.
    fakeorvel::Fault unanswered;
    unanswered.method = "get_versions";
    unanswered.times = 1;
    unanswered.silent = true;
    m_radar->addFault(unanswered);
    EXPECT_TRUE(atMgr("PollRspTimeout").empty());
    command(CmdRegGetVersionsReq(), 901);
    viewEvent<RadarMgrConnLostInd>("RadarMgrConnLostInd");
    // Lost by the keepalive's wait, while the command was still in flight.
    EXPECT_FALSE(atMgr("PollRspTimeout").empty());
    for (const auto& r : atMgr("CmdRegGetVersionsRsp")) {
        EXPECT_NE(decoded<CmdRegGetVersionsRsp>(r).getSeq(), 901u);
    }

    // Back again, then a radar that no longer answers the keepalive.
    viewEvent<RadarMgrConnectInd>("RadarMgrConnectInd", 2);
    fakeorvel::Fault silent;
    silent.method = "get_idn";
    silent.silent = true;
    m_radar->addFault(silent);
    viewEvent<RadarMgrConnLostInd>("RadarMgrConnLostInd", 2);
}

} // namespace
} // namespace kelda::test
