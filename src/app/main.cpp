#include "app/MainView.h"
#include "app/TerminationSignals.h"
#include "common/EventBroker.h"
#include "common/Log.h"
#include "controllers/ConfigMgr.h"
#include "controllers/Controller.h"
#include "controllers/DebugMgr.h"
#include "controllers/GuiMgr.h"
#include "controllers/PlatformMgr.h"
#include "controllers/PlaybackGrp.h"
#include "controllers/RadarGrp.h"
#include "controllers/SysMgr.h"
#include "events/SysMgrInitReq.h"
#include "models/guimgr/ConfigTableModel.h"
#include "models/lifecycle/SysMgrModel.h"
#include "models/maptracks/MapModelTypes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStringList>
#include <QtQml>

#include <clocale>

namespace {

// The top controllers, built in this order before main runs (each registers in the broker, its group
// managers included) and, should the process ever leave through the normal exit path, destroyed in
// the reverse order. Only this file holds them, so that tests can build managers of their own.
kelda::SysMgr s_sysMgr(QStringLiteral("SysMgr"));
kelda::GuiMgr s_guiMgr(QStringLiteral("GuiMgr"));
kelda::ConfigMgr s_configMgr(QStringLiteral("ConfigMgr"));
kelda::PlatformMgr s_platformMgr(QStringLiteral("PlatformMgr"));
kelda::RadarGrp s_radarGrp(QStringLiteral("RadarGrp"));
kelda::PlaybackGrp s_playbackGrp(QStringLiteral("PlaybackGrp"));
kelda::DebugMgr s_debugMgr(QStringLiteral("DebugMgr"));

const char* const NOT_CREATABLE = "Provided by the application, not created by views";

} // namespace

int main(int argc, char* argv[]) {
    using namespace kelda;

    QCoreApplication::setOrganizationName(QStringLiteral("Corvane Corp."));
    QGuiApplication app(argc, argv);
    // Qt takes the process locale from the environment; numbers in logs and files use the C locale.
    setlocale(LC_NUMERIC, "C");
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/CorvaneAppIcon.png")));

    Log& log = Log::getInstance();
    log.setLevel(TRACE);
    log.setMask(0xFFFFFFFFu);
    log.print(TRACE, SYSMGR, "main() started");

    // A termination signal closes recordings and files like the window's close box does; one that comes
    // before the managers are up is acted on once they are.
    TerminationSignals terminationSignals([](int) { s_guiMgr.send(QStringLiteral("AppClosed")); });

    if (!qputenv("QSG_RENDER_LOOP", QByteArrayLiteral("windows"))) {
        log.print(WARN, SYSMGR, "Could not set environment variable.");
    }

    qmlRegisterUncreatableType<Controller>("Controller", 1, 0, "Controller",
                                           QString::fromLatin1(NOT_CREATABLE));
    qmlRegisterUncreatableType<SysMgrModel>("SysMgrModel", 1, 0, "SysMgrModel",
                                            QString::fromLatin1(NOT_CREATABLE));
    qmlRegisterUncreatableType<GuiMgrModel>("GuiMgrModel", 1, 0, "GuiMgrModel",
                                            QString::fromLatin1(NOT_CREATABLE));
    registerMapModelTypes();
    ConfigTableModel::registerTypes();

    s_sysMgr.start();
    s_guiMgr.start();
    s_configMgr.start();
    s_platformMgr.start();
    s_radarGrp.start();
    s_playbackGrp.start();
    s_debugMgr.start();

    // Handled once the event loop runs, after the main view has loaded.
    SysMgrInitReq initReq;
    initReq.setReceiver(QStringLiteral("SysMgr"));
    EventBroker::getInstance().send(initReq);

    // The application folder is where the executable lies, never empty.
    GuiMgrModel& guiMgrModel = s_guiMgr.getModel();
    const QString appDir = QCoreApplication::applicationDirPath();
    guiMgrModel.setTilesDirectory(appDir + QStringLiteral("/tiles"));
    guiMgrModel.setAppDirectory(appDir);
    guiMgrModel.initLogicalDpi();

    log.print(TRACE, SYSMGR, "main() library paths = %s",
              QCoreApplication::libraryPaths().join(QLatin1Char('\n')).toLocal8Bit().constData());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.rootContext()->setContextProperty(QStringLiteral("guiMgr"), &s_guiMgr);
    engine.rootContext()->setContextProperty(QStringLiteral("guiMgrModel"), &guiMgrModel);
    for (int slot = 0; slot < GuiMgr::RADAR_VIEWS; ++slot) {
        engine.rootContext()->setContextProperty(QStringLiteral("guiMgrRadarModel%1").arg(slot),
                                                 &s_guiMgr.getRadarModel(slot));
    }
    engine.rootContext()->setContextProperty(QStringLiteral("guiMgrTerminalModel"),
                                             &s_guiMgr.getTerminalModel());

    loadMainView(engine, QUrl(QStringLiteral("qrc:/views/main.qml")));

    log.print(TRACE, SYSMGR, "main() calling app.exec()");
    return QGuiApplication::exec();
}
