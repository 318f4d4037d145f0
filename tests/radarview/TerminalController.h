#pragma once

#include "controllers/Controller.h"
#include "models/guimgr/GuiMgrTerminalModel.h"

#include "GuiMgrTerminalStateMachine.h"

#include <QFile>
#include <QString>

namespace kelda::test {

// The terminal's chart and model alone under "GuiMgr", where the window raises its events too.
class TerminalController : public Controller {
public:
    TerminalController() : Controller(QStringLiteral("GuiMgr")), m_model(this) {
        setMachineModelVec({{&m_chart, &m_model}});
    }
    GuiMgrTerminalModel m_model;
    GuiMgrTerminalStateMachine m_chart;
};

// A radar passwords file at `path` that holds only the privileged command password, the one the
// terminal must never show or log.
inline bool writeCommandPassword(const QString& path, const QString& password) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QStringLiteral("{\"privilegedCommand\": \"%1\"}").arg(password).toUtf8()) >= 0;
}

} // namespace kelda::test
