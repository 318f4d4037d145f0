// A recording made by the console and played back by it: a fake Talvex and a fake Brenvo radar are
// connected, scanned and recorded through the real configuration manager, radar managers and GUI manager;
// the recorded configuration is then imported on the settings window's playback page and the recording
// played through the real playback managers into the radar views, with pause, seek, speed and repeat.

#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "common/LiveRadars.h"
#include "common/ProbeController.h"
#include "config/Config.h"
#include "configfile/WorkFolder.h"
#include "controllers/ConfigMgr.h"
#include "controllers/GuiMgr.h"
#include "controllers/PlaybackMgr.h"
#include "controllers/RadarMgr.h"
#include "controllers/RadarOrvMgr.h"
#include "events/ConfigMgrInitReq.h"
#include "events/GuiMgrInitReq.h"
#include "events/PlaybackMgrInitReq.h"
#include "events/RadarMgrInitReq.h"
#include "models/maptracks/TrackMetaDataModel.h"
#include "radarpackets/PacketBuilder.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <set>
#include <vector>

using namespace kelda;
using namespace kelda::test;

namespace {

// Each radar sends PICTURES pictures PICTURE_MS apart in recorded time: far enough apart that at twice the
// speed the Brenvo view's read timer, restarted by every track indication, still runs out between them.
constexpr int PICTURES = 4;
constexpr int64_t PICTURE_MS = 1500;
constexpr int64_t SPAN_MS = (PICTURES - 1) * PICTURE_MS;
// Slow on a loaded machine under the sanitizers, never a fixed pause.
constexpr int SEQUENCE_MS = 15000;

// The ids of the tracks a view shows.
std::set<uint32_t> shownTracks(const GuiMgrRadarModel& view) {
    const TrackMetaDataModel& meta = *view.getTrackMetaModel();
    const int role = meta.roleNames().key(QByteArrayLiteral("id"), -1);
    std::set<uint32_t> ids;
    for (int row = 0; row < meta.rowCount(); ++row) {
        ids.insert(meta.data(meta.index(row, 0), role).toUInt());
    }
    return ids;
}

class PlaybackLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedConfig = *Config::getInstance();
        const QString password = freshRadarPassword();
        ASSERT_TRUE(writeRadarCredentials(m_work.path(QStringLiteral("../.cred-store")), password));

        Config files;
        files.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        placeRadars(files);
        files.dataRecordEnable.recordingFolder = m_work.path(QStringLiteral("../recordings"));
        files.dataRecordEnable.masterRecord = true;
        files.dataRecordEnable.track = true;
        files.dataPortEnable.track = true;
        files.dataPortEnable.status = true;
        ASSERT_TRUE(QDir().mkpath(files.dataRecordEnable.recordingFolder));
        m_work.writeDefaults(files);
        m_liveConfigPath = files.application.radarConfigPath;

        m_talvexRadar =
            std::make_unique<arlink_fake::fake_radar>(talvexOptions(slotAddress(TALVEX_SLOT), password));

        std::string error;
        ASSERT_TRUE(m_brenvo.start(slotAddress(BRENVO_SLOT), &error)) << error;

        for (const char* name : {"RadarMgr1", "RadarMgr2", "RadarMgr3", "RadarOrvMgr0", "RadarOrvMgr1",
                                 "RadarOrvMgr3", "PlaybackMgr1", "PlaybackMgr3"}) {
            m_others.push_back(std::make_unique<ProbeController>(QString::fromLatin1(name), 1));
            m_others.back()->start();
        }
        m_sys.start();
        m_grp.start();
        m_playbackGrp.start();
        m_config.start();
        m_gui.start();
        m_radarMgr.getModel().setPeriods(quickRadarMgrPeriods());
        m_radarMgr.start();
        m_orvMgr.getModel().setPeriods(quietOrvMgrPeriods());
        m_orvMgr.getModel().setKeyFolder(m_work.path(QStringLiteral("../.cred-store")));
        m_orvMgr.start();
        for (auto* mgr : {m_playbackMgr0.get(), m_playbackMgr2.get()}) {
            mgr->start();
        }

