#pragma once

#include "common/FrameworkTest.h"
#include "common/TestLoopback.h"
#include "config/Config.h"
#include "controllers/Controller.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrInitReq.h"
#include "models/orvmgr/RadarOrvMgrModel.h"

#include "FakeOrvelRadar.h"
#include "ProbeStateMachine.h"
#include "RadarOrvMgrStateMachine.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace kelda::test {

// An Orvel manager's chart and model under their manager's name, with a probe chart beside them that
// records every event the manager receives: its own commands, their responses and its internal events.
class OrvHarness : public Controller {
public:
    explicit OrvHarness(const QString& name) : Controller(name), m_model(this), m_probeModel(this) {
        setMachineModelVec({{&m_chart, &m_model}, {&m_probeChart, &m_probeModel}});
    }
    bool in(const char* state) const { return m_chart.isActive(QString::fromLatin1(state)); }

    RadarOrvMgrModel m_model;
    ProbeModel m_probeModel;
    RadarOrvMgrStateMachine m_chart;
    ProbeStateMachine m_probeChart;
};

inline QString q(const char* s) {
    return QString::fromLatin1(s);
}

// Short waits between attempts, and no keepalive, INS poll or health tick unless a test asks for them.
// The time-outs of a radar's answers stay long enough for a loaded machine: a test of a time-out
// shortens the one it is about.
inline RadarOrvMgrModel::Periods quickPeriods() {
    RadarOrvMgrModel::Periods p;
    p.connect = 10000;
    p.disconnect = 10000;
    p.reconnect = 200;
    p.cmd = 10000;
    p.cmdSim = 20;
    p.keepalive = 600000;
    p.pollRsp = 300;
    p.setup = 20000;
    p.activate = 20000;
    p.deactivate = 20000;
    p.insPoll = 600000;
    p.health = 600000;
    return p;
}

// Role keys made at run time: the console holds the public one, the fake radar the private one.
inline const fakeorvel::RsaKeyPair& roleKeys() {
    static const fakeorvel::RsaKeyPair keys = fakeorvel::generateRsaKeyPair(2048);
    return keys;
}

// One Orvel manager for slot `slot` with a radar view and the GUI manager as probes; the slot is
// configured for the Brenvo family at its test address.
class OrvMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_view.start();
        m_gui.start();
        makeManager(0);
    }

    void makeManager(unsigned slot) {
        Config* config = Config::getInstance();
        *config = Config();
        config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        for (int i = 0; i < config->radars.size(); ++i) {
            config->radars[i].general.productMode = ProductModeId::BRENVO;
            config->radars[i].general.ipAddress = QString::fromStdString(radarHost(static_cast<unsigned>(i)));
        }
        ASSERT_TRUE(m_keyDir.isValid());
        const std::string pub = roleKeys().publicPem;
        for (const char* file : {"super_user", "corvane_only"}) {
            fakeorvel::writeTextFile(
                (m_keyDir.path() + QStringLiteral("/authorize-%1-v1-pub.pem").arg(QLatin1String(file)))
                    .toStdString(),
                pub);
        }
        m_mgr.reset();
        m_name = QStringLiteral("RadarOrvMgr%1").arg(slot);
        m_mgr = std::make_unique<OrvHarness>(m_name);
        m_mgr->m_model.setPeriods(quickPeriods());
        m_mgr->m_model.setKeyFolder(m_keyDir.path());
        m_slot = slot;
    }

    void TearDown() override {
        // Let the manager let go of its radar before the fake goes.
        m_mgr.reset();
        m_radar.reset();
    }

    void start() {
        m_mgr->start();
        ASSERT_TRUE(waitFor([&] { return m_mgr->in("reset"); }));
    }

    // A fake radar on the slot's control port.
    void startRadar() {
        fakeorvel::Options options;
        options.host = radarHost(m_slot);
        options.port = RadarOrvMgrModel::CONTROL_PORT;
        m_radar = std::make_unique<fakeorvel::FakeOrvelRadar>(options);
        m_radar->setRoleKey("SUPER_USER", roleKeys().privatePem);
        m_radar->setRoleKey("CORVANE_ONLY", roleKeys().privatePem);
        std::string error;
        ASSERT_TRUE(m_radar->start(&error)) << error;
    }

    // Started, initialised and connected; returns the connect indication.
    RadarMgrConnectInd connect() {
        start();
        RadarMgrInitReq init;
        m_view.send(init, m_name);
        RadarMgrConnectReq req;
        m_view.send(req, m_name);
        return viewEvent<RadarMgrConnectInd>("RadarMgrConnectInd");
    }
    std::vector<std::string> methods() const { return m_radar->methods(); }
    // The "params" the radar received with each request of that method.
    std::vector<std::string> paramsOf(const std::string& method) const {
        std::vector<std::string> out;
        for (const fakeorvel::Request& r : m_radar->requests()) {
            if (r.method == method) {
                out.push_back(r.params);
            }
        }
        return out;
    }

    // Sends a request from the radar view; returns its sequence number.
    template <typename Req> uint32_t request(Req req) {
        m_view.send(req, m_name);
        return req.getSeq();
    }

    // Sends a command request to the manager as one of its own, with sequence number `seq`.
    template <typename Req> void command(Req req, uint32_t seq) { m_mgr->send(req, m_name, m_name, seq); }

    // The events of the given name that reached `probe`.
    static std::vector<ProbeModel::Received> received(ProbeController& probe, const char* name) {
        std::vector<ProbeModel::Received> out;
        for (const ProbeModel::Received& r : probe.model(0).m_received) {
            if (r.event.name() == QLatin1String(name)) {
                out.push_back(r);
            }
        }
        return out;
    }
    std::vector<ProbeModel::Received> atView(const char* name) { return received(m_view, name); }
    std::vector<ProbeModel::Received> atMgr(const char* name) {
        std::vector<ProbeModel::Received> out;
        for (const ProbeModel::Received& r : m_mgr->m_probeModel.m_received) {
            if (r.event.name() == QLatin1String(name)) {
                out.push_back(r);
            }
        }
        return out;
    }

    // Waits for the n-th (1-based) event of that name at the view and decodes it.
    template <typename T> T viewEvent(const char* name, size_t n = 1, int ms = WAIT_MS) {
        EXPECT_TRUE(waitFor([&] { return atView(name).size() >= n; }, ms)) << name << " #" << n;
        const auto events = atView(name);
        return events.size() >= n ? Event::FromVariant<T>(events[n - 1].event) : T();
    }
    template <typename T> T mgrEvent(const char* name, size_t n = 1, int ms = WAIT_MS) {
        EXPECT_TRUE(waitFor([&] { return atMgr(name).size() >= n; }, ms)) << name << " #" << n;
        const auto events = atMgr(name);
        return events.size() >= n ? Event::FromVariant<T>(events[n - 1].event) : T();
    }

    QTemporaryDir m_keyDir;
    unsigned m_slot = 0;
    QString m_name;
    ProbeController m_view{QStringLiteral("RadarView0"), 1};
    ProbeController m_gui{QStringLiteral("GuiMgr"), 1};
    std::unique_ptr<fakeorvel::FakeOrvelRadar> m_radar;
    std::unique_ptr<OrvHarness> m_mgr;
};

} // namespace kelda::test
