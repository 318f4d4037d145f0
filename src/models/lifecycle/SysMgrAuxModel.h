#pragma once

#include "controllers/Controller.h"

#include <QScxmlCppDataModel>

namespace kelda {

class SysMgrModel;

// Data model of the supervisor's auxiliary chart, which only shows that a controller runs two charts:
// its one state appears at the end of every state line of "SysMgr".
class SysMgrAuxModel : public QScxmlCppDataModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL
    Q_PROPERTY(QString id READ getId CONSTANT)

public:
    SysMgrAuxModel(Controller* ctrl, SysMgrModel* mainModel);

    QString getId() const { return m_ctrl->getName(); }

private:
    void enterAuxState1();

    Controller* m_ctrl;
    SysMgrModel* m_mainModel;
};

} // namespace kelda