        ConfigMgrInitReq configInit;
        m_sys.send(configInit, QStringLiteral("ConfigMgr"));
        ASSERT_TRUE(waitFor([&] { return m_sys.model(0).receivedNames().contains("ConfigMgrInitRsp"); }));
        for (const QString& mgr : {m_radarMgr.getName(), m_orvMgr.getName()}) {
            RadarMgrInitReq init;
            m_grp.send(init, mgr);
        }
        for (const QString& mgr : {m_playbackMgr0->getName(), m_playbackMgr2->getName()}) {
            PlaybackMgrInitReq init;
            m_playbackGrp.send(init, mgr);
        }
        ASSERT_TRUE(waitFor([&] {
            return m_grp.model(0).receivedNames().count(QStringLiteral("RadarMgrInitRsp")) == 2 &&
                   m_playbackGrp.model(0).receivedNames().count(QStringLiteral("PlaybackMgrInitRsp")) == 2;
        }));
        GuiMgrInitReq guiInit;
        m_sys.send(guiInit, QStringLiteral("GuiMgr"));
        ASSERT_TRUE(waitFor([&] { return gui("settingsIdle") && gui("btnDisconnected"); }));
    }

    void TearDown() override {
        if (HasFailure()) {
            // What the console said is the only trace of a failure deep in the managers.
            const QStringList lines = m_work.logLines();
            for (const QString& line : lines.mid(std::max(0, int(lines.size()) - 400))) {
                std::cerr << line.toStdString() << "\n";
            }
        }
        *Config::getInstance() = m_savedConfig;
    }

    GuiMgrModel& model() { return m_gui.getModel(); }
    GuiMgrRadarModel& view(int slot) { return m_gui.getRadarModel(slot); }
    bool gui(const char* state) { return m_gui.getChart().isActive(QString::fromLatin1(state)); }
    bool in(int slot, const char* state) {
        return m_gui.getRadarChart(slot).isActive(QString::fromLatin1(state));
    }
    void raise(const char* event) { m_gui.raise(QString::fromLatin1(event)); }

    // The first port started is the track port.
    fakeorvel::FakeDataPort& brenvoTracks() { return m_brenvo.tracks(); }

    // Both radars connected and scanning through the live tab, each sending its pictures of three tracks,
    // then stopped and disconnected. Returns the recorded configuration.
    QString record() {
        model().sendGuiRadarClicked(TALVEX_SLOT, true);
        model().sendGuiRadarClicked(BRENVO_SLOT, true);
        raise("ConnectBtnClicked");
        EXPECT_TRUE(waitFor(
            [&] {
                return in(TALVEX_SLOT, "idle") && in(TALVEX_SLOT, "cmdIdle") && in(BRENVO_SLOT, "idle") &&
                       in(BRENVO_SLOT, "cmdIdle");
            },
            SEQUENCE_MS));
        raise("StartBtnClicked");
        EXPECT_TRUE(waitFor(
            [&] {
                return gui("btnStarted") && view(TALVEX_SLOT).m_trackReader.isHeld() &&
                       view(BRENVO_SLOT).m_orvTrackReader.isHeld();
            },
            SEQUENCE_MS));

        auto& talvexTracks = m_talvexRadar->data(arlink_fake::data_kind::track);
        EXPECT_TRUE(talvexTracks.wait_client(std::chrono::milliseconds(SEQUENCE_MS)));
        EXPECT_TRUE(brenvoTracks().waitForConnections(1, SEQUENCE_MS));
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        for (int picture = 0; picture < PICTURES; ++picture) {
            // The fake stamps a Talvex packet 100 ms per sequence step after the current second.
            EXPECT_TRUE(
                talvexTracks.write(arlink_fake::make_tracks(uint32_t(picture * PICTURE_MS / 100), 3, true)));
            std::string updates;
            for (int k = 0; k < 2; ++k) {
                for (uint64_t id = 101; id <= 103; ++id) {
                    updates += wire(
                        brenvoTrack(id, 1000.0 * double(id - 100) + 10.0 * k, now + picture * PICTURE_MS));
                }
            }
            EXPECT_TRUE(brenvoTracks().send(updates));
        }
        // Shown live, so they went through the managers, which record what they pass on.
        EXPECT_TRUE(waitFor(
            [&] {
                return shownTracks(view(TALVEX_SLOT)) == std::set<uint32_t>{1, 2, 3} &&
                       shownTracks(view(BRENVO_SLOT)) == std::set<uint32_t>{101, 102, 103};
            },
            SEQUENCE_MS));

        const QDir backups(m_work.path(QStringLiteral("../recordings/vidara_data")));
        EXPECT_TRUE(
            waitFor([&] { return !backups.entryList({QStringLiteral("RadarConfig_*.json")}).isEmpty(); }));
        raise("StartBtnClicked");
        EXPECT_TRUE(waitFor([&] { return gui("btnStopped"); }, SEQUENCE_MS));
        raise("ConnectBtnClicked");
        EXPECT_TRUE(waitFor(
            [&] {
                return gui("btnDisconnected") && in(TALVEX_SLOT, "disconnected") &&
                       in(BRENVO_SLOT, "disconnected");
            },
            SEQUENCE_MS));
        const QStringList configs = backups.entryList({QStringLiteral("RadarConfig_*.json")});
        return configs.isEmpty() ? QString() : backups.absoluteFilePath(configs.first());
    }

    // Waits until the played position moves past `offsetMs`, both slots show their tracks, and returns the
    // position then.
    bool playsOnPast(int64_t offsetMs) {
        return waitFor(
            [&] {
                return gui("playbackRunning") && model().playbackOffset() > offsetMs &&
                       shownTracks(view(TALVEX_SLOT)) == std::set<uint32_t>{1, 2, 3} &&
                       shownTracks(view(BRENVO_SLOT)) == std::set<uint32_t>{101, 102, 103};
            },
            SEQUENCE_MS);
    }

    Config m_savedConfig;
    WorkFolder m_work;
    QString m_liveConfigPath;
    std::unique_ptr<arlink_fake::fake_radar> m_talvexRadar;
    FakeBrenvo m_brenvo;
    std::vector<std::unique_ptr<ProbeController>> m_others;
    ProbeController m_sys{QStringLiteral("SysMgr"), 1};
    ProbeController m_grp{QStringLiteral("RadarGrp"), 1};
    ProbeController m_playbackGrp{QStringLiteral("PlaybackGrp"), 1};
    ConfigMgr m_config{QStringLiteral("ConfigMgr")};
    GuiMgr m_gui{QStringLiteral("GuiMgr")};
    RadarMgr m_radarMgr{QStringLiteral("RadarMgr0")};
    RadarOrvMgr m_orvMgr{QStringLiteral("RadarOrvMgr2")};
    std::unique_ptr<PlaybackMgr> m_playbackMgr0 =
        std::make_unique<PlaybackMgr>(QStringLiteral("PlaybackMgr0"));
    std::unique_ptr<PlaybackMgr> m_playbackMgr2 =
        std::make_unique<PlaybackMgr>(QStringLiteral("PlaybackMgr2"));
};

