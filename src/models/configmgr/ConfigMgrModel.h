#pragma once

#include "common/Log.h"
#include "events/ConfigMgrBackupReq.h"
#include "events/ConfigMgrBackupRsp.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "models/lifecycle/LifecycleModel.h"

#include <QString>

#include <memory>

namespace kelda {

class Config;

// Data model of the configuration manager. It alone reads and writes the configuration files: at
// initialisation it loads them (or replaces unusable ones by defaults), and once initialised it applies
// the GUI manager's updates, loads radar files and writes backups. Before each change of the live
// configuration it tells the GUI manager and the eight radar managers what the configuration was.
class ConfigMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    // Ends an initialisation that cannot complete, with its reason and origin.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(ConfigMgrModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    static constexpr const char* DIALOG_TITLE = "Config Error";

    explicit ConfigMgrModel(Controller* ctrl);

protected:
    void beginInit() override;

    // Chart operations of the initialised state.
    void onUpdateReq();
    void onLoadReq();
    void onBackupReq();
    // Outside the initialised state: "FAIL", "STATE".
    template <typename Request, typename Response> void refuseRequest();

private:
    // Clears the kinematics flags outside engineering mode, writing the files only when `write`.
    void applyAppMode(bool write);
    // Copies the system file and the radar file it names before a change the operator did not ask for.
    // False, with the operator told, when a copy could not be made: the files must then stay as they are.
    bool backUpOperatorFiles();
    void sendUpdateInd(const std::shared_ptr<Config>& previous);
    void sendDialog(const QString& text);

    // The files loaded at start hold values that read as 0, until a write replaces them.
    bool m_filesHoldZeroedValues = false;
};

template <typename Request, typename Response> void ConfigMgrModel::refuseRequest() {
    Request request = Event::FromVariant<Request>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, CONFIG, getId(), request);
    Response response(STATUS_FAIL, REASON_STATE, getId());
    m_ctrl->send(response, request);
}

} // namespace kelda
