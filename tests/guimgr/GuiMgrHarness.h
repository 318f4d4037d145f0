#pragma once

#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "common/ProbeController.h"
#include "config/Config.h"
#include "configfile/WorkFolder.h"
#include "controllers/ConfigMgr.h"
#include "controllers/GuiMgr.h"
#include "events/ConfigMgrInitReq.h"
#include "events/GuiMgrInitReq.h"
#include "events/GuiMgrInitRsp.h"
#include "events/GuiMgrResetReq.h"
#include "events/GuiMgrResetRsp.h"
#include "models/mapmodels/ZoneMaskModel.h"
#include "models/mapmodels/ZoneMaskSource.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarinfo/RadarInfoSource.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSignalSpy>

#include <map>
#include <memory>
#include <vector>

namespace kelda::test {

// A slot's radar information as its radar view would hold it.
class FakeRadarInfoSource : public RadarInfoSource {
public:
    std::shared_ptr<RadarInfo> getRadarInfo() const override { return m_info; }
    std::shared_ptr<RadarInfo> m_info;
};

// A slot's zone-mask list as its radar view holds it, on the real list model.
class FakeZoneMaskSource : public ZoneMaskSource {
public:
    void addZoneMask(const ZoneData& zone) override { m_model.addData(zone); }
    void removeZoneMask(int32_t row) override { m_model.removeZone(row); }
    void clearZoneMasks() override { m_model.clear(); }
    bool setZoneMaskEnabled(int32_t row, bool enabled) override { return m_model.setEnabled(row, enabled); }
    void setZoneMaskType(int32_t row, uint8_t type) override { m_model.setMaskType(row, type); }
    int32_t nextZoneMaskIndex() const override { return m_model.firstFreeMaskIndex(); }
    int32_t zoneMaskCount() const override { return m_model.count(); }
    const ZoneData* zoneMaskAt(int32_t row) const override { return m_model.zoneAt(row); }
    bool zoneMaskOverlaps(int32_t skipRow, const ZoneData& candidate) const override {
        return m_model.overlapsAlertZone(skipRow, candidate);
    }
    ZoneMaskModel m_model;
};

// Every signal of the GUI manager's model, by name, with its arguments in emission order.
class SignalLog {
public:
    explicit SignalLog(QObject* model) {
        const QMetaObject* meta = model->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal) {
                m_spies.push_back(std::make_unique<QSignalSpy>(model, method));
                m_names.push_back(QString::fromLatin1(method.name()));
            }
        }
    }

    void clear() {
        for (auto& spy : m_spies) {
            spy->clear();
        }
    }

    // The emissions of one signal (all its overloads), each as its argument list.
    QList<QVariantList> of(const QString& name) const {
        QList<QVariantList> out;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            if (m_names[i] == name) {
                for (const QVariantList& args : *m_spies[i]) {
                    out << args;
                }
            }
        }
        return out;
    }
    int count(const QString& name) const { return of(name).size(); }

    // The names of the signals emitted since the last clear, sorted.
    QStringList emitted() const {
        QStringList names;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            if (!m_spies[i]->isEmpty() && !names.contains(m_names[i])) {
                names << m_names[i];
            }
        }
        names.sort();
        return names;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    std::vector<QString> m_names;
};

// The GUI manager in a private work folder with the fake supervisor and configuration manager it talks
// to, a probe chart beside its own (where the radar views will be) and a default configuration whose
// recording folder exists.
class GuiMgrHarness {
public:
    GuiMgrHarness() {
        Config config;
        config.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        QDir().mkpath(QStringLiteral("../RadarData"));
        *Config::getInstance() = config;
        // The probe pair joins the controller's own, as the radar views' pairs do.
        EventBroker::getInstance().unregisterController(&m_gui);
        m_gui.setMachineModelVec({{&m_gui.getChart(), &m_gui.getModel()}, {&m_viewsChart, &m_views}});
        for (uint32_t i = 0; i < 4; ++i) {
            m_gui.getModel().setRadarInfoSource(i, &m_sources[i]);
            m_gui.getModel().setZoneMaskSource(i, &m_zoneMasks[i]);
        }
        // A batch of radar requests that is answered never times out, however loaded the machine; a test of
        // the time-out shortens it.
        m_gui.getModel().setBatchTimeoutMs(WAIT_MS);
    }

