#pragma once

#include "common/FrameworkTest.h"
#include "common/ProbeInbox.h"
#include "common/TestLoopback.h"
#include "config/Config.h"
#include "controllers/RadarMgr.h"
#include "events/RadarMgrCmdReq.h"
#include "events/RadarMgrCmdRsp.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrDisconnectReq.h"
#include "events/RadarMgrInitReq.h"
#include "events/RadarMgrResetReq.h"
#include "models/radarinfo/RadarInfo.h"

#include "fake_radar.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace kelda::test {

inline std::string slotAddress(unsigned slot) {
    return radarHost(slot);
}

// Whether this process may listen on the radar's alternate command port 23 (a privileged port).
inline bool canListenOnPort23() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(23);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// One radar manager (slot 0 unless said otherwise) in a private working folder with provisioned dummy
// command passwords, the configuration singleton pointing the slots at the fake radars' addresses, a
// probe "RadarGrp" that initialises and resets it and a probe "GuiMgr" that plays the radar view and
// the terminal and receives the dialogs.
class RadarMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir root(m_root.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("work")) && root.mkpath(QStringLiteral(".cred-store")));
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root.filePath(QStringLiteral("work"))));
        m_password = QStringLiteral("pw") + QString::number(QRandomGenerator::global()->generate64(), 36);
        QFile secrets(root.filePath(QStringLiteral(".cred-store/radar-passwords.json")));
        ASSERT_TRUE(secrets.open(QIODevice::WriteOnly));
        secrets.write(QStringLiteral("{\"privilegedCommand\": \"%1\", \"outputCommand\": \"%1o\", "
                                     "\"sysParamNewFirmware\": \"%1n\", \"sysParamOldFirmware\": \"%1d\"}")
                          .arg(m_password)
                          .toUtf8());
        secrets.close();

        Config& config = *Config::getInstance();
        m_savedConfig = config;
        config.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        for (unsigned i = 0; i < 4; ++i) {
            config.radars[static_cast<int>(i)].general.ipAddress = QString::fromStdString(slotAddress(i));
        }
        config.dataRecordEnable.recordingFolder = root.filePath(QStringLiteral("recordings"));

        Log::getInstance().setLevel(DEBUG);
        Log::getInstance().setMask(0xFFFFFFFFu);
        Log::getInstance().openFile();
        m_grp.start();
        m_gui.start();
    }

    void TearDown() override {
        m_managers.clear();
        m_radars.clear();
        Log::getInstance().closeFile();
        *Config::getInstance() = m_savedConfig;
        QDir::setCurrent(m_previousDir);
    }

    // Short waits between attempts and a frequent keepalive; the waits for a radar's answers stay far
    // above a loopback reply on a loaded machine. A test of a time-out shortens the one it is about.
    static RadarMgrModel::Periods testPeriods() {
        RadarMgrModel::Periods p;
        p.connect = 10000;
        p.disconnect = 10000;
        p.reconnect = 150;
        p.cmd = 10000;
        p.keepalive = 300;
        p.pollRsp = 10000;
        p.simCmd = 50;
        p.libConnect = 1000;
        return p;
    }

    // New periods for the managers already running; each timer takes its new length at its next start.
    void applyPeriods() {
        for (const auto& mgr : m_managers) {
            mgr->getModel().setPeriods(m_periods);
        }
    }

    // Builds, starts and initialises the manager of the slot.
    RadarMgr& addManager(unsigned slot = 0) {
        m_managers.push_back(std::make_unique<RadarMgr>(instanceName(QStringLiteral("RadarMgr"), slot)));
        RadarMgr& mgr = *m_managers.back();
        mgr.getModel().setPeriods(m_periods);
        mgr.start();
        const int before = m_grpInbox.count(QStringLiteral("RadarMgrInitRsp"));
        RadarMgrInitReq init;
        m_grp.send(init, mgr.getName());
        EXPECT_TRUE(m_grpInbox.waitCount(QStringLiteral("RadarMgrInitRsp"), before + 1));
        return mgr;
    }

    std::unique_ptr<arlink_fake::fake_radar> makeRadar(unsigned slot = 0, uint16_t port = 29978,
                                                       int altPort = -1) {
        arlink_fake::fake_radar::options o;
        o.address = slotAddress(slot);
        o.command_port = port;
        o.alt_command_port = altPort;
        o.serial = 1234 + static_cast<int>(slot);
        o.sysparam_password = m_password.toStdString();
        // The library dials the data ports of its kinds' fixed numbers.
        for (int i = 0; i < arlink_fake::data_kind_count; ++i) {
            o.data_ports[static_cast<size_t>(i)] =
                arlink_fake::kind_default_port(static_cast<arlink_fake::data_kind>(i));
        }
        return std::make_unique<arlink_fake::fake_radar>(o);
    }

    void sendFromGui(Event& e, unsigned slot = 0) {
        e.setReceiver(instanceName(QStringLiteral("RadarMgr"), slot));
        e.setSeq(++m_guiSeq);
        m_gui.send(e);
    }

    void connect(unsigned slot = 0) {
        RadarMgrConnectReq req;
        sendFromGui(req, slot);
    }

    // A connected slot: its radar, its manager, and the radar's command lines so far.
    arlink_fake::fake_radar& connectedSlot(unsigned slot = 0) {
        m_radars.push_back(makeRadar(slot));
        addManager(slot);
        const int before = m_guiInbox.count(QStringLiteral("RadarMgrConnectInd"));
        connect(slot);
        EXPECT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrConnectInd"), before + 1));
        return *m_radars.back();
    }

    uint32_t sendCmds(const std::vector<QString>& commands, unsigned slot = 0) {
        RadarMgrCmdReq req(std::make_shared<RadarMgrCmdReq::StrVec>(commands));
        sendFromGui(req, slot);
        return req.getSeq();
    }

    // Everything logged so far, as "LEVEL: text" lines (each line is flushed as it is written).
    static QStringList logLines() { return logFileLines(QStringLiteral("log")); }

    QTemporaryDir m_root;
    QString m_previousDir;
    QString m_password;
    Config m_savedConfig;
    ProbeController m_grp{QStringLiteral("RadarGrp"), 1};
    ProbeController m_gui{QStringLiteral("GuiMgr"), 1};
    Inbox m_grpInbox{m_grp};
    Inbox m_guiInbox{m_gui};
    uint32_t m_guiSeq = 100;
    RadarMgrModel::Periods m_periods = testPeriods();
    std::vector<std::unique_ptr<RadarMgr>> m_managers;
    std::vector<std::unique_ptr<arlink_fake::fake_radar>> m_radars;
};

// A reply that the radar holds back: a line of filler a byte every 20 ms, so that the library's 500 ms
// wait for each read never runs out, for 5 s or until the radar is told to hurry, then the rest. No
// time-out of the manager's that a test means to see can lose the race against it, and no request
// that a test means to land while the reply is awaited comes too late.
inline std::string heldBackFiller() {
    return std::string(250, '.') + "\r\n";
}
inline arlink_fake::reply_script heldBack(const std::string& rest) {
    arlink_fake::reply_script script = arlink_fake::reply_script::trickle(heldBackFiller(), 20);
    script.steps.push_back({rest, 20});
    return script;
}

// The command lines of each connection the radar took, in order; each starts with the library's
// "GETSERIAL".
inline std::vector<std::vector<std::string>> attempts(const std::vector<std::string>& received) {
    std::vector<std::vector<std::string>> result;
    for (const std::string& line : received) {
        if (line == "GETSERIAL" || result.empty()) {
            result.emplace_back();
        }
        result.back().push_back(line);
    }
    return result;
}

} // namespace kelda::test