TEST_F(PlaybackLiveTest, BothFamiliesRecordedByTheConsolePlayBackWithPauseSeekSpeedAndRepeat) {
    const QString recorded = record();
    ASSERT_FALSE(recorded.isEmpty());
    QSignalSpy dialogs(&model(), &GuiMgrModel::displayDialog);
    QSignalSpy settingsDialogs(&model(), &GuiMgrModel::settingsDialog);

    // The recorded configuration, imported on the playback page, finds both radars' recordings.
    raise("PlaybackControlClicked");
    ASSERT_TRUE(waitFor([&] { return gui("playbackConfigWaiting"); }));
    raise("SettingsImportClicked");
    ASSERT_TRUE(waitFor([&] { return gui("settingsPlaybackImport"); }));
    model().fileSelected(QUrl::fromLocalFile(recorded).toString());
    ASSERT_TRUE(waitFor([&] { return gui("playbackPaused"); }, SEQUENCE_MS));
    const QStringList folders = model().playbackRadarFolders();
    EXPECT_TRUE(folders[TALVEX_SLOT].contains(QLatin1String("/KELDA-001234/"))) << folders[0].toStdString();
    EXPECT_TRUE(folders[1].isEmpty() && folders[3].isEmpty());
    EXPECT_TRUE(folders[BRENVO_SLOT].endsWith(QLatin1String("/Brenvo-BRV-000123")))
        << folders[BRENVO_SLOT].toStdString();
    const int64_t duration = model().playbackDuration();
    EXPECT_GE(duration, SPAN_MS);
    EXPECT_LT(duration, SPAN_MS + 2000);
    EXPECT_TRUE(in(TALVEX_SLOT, "playbackStarted") && in(BRENVO_SLOT, "playbackStarted"));
    EXPECT_TRUE(shownTracks(view(TALVEX_SLOT)).empty());

    // Play: the first pictures come back in both views; pause holds the position.
    raise("GuiPlaybackResumeClicked");
    ASSERT_TRUE(playsOnPast(-1));
    raise("GuiPlaybackPauseClicked");
    ASSERT_TRUE(waitFor([&] { return gui("playbackPaused"); }));
    const int64_t paused = model().playbackOffset();
    EXPECT_LT(paused, duration);
    const Timestamp managerPaused = m_playbackMgr0->getModel().getPlaybackTime();
    settle(300);
    EXPECT_EQ(model().playbackOffset(), paused);
    EXPECT_EQ(m_playbackMgr0->getModel().getPlaybackTime(), managerPaused);

    // Seek while paused, then play on from there at twice the speed.
    model().sendGuiPlaybackSliderMoved(600.0f);
    ASSERT_TRUE(waitFor([&] { return model().playbackOffset() == duration * 600 / 1000; }));
    raise("GuiPlaybackResumeClicked");
    ASSERT_TRUE(playsOnPast(duration * 600 / 1000));
    raise("GuiPlaybackFastFwdClicked");
    ASSERT_TRUE(waitFor([&] {
        return gui("playbackRunning") && m_playbackMgr0->getModel().getSpeed() == 2.0f &&
               m_playbackMgr2->getModel().getSpeed() == 2.0f;
    }));

    // With repeat on, the end of the recording rewinds, clears the views and plays it again from the start.
    // At twice the speed every other record is shown, each view's tracks at their own times.
    raise("GuiPlaybackRepeatChanged");
    QSignalSpy rewound(&model(), &GuiMgrModel::playbackShowPlay);
    QSignalSpy positions(&model(), &GuiMgrModel::setPlaybackSliderPos);
    ASSERT_TRUE(waitFor([&] { return rewound.count() > 0; }, SEQUENCE_MS));
    EXPECT_TRUE(std::any_of(positions.begin(), positions.end(),
                            [](const QVariantList& args) { return args[0].toDouble() == 0.0; }));
    bool talvexAgain = false;
    bool brenvoAgain = false;
    ASSERT_TRUE(waitFor(
        [&] {
            talvexAgain = talvexAgain || shownTracks(view(TALVEX_SLOT)) == std::set<uint32_t>{1, 2, 3};
            brenvoAgain = brenvoAgain || shownTracks(view(BRENVO_SLOT)) == std::set<uint32_t>{101, 102, 103};
            return gui("playbackRunning") && talvexAgain && brenvoAgain;
        },
        SEQUENCE_MS));

    // "Live" stops both slots and puts the live configuration back.
    raise("LiveControlClicked");
    ASSERT_TRUE(waitFor([&] { return gui("playbackDisabled"); }, SEQUENCE_MS));
    EXPECT_EQ(QFileInfo(Config::getInstance()->application.radarConfigPath), QFileInfo(m_liveConfigPath));
    EXPECT_TRUE(in(TALVEX_SLOT, "disconnected") && in(BRENVO_SLOT, "disconnected"));
    EXPECT_TRUE(m_playbackMgr0->getChart().isActive(QStringLiteral("idle")));
    EXPECT_TRUE(m_playbackMgr2->getChart().isActive(QStringLiteral("idle")));
    EXPECT_TRUE(shownTracks(view(TALVEX_SLOT)).empty());
    EXPECT_EQ(dialogs.count(), 0);
    EXPECT_EQ(settingsDialogs.count(), 0);
}

} // namespace