    GuiMgrModel& model() { return m_gui.getModel(); }
    bool active(const char* state) { return m_gui.getChart().isActive(QString::fromLatin1(state)); }

    // Starts the charts and takes the GUI manager into its main state as the supervisor does.
    void start() {
        startCharts();
        init();
    }
    // Waits out the polygon layer's first drawing, a timer's period after the start, so that it does not
    // land among the signals a test looks at.
    void passFirstPolygonDraw() {
        EXPECT_TRUE(waitFor([&] { return m_signals.count(QStringLiteral("redrawPolygon")) > 0; }));
    }
    // Starts the charts only: the GUI manager stays in reset.
    void startCharts() {
        m_sys.start();
        if (m_realConfig) {
            m_realConfig->start();
            ConfigMgrInitReq init;
            m_sys.send(init, QStringLiteral("ConfigMgr"), quint32(0));
            EXPECT_TRUE(waitFor([&] { return m_sys.model(0).receivedNames().contains("ConfigMgrInitRsp"); }));
        } else {
            m_config.start();
        }
        m_gui.start();
    }

    // The real configuration manager in place of the probe: the current configuration is written to the
    // work folder's files, which it loads on its initialisation and saves on every change. Before start().
    void useRealConfigMgr() {
        EventBroker::getInstance().unregisterController(&m_config);
        QDir().mkpath(QFileInfo(Config::getInstance()->application.radarConfigPath).path());
        EXPECT_TRUE(Config::getInstance()->save(Config::sysConfigPath()));
        m_realConfig = std::make_unique<ConfigMgr>(QStringLiteral("ConfigMgr"));
    }

    StatusEvent init() { return request<GuiMgrInitReq, GuiMgrInitRsp>(); }
    StatusEvent resetReq() { return request<GuiMgrResetReq, GuiMgrResetRsp>(); }

    template <typename Req, typename Rsp> StatusEvent request() {
        const size_t before = m_sys.model(0).m_received.size();
        Req req;
        m_sys.send(req, QStringLiteral("GuiMgr"), quint32(0));
        EXPECT_TRUE(waitFor([&] { return m_sys.model(0).m_received.size() > before; }));
        handled();
        if (m_sys.model(0).m_received.size() <= before) {
            return StatusEvent();
        }
        return decoded<Rsp>(m_sys.model(0).m_received.back());
    }

    // An event from another manager (or a radar view) to the GUI manager, handled before this returns.
    void deliver(Event& e, const QString& sender = QStringLiteral("GuiMgr")) {
        e.setSender(sender);
        e.setReceiver(QStringLiteral("GuiMgr"));
        EventBroker::getInstance().send(e);
        handled();
    }
    void raise(const char* name) {
        m_gui.raise(QString::fromLatin1(name));
        handled();
    }

    // What reached the probe beside the GUI manager's chart (raised or sent to "GuiMgr"), by name.
    std::vector<const ProbeModel::Received*> raised(const char* name) const {
        std::vector<const ProbeModel::Received*> out;
        for (const auto& r : m_views.m_received) {
            if (r.event.name() == QLatin1String(name)) {
                out.push_back(&r);
            }
        }
        return out;
    }
    std::vector<const ProbeModel::Received*> sentTo(ProbeController& receiver, const char* name) const {
        std::vector<const ProbeModel::Received*> out;
        for (const auto& r : receiver.model(0).m_received) {
            if (r.event.name() == QLatin1String(name)) {
                out.push_back(&r);
            }
        }
        return out;
    }

    // The slot indices of the requests of class T raised for the radar views, in order.
    template <typename T> QList<int> slotsOf(const char* name) const {
        QList<int> out;
        for (const auto* r : raised(name)) {
            out << decoded<T>(*r).getIndex();
        }
        return out;
    }

    WorkFolder m_work; // first: the GUI manager's files and log land in its folder
    ProbeController m_sys{QStringLiteral("SysMgr"), 1};
    ProbeController m_config{QStringLiteral("ConfigMgr"), 1};
    std::unique_ptr<ConfigMgr> m_realConfig;
    std::array<FakeRadarInfoSource, 4> m_sources;
    std::array<FakeZoneMaskSource, 4> m_zoneMasks;
    GuiMgr m_gui{QStringLiteral("GuiMgr")};
    ProbeModel m_views{&m_gui};
    ProbeStateMachine m_viewsChart;
    SignalLog m_signals{&m_gui.getModel()};
};

} // namespace kelda::test
