// Each family's slot runs its whole sequence through the GUI manager's radar views against the real radar
// managers and fake radars: connect, start with the streams, stop, disconnect.

#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "common/ProbeController.h"
#include "config/Config.h"
#include "controllers/GuiMgr.h"
#include "controllers/RadarMgr.h"
#include "controllers/RadarOrvMgr.h"
#include "events/GuiConnectReq.h"
#include "events/GuiDisconnectReq.h"
#include "events/GuiStartReq.h"
#include "events/GuiStopReq.h"
#include "events/RadarMgrInitReq.h"

#include "FakeOrvelRadar.h"
#include "fake_radar.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

using namespace kelda;
using namespace kelda::test;

namespace {

constexpr int TALVEX_SLOT = 0;
constexpr int BRENVO_SLOT = 2;

QString slotAddress(int slot) {
    return QStringLiteral("127.0.0.%1").arg(2 + slot);
}

// Role keys made at run time: the console holds the public one, the fake radar the private one.
const fakeorvel::RsaKeyPair& roleKeys() {
    static const fakeorvel::RsaKeyPair keys = fakeorvel::generateRsaKeyPair(2048);
    return keys;
}

class RadarViewLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir root(m_root.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("work")) && root.mkpath(QStringLiteral(".cred-store")));
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root.filePath(QStringLiteral("work"))));
        const QString password =
            QStringLiteral("pw") + QString::number(QRandomGenerator::global()->generate64(), 36);
        QFile secrets(root.filePath(QStringLiteral(".cred-store/radar-passwords.json")));
        ASSERT_TRUE(secrets.open(QIODevice::WriteOnly));
        secrets.write(QStringLiteral("{\"privilegedCommand\": \"%1\", \"outputCommand\": \"%1o\", "
                                     "\"sysParamNewFirmware\": \"%1n\", \"sysParamOldFirmware\": \"%1d\"}")
                          .arg(password)
                          .toUtf8());
        secrets.close();
        for (const char* role : {"super_user", "corvane_only"}) {
            QFile key(root.filePath(
                QStringLiteral(".cred-store/authorize-%1-v1-pub.pem").arg(QLatin1String(role))));
            ASSERT_TRUE(key.open(QIODevice::WriteOnly));
            key.write(QByteArray::fromStdString(roleKeys().publicPem));
        }

        Config& config = *Config::getInstance();
        m_savedConfig = config;
        config.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        for (int i = 0; i < config.radars.size(); ++i) {
            config.radars[i].general.ipAddress = slotAddress(i);
        }
        config.radars[BRENVO_SLOT].general.productMode = ProductModeId::BRENVO;
        config.dataRecordEnable.recordingFolder = root.filePath(QStringLiteral("recordings"));
        config.dataPortEnable.track = true;
        config.dataPortEnable.measurement = true;
        config.dataPortEnable.detection = true;
        config.dataPortEnable.status = true;
        config.dataPortEnable.kinematics = true;

        arlink_fake::fake_radar::options talvex;
        talvex.address = slotAddress(TALVEX_SLOT).toStdString();
        talvex.command_port = 29978;
        talvex.sysparam_password = password.toStdString();
        m_talvexRadar = std::make_unique<arlink_fake::fake_radar>(talvex);

        fakeorvel::Options brenvo;
        brenvo.host = slotAddress(BRENVO_SLOT).toStdString();
        brenvo.port = RadarOrvMgrModel::CONTROL_PORT;
        m_brenvoRadar = std::make_unique<fakeorvel::FakeOrvelRadar>(brenvo);
        m_brenvoRadar->setRoleKey("SUPER_USER", roleKeys().privatePem);
        m_brenvoRadar->setRoleKey("CORVANE_ONLY", roleKeys().privatePem);
        std::string error;
        ASSERT_TRUE(m_brenvoRadar->start(&error)) << error;

        m_grp.start();
        m_gui.start();
        RadarMgrModel::Periods periods;
        periods.connect = 2500;
        periods.disconnect = 1500;
        periods.reconnect = 150;
        periods.keepalive = 60000;
        periods.pollRsp = 1500;
        periods.libConnect = 1000;
        m_radarMgr.getModel().setPeriods(periods);
        m_radarMgr.start();
        RadarOrvMgrModel::Periods orvPeriods;
        orvPeriods.keepalive = 600000;
        orvPeriods.insPoll = 600000;
        orvPeriods.health = 600000;
        m_orvMgr.getModel().setPeriods(orvPeriods);
        m_orvMgr.getModel().setKeyFolder(root.filePath(QStringLiteral(".cred-store")));
        m_orvMgr.start();
        for (const QString& mgr : {m_radarMgr.getName(), m_orvMgr.getName()}) {
            RadarMgrInitReq init;
            m_grp.send(init, mgr);
        }
        ASSERT_TRUE(waitFor(
            [&] { return m_grp.model(0).receivedNames().count(QStringLiteral("RadarMgrInitRsp")) == 2; }));
    }

    void TearDown() override {
        *Config::getInstance() = m_savedConfig;
        QDir::setCurrent(m_previousDir);
    }

    bool in(int slot, const char* state) {
        return m_gui.getRadarChart(slot).isActive(QString::fromLatin1(state));
    }

    template <typename T> void request(int slot) {
        T e(slot);
        EventBroker::getInstance().send(e, QStringLiteral("GuiMgr"), QStringLiteral("GuiMgr"), 0);
    }

    void runWholeSequence(int slot) {
        GuiMgrRadarModel& view = m_gui.getRadarModel(slot);
        request<GuiConnectReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "idle") && in(slot, "cmdIdle"); }, 15000));
        ASSERT_NE(view.getRadarInfo(), nullptr);
        // The Talvex and Miraxa manager does not hand out stream readers yet: only the Brenvo slot's are
        // checked.
        if (slot == BRENVO_SLOT) {
            ASSERT_TRUE(waitFor([&] { return view.m_orvStatusReader.isHeld(); }, 5000));
        }

        request<GuiStartReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "scanning") && in(slot, "started"); }, 15000));
        if (slot == BRENVO_SLOT) {
            ASSERT_TRUE(waitFor([&] {
                return view.m_orvTrackReader.isHeld() && view.m_orvMeasReader.isHeld() &&
                       view.m_orvDetReader.isHeld() && view.m_orvKinemReader.isHeld();
            }));
        }

        request<GuiStopReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "idle") && in(slot, "cmdIdle"); }, 15000));
        EXPECT_FALSE(view.m_trackReader.isHeld() || view.m_orvTrackReader.isHeld());
        EXPECT_FALSE(view.m_orvKinemReader.isHeld());

        request<GuiDisconnectReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "disconnected"); }, 15000));
        EXPECT_EQ(view.getRadarInfo(), nullptr);
    }

    QTemporaryDir m_root;
    QString m_previousDir;
    Config m_savedConfig;
    std::unique_ptr<arlink_fake::fake_radar> m_talvexRadar;
    std::unique_ptr<fakeorvel::FakeOrvelRadar> m_brenvoRadar;
    ProbeController m_grp{QStringLiteral("RadarGrp"), 1};
    GuiMgr m_gui{QStringLiteral("GuiMgr")};
    RadarMgr m_radarMgr{QStringLiteral("RadarMgr0")};
    RadarOrvMgr m_orvMgr{QStringLiteral("RadarOrvMgr2")};
};

TEST_F(RadarViewLiveTest, ATalvexSlotConnectsScansStopsAndDisconnects) {
    runWholeSequence(TALVEX_SLOT);
}

TEST_F(RadarViewLiveTest, ABrenvoSlotConnectsScansStopsAndDisconnects) {
    runWholeSequence(BRENVO_SLOT);
}

} // namespace
