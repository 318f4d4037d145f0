#include "app/MainView.h"

#include "common/Log.h"
#include "common/Utilities.h"
#include "models/lifecycle/SysMgrModel.h"

#include <QQmlApplicationEngine>
#include <QUrl>

namespace kelda {

void loadMainView(QQmlApplicationEngine& engine, const QUrl& url) {
    Log& log = Log::getInstance();
    log.print(TRACE, SYSMGR, "main() loading main.qml");
    engine.load(url);
    if (!engine.rootObjects().isEmpty()) {
        return;
    }
    // The supervisor opens the log only once the event loop runs: open it for this line.
    if (!log.isFileOpen()) {
        log.openFile();
    }
    log.print(CRIT, SYSMGR, "main() failed to load %s", url.toString().toLocal8Bit().constData());
    log.closeFile();
    exitApplication(SysMgrModel::EXIT_FAILURE_CODE);
}

} // namespace kelda
