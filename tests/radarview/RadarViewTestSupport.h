#pragma once

#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "common/ProbeController.h"
#include "config/Config.h"
#include "controllers/Controller.h"
#include "events/GuiConnectError.h"
#include "events/GuiConnectReq.h"
#include "events/GuiGpsDataInd.h"
#include "events/GuiImuDataInd.h"
#include "events/GuiRadarConnRecoveredInd.h"
#include "events/GuiRadarConnectedInd.h"
#include "events/GuiRadarDisconnectedInd.h"
#include "events/GuiScanError.h"
#include "events/GuiScanStartedInd.h"
#include "events/GuiScanStoppedInd.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectRsp.h"
#include "events/RadarMgrDetDisableRsp.h"
#include "events/RadarMgrKinemDisableRsp.h"
#include "events/RadarMgrMeasDisableRsp.h"
#include "events/RadarMgrStatusRecDisableRsp.h"
#include "events/RadarMgrTrackDisableRsp.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarview/GuiMgrRadarModel.h"

#include "GuiMgrRadarStateMachine.h"

#include <QSignalSpy>
#include <QStringList>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

// The views' indications about a slot reach the GUI manager's chart through its own event queue: wait
// until as many as expected have arrived (or a while), then compare.
#define EXPECT_GUI(slot, ...)                                                                                \
    do {                                                                                                     \
        const QStringList expectedGui = (__VA_ARGS__);                                                       \
        waitFor([&] { return guiEvents(slot).size() >= expectedGui.size(); });                               \
        settle(10);                                                                                          \
        EXPECT_EQ(guiEvents(slot), expectedGui);                                                             \
    } while (false)

namespace kelda::test {

// The slot of a stored event when it is one of the classes T, else -1.
template <typename... T> int guiIndication(const QVariant& v) {
    int index = -1;
    ((v.userType() == Event::metaTypeId<T>() ? (index = static_cast<const T*>(v.constData())->getIndex(), 0)
                                             : 0),
     ...);
    return index;
}

// A packet reader that holds nothing: the views keep it, hand its number back and drain it.
template <typename T> class IdleReader : public IPktReader<T> {
public:
    void read(uint32_t id, const typename IPktReader<T>::ReadCallback&) override { m_reads.push_back(id); }
    // The reader number of every read, in order.
    std::vector<uint32_t> m_reads;
};

// Stands in for the GUI manager's controller: a probe chart first (where the GUI manager's own chart
// would be, recording everything the views raise or are sent), then the four radar views.
class RadarViewsController : public Controller {
public:
    static constexpr int SLOTS = 4;

    RadarViewsController() : Controller(QStringLiteral("GuiMgr")) {
        MachineModelVec pairs;
        m_probeModel = std::make_unique<ProbeModel>(this);
        pairs.emplace_back(&m_probeChart, m_probeModel.get());
        for (int i = 0; i < SLOTS; ++i) {
            m_models[size_t(i)] = std::make_unique<GuiMgrRadarModel>(this);
            m_models[size_t(i)]->m_instanceNo = uint32_t(i);
            pairs.emplace_back(&m_charts[size_t(i)], m_models[size_t(i)].get());
        }
        setMachineModelVec(std::move(pairs));
    }

    GuiMgrRadarModel& view(int i) { return *m_models.at(size_t(i)); }
    GuiMgrRadarStateMachine& chart(int i) { return m_charts.at(size_t(i)); }
    ProbeModel& gui() { return *m_probeModel; }

private:
    std::unique_ptr<ProbeModel> m_probeModel;
    std::array<std::unique_ptr<GuiMgrRadarModel>, SLOTS> m_models;
    ProbeStateMachine m_probeChart;
    std::array<GuiMgrRadarStateMachine, SLOTS> m_charts;
};

// Four radar views with fake radar managers of both families in the broker. Slots 0 and 1 are Talvex
// and Miraxa radars, slot 2 a Brenvo radar, slot 3 a Talvex radar.
class RadarViewFixture : public ::testing::Test {
protected:
    // The views' watchdogs on a manager's answers: far above the time a test takes to answer, however
    // loaded the machine. A test that waits for one to run out, or shows that none runs, shortens the
    // slot's watchdogs for as long as no answer is due.
    static constexpr int WATCHDOG_MS = 10000;
    static constexpr int SHORT_WATCHDOG_MS = 300;

