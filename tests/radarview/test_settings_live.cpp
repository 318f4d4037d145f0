// The settings window's back end end to end: the operator's edits are saved through the real
// configuration manager into the files, a connected fake Talvex radar is programmed with them, and a
// saved file opened again brings them back and programs the radar again.

#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "common/LiveRadars.h"
#include "common/ProbeController.h"
#include "config/Config.h"
#include "configfile/WorkFolder.h"
#include "controllers/ConfigMgr.h"
#include "controllers/GuiMgr.h"
#include "controllers/RadarMgr.h"
#include "events/ConfigMgrInitReq.h"
#include "events/GuiImuStopCollectReq.h"
#include "events/GuiMgrInitReq.h"
#include "events/GuiSettingsSyncImuBtnClicked.h"
#include "events/RadarMgrInitReq.h"

#include <QSignalSpy>
#include <QUrl>

#include <chrono>
#include <limits>
#include <memory>
#include <vector>

using namespace kelda;
using namespace kelda::test;

namespace {

constexpr int SLOT = 0;
// Slow on a loaded machine under the sanitizers, never a fixed pause.
constexpr int SEQUENCE_MS = 15000;

class SettingsLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString password = freshRadarPassword();
        ASSERT_TRUE(writeRadarCredentials(m_work.path(QStringLiteral("../.cred-store")), password));
        Config files;
        files.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        files.radars[SLOT].general.ipAddress = slotAddress(SLOT);
        files.dataRecordEnable.recordingFolder = m_work.path(QStringLiteral("../recordings"));
        QDir().mkpath(files.dataRecordEnable.recordingFolder);
        m_work.writeDefaults(files);

        m_radar = std::make_unique<arlink_fake::fake_radar>(talvexOptions(slotAddress(SLOT), password));

        for (const char* name : {"RadarMgr1", "RadarMgr2", "RadarMgr3", "RadarOrvMgr0", "RadarOrvMgr1",
                                 "RadarOrvMgr2", "RadarOrvMgr3"}) {
            m_otherManagers.push_back(std::make_unique<ProbeController>(QString::fromLatin1(name), 1));
            m_otherManagers.back()->start();
        }
        m_sys.start();
        m_grp.start();
        m_config.start();
        m_gui.start();
        m_radarMgr.getModel().setPeriods(quickRadarMgrPeriods());
        m_radarMgr.start();

        ConfigMgrInitReq configInit;
        m_sys.send(configInit, QStringLiteral("ConfigMgr"));
        ASSERT_TRUE(waitFor([&] { return m_sys.model(0).receivedNames().contains("ConfigMgrInitRsp"); }));
        RadarMgrInitReq radarInit;
        m_grp.send(radarInit, m_radarMgr.getName());
        ASSERT_TRUE(waitFor([&] { return m_grp.model(0).receivedNames().contains("RadarMgrInitRsp"); }));
        GuiMgrInitReq guiInit;
        m_sys.send(guiInit, QStringLiteral("GuiMgr"));
        ASSERT_TRUE(waitFor([&] { return m_gui.getChart().isActive(QStringLiteral("settingsIdle")); }));
    }

    GuiMgrModel& model() { return m_gui.getModel(); }
    bool idle() { return m_gui.getChart().isActive(QStringLiteral("settingsIdle")); }

    // The orientation lines the radar received, without their password.
    QStringList orientations() {
        QStringList out;
        for (const std::string& line : m_radar->command().received()) {
            const QString text = QString::fromStdString(line);
            if (text.startsWith(QLatin1String("PLATFORM:STATE:ORIENTATION "))) {
                out << text.section(QLatin1Char(' '), 2);
            }
        }
        return out;
    }

    // Raises a button of the settings window and waits until its save or open has programmed the radar.
    void saveOrOpen(const char* button, const QString& file, int orientationLines) {
        m_gui.raise(QString::fromLatin1(button));
        if (!file.isEmpty()) {
            model().fileSelected(QUrl::fromLocalFile(file).toString());
        }
        ASSERT_TRUE(waitFor([&] { return orientations().size() == orientationLines && idle(); }, SEQUENCE_MS))
            << orientations().join(QLatin1Char('|')).toStdString();
    }

    WorkFolder m_work;
    ProbeController m_sys{QStringLiteral("SysMgr"), 1};
    ProbeController m_grp{QStringLiteral("RadarGrp"), 1};
    // The other radar managers, which every configuration change is told to.
    std::vector<std::unique_ptr<ProbeController>> m_otherManagers;
    std::unique_ptr<arlink_fake::fake_radar> m_radar;
    ConfigMgr m_config{QStringLiteral("ConfigMgr")};
    GuiMgr m_gui{QStringLiteral("GuiMgr")};
    RadarMgr m_radarMgr{QStringLiteral("RadarMgr0")};
};

