#pragma once

#include "common/ProbeController.h"
#include "config/Config.h"
#include "controllers/GuiMgr.h"
#include "events/GuiMgrInitReq.h"
#include "views/QmlTestSupport.h"

#include <QDir>
#include <QQmlExpression>
#include <QTemporaryDir>

#include <memory>

namespace kelda::test {

// The real main window over a real GUI manager, in a working folder of its own with the ../ layout,
// brought up as the program does: the views load first, then the supervisor initialises the GUI
// manager. "SysMgr" is a probe that records what the GUI manager sends it. Any QML message during a
// test fails it.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registerProgramTypes();
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("bin"));
        QDir(m_root.path()).mkpath(QStringLiteral("rec"));
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_root.filePath(QStringLiteral("bin")));

        Config* config = Config::getInstance();
        config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        config->dataRecordEnable.recordingFolder = m_root.filePath(QStringLiteral("rec"));
        // Offline: no online tile source in tests.
        config->display.map = QStringLiteral("None");
        configure(*config);

        m_sysMgr.start();
        m_gui.start();
        m_harness.setContextProperty("guiMgr", &m_gui);
        m_harness.setContextProperty("guiMgrModel", &m_model);
        m_harness.setContextProperty("guiMgrTerminalModel", &m_gui.getTerminalModel());
        for (int slot = 0; slot < 4; ++slot) {
            m_harness.setContextProperty(
                QByteArray("guiMgrRadarModel" + QByteArray::number(slot)).constData(),
                &m_gui.getRadarModel(slot));
        }

        m_capture = std::make_unique<QtMessageCapture>();
        m_window = qobject_cast<QQuickWindow*>(m_harness.load(QUrl(QStringLiteral("qrc:/views/main.qml"))));
        ASSERT_NE(m_window, nullptr);

        GuiMgrInitReq init;
        m_sysMgr.send(init, QStringLiteral("GuiMgr"), 0);
        // Filling the whole window from the configuration is the heaviest step of any view test: with the
        // sanitizers and a dozen windows coming up at once it has taken more than ten seconds.
        ASSERT_TRUE(
            waitFor([&] { return received().contains(QStringLiteral("GuiMgrInitRsp")); }, 4 * WAIT_MS));
    }

    void TearDown() override {
        if (m_capture) {
            const QStringList messages = qmlMessages(m_capture->messages());
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        }
        QDir::setCurrent(m_oldCwd);
    }

    // What a test needs of the configuration and the GUI manager before they start.
    virtual void configure(Config&) {}

    // A JavaScript expression evaluated in the scope of `scope`'s own file (its ids and imports).
    QVariant evalIn(QObject* scope, const char* expression) {
        QQmlExpression expr(qmlContext(scope), scope, QString::fromLatin1(expression));
        QVariant value = expr.evaluate();
        EXPECT_FALSE(expr.hasError()) << expression << ": " << expr.error().toString().toStdString();
        return value;
    }

    QStringList received() { return m_sysMgr.model(0).receivedNames(); }

    QTemporaryDir m_root;
    QString m_oldCwd;
    ProbeController m_sysMgr{QStringLiteral("SysMgr"), 1};
    GuiMgr m_gui{QStringLiteral("GuiMgr")};
    GuiMgrModel& m_model = m_gui.getModel();
    QmlHarness m_harness;
    std::unique_ptr<QtMessageCapture> m_capture;
    QQuickWindow* m_window = nullptr;
};

} // namespace kelda::test