    void SetUp() override {
        Config* config = Config::getInstance();
        m_savedConfig = *config;
        config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        config->radars[0].general.productMode = ProductModeId::TALVEX;
        config->radars[1].general.productMode = ProductModeId::MIRAXA;
        config->radars[2].general.productMode = ProductModeId::BRENVO;
        config->radars[3].general.productMode = ProductModeId::TALVEX;
        config->dataPortEnable = DataPortConfig();
        config->dataRecordEnable = DataRecordConfig();
        config->dataPortEnable.status = true;
        for (int i = 0; i < RadarViewsController::SLOTS; ++i) {
            m_managers.push_back(
                std::make_unique<ProbeController>(instanceName(QStringLiteral("RadarMgr"), unsigned(i)), 1));
            m_managers.push_back(std::make_unique<ProbeController>(
                instanceName(QStringLiteral("RadarOrvMgr"), unsigned(i)), 1));
        }
        for (auto& m : m_managers) {
            m->start();
        }
        m_views = std::make_unique<RadarViewsController>();
        for (int i = 0; i < RadarViewsController::SLOTS; ++i) {
            m_views->view(i).setWaitTimes(WATCHDOG_MS, WATCHDOG_MS);
        }
        m_views->start();
        ASSERT_TRUE(waitFor([&] {
            for (int i = 0; i < RadarViewsController::SLOTS; ++i) {
                if (!m_views->chart(i).isActive(QStringLiteral("disconnected"))) {
                    return false;
                }
            }
            return true;
        }));
    }

    void TearDown() override {
        m_views.reset();
        m_managers.clear();
        *Config::getInstance() = m_savedConfig;
    }

    GuiMgrRadarModel& view(int i) { return m_views->view(i); }
    // Takes effect for the watchdogs started from now on.
    void setWatchdogs(int slot, int ms) { view(slot).setWaitTimes(ms, ms); }
    GuiMgrRadarStateMachine& chart(int i) { return m_views->chart(i); }
    bool inState(int i, const char* state) { return chart(i).isActive(QString::fromLatin1(state)); }

    ProbeController& manager(const QString& name) {
        for (auto& m : m_managers) {
            if (m->getName() == name) {
                return *m;
            }
        }
        throw std::runtime_error("no such manager");
    }
    static QString mgrName(int slot) {
        return instanceName(slot == 2 ? QStringLiteral("RadarOrvMgr") : QStringLiteral("RadarMgr"),
                            unsigned(slot));
    }