TEST_F(SettingsLiveTest, SavedSettingsReachTheFilesAndTheConnectedRadarAndComeBackWhenOpened) {
    model().sendGuiRadarClicked(SLOT, true);
    m_gui.raise(QStringLiteral("ConnectBtnClicked"));
    ASSERT_TRUE(waitFor([&] { return model().getAnyRadarIsConnected(); }, SEQUENCE_MS));
    m_gui.raise(QStringLiteral("SettingsBtnClicked"));
    QSignalSpy dialogs(&model(), &GuiMgrModel::displayDialog);

    using Id = GuiMgrModel::SettingsConfigId;
    ASSERT_TRUE(model().settingsSetValue(Id::headingDegree, QStringLiteral("45.5"), SLOT));
    ASSERT_TRUE(model().settingsSetValue(Id::pitchDegree, QStringLiteral("1.5"), SLOT));
    ASSERT_TRUE(model().settingsSetValue(Id::waypoint1Label, QStringLiteral("Gate")));
    ASSERT_TRUE(model().settingsSetValue(Id::waypoint1Latitude, QStringLiteral("12.25")));
    saveOrOpen("SettingsSaveBtnClicked", QString(), 1);
    EXPECT_EQ(orientations().last(), "45.500000, 1.500000, 0.000000");

    const QString first = Config::getInstance()->application.radarConfigPath;
    Config stored;
    ASSERT_TRUE(stored.load(Config::sysConfigPath()));
    EXPECT_FLOAT_EQ(stored.radars[SLOT].physical.headingDegree, 45.5f);
    EXPECT_EQ(stored.wayPoints[0].label, "Gate");
    EXPECT_FLOAT_EQ(stored.wayPoints[0].latitude, 12.25f);

    // Saved under another name with another heading, then the first file opened again.
    model().settingsSetValue(Id::headingDegree, QStringLiteral("10"), SLOT);
    const QString other = m_work.path(QStringLiteral("../RadarConfig/Other.json"));
    saveOrOpen("SettingsSaveAsBtnClicked", other, 2);
    EXPECT_EQ(orientations().last(), "10.000000, 1.500000, 0.000000");
    EXPECT_EQ(QFileInfo(Config::getInstance()->application.radarConfigPath), QFileInfo(other));

    saveOrOpen("SettingsOpenBtnClicked", QFileInfo(first).absoluteFilePath(), 3);
    EXPECT_EQ(orientations().last(), "45.500000, 1.500000, 0.000000");
    EXPECT_FLOAT_EQ(model().getStagingConfig()->radars[SLOT].physical.headingDegree, 45.5f);
    EXPECT_FALSE(model().settingsModified());
    EXPECT_EQ(dialogs.count(), 0);
}

// Sync IMU on a connected Talvex radar whose window brings no usable attitude, once with no status
// packet at all and once with only corrupt quaternions: the view answers with no value, the staged
// pitch and roll stay as configured, nothing counts as changed, and the operator is told.
TEST_F(SettingsLiveTest, ASyncWindowWithoutASoundAttitudeKeepsTheConfiguredPitchAndRoll) {
    model().sendGuiRadarClicked(SLOT, true);
    m_gui.raise(QStringLiteral("ConnectBtnClicked"));
    ASSERT_TRUE(waitFor([&] { return model().getAnyRadarIsConnected(); }, SEQUENCE_MS));
    // The status stream is asked for once the connection is in; the GUI thread must run for that.
    arlink_fake::fake_data_port& statusPort = m_radar->data(arlink_fake::data_kind::status);
    ASSERT_TRUE(waitFor(
        [&] { return m_gui.getRadarModel(SLOT).m_statusReader.isHeld() && statusPort.connections() > 0; },
        SEQUENCE_MS));
    m_gui.raise(QStringLiteral("SettingsBtnClicked"));
    const float pitch = Config::getInstance()->radars[SLOT].physical.pitchDegree;
    const float roll = Config::getInstance()->radars[SLOT].physical.rollDegree;
    QSignalSpy dialogs(&model(), &GuiMgrModel::settingsDialog);
    QSignalSpy statuses(&m_gui.getRadarModel(SLOT), &GuiMgrRadarModel::statusData);
    const QString noAttitude =
        QStringLiteral("IMU could not be synced.\nError: no valid attitude came from the radar.");

    auto sync = [&](int corruptPackets) {
        dialogs.clear();
        statuses.clear();
        // The window is closed here once its packets are in, never by a race with its timer.
        model().setSettingsTimeoutsMs(SEQUENCE_MS, 600000, 600000);
        GuiSettingsSyncImuBtnClicked click(SLOT);
        model().raiseEvent(click);
        ASSERT_TRUE(waitFor([&] { return m_gui.getRadarModel(SLOT).m_imuCollecting; }, SEQUENCE_MS));
        for (int i = 0; i < corruptPackets; ++i) {
            arlink_fake::bytes packet = arlink_fake::make_status(uint32_t(i), 1234);
            arlink_fake::put_f32(packet, 56, std::numeric_limits<float>::quiet_NaN()); // quaternion x
            ASSERT_TRUE(statusPort.write(packet));
        }
        ASSERT_TRUE(waitFor([&] { return statuses.size() == corruptPackets; }, SEQUENCE_MS));
        GuiImuStopCollectReq windowEnd(SLOT);
        m_gui.raise(windowEnd, true);
        ASSERT_TRUE(waitFor([&] { return dialogs.size() == 1; }, SEQUENCE_MS));
        EXPECT_EQ(dialogs[0][1].toString(), noAttitude);
        EXPECT_FLOAT_EQ(model().getStagingConfig()->radars[SLOT].physical.pitchDegree, pitch);
        EXPECT_FLOAT_EQ(model().getStagingConfig()->radars[SLOT].physical.rollDegree, roll);
        EXPECT_FALSE(model().settingsModified());
        m_gui.raise(QStringLiteral("SettingsReturnToIdle"));
        ASSERT_TRUE(waitFor([&] { return idle(); }));
    };
    {
        SCOPED_TRACE("no status packet");
        sync(0);
    }
    {
        SCOPED_TRACE("only corrupt quaternions");
        sync(3);
        for (const QList<QVariant>& status : statuses) {
            EXPECT_TRUE(status[3].toString().endsWith(QStringLiteral("Pitch: --\nRoll: --")));
        }
    }
}

} // namespace
