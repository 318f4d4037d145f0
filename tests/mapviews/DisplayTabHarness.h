#pragma once

#include "common/FrameworkTest.h"
#include "config/Config.h"
#include "controllers/GuiMgr.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "events/GuiMgrInitReq.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace kelda::test {

// The GUI manager in its main state, in a working folder of its own with the ../ layout and its log
// open there; "SysMgr" and "ConfigMgr" are probes. `applied()` plays the configuration manager: it
// makes each update request's copy current, as a real one would, and hands the copies back.
class DisplayTabHarness {
public:
    DisplayTabHarness() {
        EXPECT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("bin/log"));
        QDir(m_root.path()).mkpath(QStringLiteral("rec"));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_root.filePath(QStringLiteral("bin")));
        Log::getInstance().setLevel(DEBUG);
        Log::getInstance().setMask(0xFFFFFFFFu);
        Log::getInstance().openFile();

        Config* config = Config::getInstance();
        config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        config->dataRecordEnable.recordingFolder = m_root.filePath(QStringLiteral("rec"));
        model().setTilesDirectory(m_root.filePath(QStringLiteral("bin/tiles")));
    }
    ~DisplayTabHarness() {
        Log::getInstance().closeFile();
        QDir::setCurrent(m_oldCwd);
    }
    DisplayTabHarness(const DisplayTabHarness&) = delete;
    DisplayTabHarness& operator=(const DisplayTabHarness&) = delete;

    GuiMgrModel& model() { return m_gui.getModel(); }

    void start() {
        m_sys.start();
        m_config.start();
        m_gui.start();
        GuiMgrInitReq init;
        m_sys.send(init, QStringLiteral("GuiMgr"), 0);
        ASSERT_TRUE(waitFor([&] { return m_gui.getChart().isActive(QStringLiteral("displayTabRoot")); }));
        handled();
    }

    void raise(const char* name) {
        m_gui.raise(QString::fromLatin1(name));
        handled();
    }

    // The configuration copies sent since the last call, each made current and answered in turn, as
    // long as answers bring more.
    std::vector<std::shared_ptr<Config>> applied() {
        handled();
        std::vector<std::shared_ptr<Config>> out;
        auto& received = m_config.model(0).m_received;
        while (m_seen < received.size()) {
            for (; m_seen < received.size(); ++m_seen) {
                if (received[m_seen].event.name() != QLatin1String("ConfigMgrUpdateReq")) {
                    continue;
                }
                bool ok = false;
                const auto req = Event::FromVariant<ConfigMgrUpdateReq>(received[m_seen].event, &ok);
                EXPECT_TRUE(ok);
                if (ok && req.getNewConfig()) {
                    *Config::getInstance() = *req.getNewConfig();
                    out.push_back(req.getNewConfig());
                    ConfigMgrUpdateRsp response;
                    m_config.send(response, QStringLiteral("GuiMgr"), QStringLiteral("ConfigMgr"),
                                  req.getSeq());
                }
            }
            handled();
        }
        return out;
    }

    QStringList logLines() const { return logFileLines(m_root.filePath(QStringLiteral("bin/log"))); }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QString m_oldCwd;
    size_t m_seen = 0;

public:
    ProbeController m_sys{QStringLiteral("SysMgr"), 1};
    ProbeController m_config{QStringLiteral("ConfigMgr"), 1};
    GuiMgr m_gui{QStringLiteral("GuiMgr")};
};

} // namespace kelda::test