    // What a manager received, in order, by name.
    QStringList requests(const QString& mgr) { return manager(mgr).model(0).receivedNames(); }
    QStringList requests(int slot) { return requests(mgrName(slot)); }
    // The last request of that name a manager received.
    Event lastRequest(int slot, const QString& name) {
        const auto& received = manager(mgrName(slot)).model(0).m_received;
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->event.name() == name) {
                const QVariant v = it->event.data().toMap().value(QLatin1String(EVENT_DATA_KEY));
                // Every request class derives from Event alone; its name, addressing and number are what
                // the tests compare.
                return *static_cast<const Event*>(v.constData());
            }
        }
        ADD_FAILURE() << "no " << name.toStdString() << " to " << mgrName(slot).toStdString();
        return Event();
    }
    template <typename T> T lastRequestAs(int slot, const QString& name) {
        const auto& received = manager(mgrName(slot)).model(0).m_received;
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->event.name() == name) {
                return Event::FromVariant<T>(it->event);
            }
        }
        ADD_FAILURE() << "no " << name.toStdString();
        return T();
    }
    void clearRequests() {
        for (auto& m : m_managers) {
            m->model(0).m_received.clear();
        }
        m_views->gui().m_received.clear();
    }

    // The indications the views raised for the GUI manager about `slot`, in order.
    QStringList guiEvents(int slot) {
        QStringList out;
        for (const auto& r : m_views->gui().m_received) {
            const QVariant v = r.event.data().toMap().value(QLatin1String(EVENT_DATA_KEY));
            if (guiIndication<GuiRadarConnectedInd, GuiRadarDisconnectedInd, GuiRadarConnRecoveredInd,
                              GuiConnectError, GuiScanStartedInd, GuiScanStoppedInd, GuiScanError,
                              GuiImuDataInd, GuiGpsDataInd>(v) == slot) {
                out << r.event.name();
            }
        }
        return out;
    }
    // The named events without a slot that the GUI manager's chart took, in order.
    QStringList namedGuiEvents(const QStringList& names) {
        QStringList out;
        for (const auto& r : m_views->gui().m_received) {
            if (names.contains(r.event.name())) {
                out << r.event.name();
            }
        }
        return out;
    }
    template <typename T> std::vector<T> guiEventsOf(const QString& name) {
        std::vector<T> out;
        for (const auto& r : m_views->gui().m_received) {
            if (r.event.name() == name) {
                out.push_back(Event::FromVariant<T>(r.event));
            }
        }
        return out;
    }

    // Answers the last request of `name` to the slot's manager with `reply`, from that manager.
    template <typename T> void answer(int slot, const QString& requestName, T reply) {
        const Event req = lastRequest(slot, requestName);
        EventBroker::getInstance().send(reply, QStringLiteral("GuiMgr"), mgrName(slot), req.getSeq());
    }
    // An indication from the slot's manager.
    template <typename T> void indicate(int slot, T ind) {
        EventBroker::getInstance().send(ind, QStringLiteral("GuiMgr"), mgrName(slot), 0);
    }

    // The stream disables of a stop, in the order they are sent.
    static QStringList disableRequests(int slot) {
        QStringList names{"RadarMgrMeasDisableReq", "RadarMgrTrackDisableReq", "RadarMgrDetDisableReq"};
        if (slot == 2) {
            names << QStringLiteral("RadarMgrKinemDisableReq");
        }
        return names << QStringLiteral("RadarMgrStatusRecDisableReq");
    }

    // Answers the last disable request of each stream the slot's manager got, in the order of `names`,
    // with "SUCCESS" unless the stream is in `failing`.
    void answerDisables(int slot, const QStringList& names, const QStringList& failing = {}) {
        for (const QString& name : names) {
            const QString status = failing.contains(name) ? STATUS_FAIL : STATUS_SUCCESS;
            if (name == QLatin1String("RadarMgrTrackDisableReq")) {
                answer(slot, name, RadarMgrTrackDisableRsp(status));
            } else if (name == QLatin1String("RadarMgrMeasDisableReq")) {
                answer(slot, name, RadarMgrMeasDisableRsp(status));
            } else if (name == QLatin1String("RadarMgrDetDisableReq")) {
                answer(slot, name, RadarMgrDetDisableRsp(status));
            } else if (name == QLatin1String("RadarMgrKinemDisableReq")) {
                answer(slot, name, RadarMgrKinemDisableRsp(status));
            } else if (name == QLatin1String("RadarMgrStatusRecDisableReq")) {
                answer(slot, name, RadarMgrStatusRecDisableRsp(status));
            }
        }
    }
    void answerDisables(int slot) { answerDisables(slot, disableRequests(slot)); }

    // Connects `slot` through its manager and waits until both regions have settled.
    void connect(int slot) {
        sendGui(GuiConnectReq(slot));
        ASSERT_TRUE(waitFor([&] { return requests(slot).contains(QStringLiteral("RadarMgrConnectReq")); }));
        answer(slot, QStringLiteral("RadarMgrConnectReq"), RadarMgrConnectRsp(STATUS_PROGRESS));
        indicate(slot, RadarMgrConnectInd(QStringLiteral("GuiMgr"), REASON_NONE, UNSPECIFIED,
                                          std::make_shared<RadarInfo>(slot == 2)));
        ASSERT_TRUE(waitFor([&] { return inState(slot, "idle") && inState(slot, "cmdIdle"); }));
        if (Config::getInstance()->dataPortEnable.status) {
            ASSERT_TRUE(
                waitFor([&] { return requests(slot).contains(QStringLiteral("RadarMgrStatusEnableReq")); }));
        }
    }

    template <typename T> void sendGui(T e) {
        EventBroker::getInstance().send(e, QStringLiteral("GuiMgr"), QStringLiteral("GuiMgr"), 0);
    }

    Config m_savedConfig;
    std::vector<std::unique_ptr<ProbeController>> m_managers;
    std::unique_ptr<RadarViewsController> m_views;
};

} // namespace kelda::test
