#pragma once

#include "common/Log.h"
#include "events/ConfigMgrBackupReq.h"
#include "events/ConfigMgrBackupRsp.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "models/lifecycle/LifecycleModel.h"

#include <QHash>
#include <QSet>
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
    // Clears the kinematics flags outside engineering mode; the files follow as after any automatic change.
    void applyAppMode();
    // Whether a change the operator did not ask for may replace the files: never over values read as 0,
    // and only once the system file and the radar file it names are copied byte for byte. False, with a
    // WARN line or the operator told why, when the files must stay as they are.
    bool mayWriteAutomaticChange();
    // Names the values of a loaded radar file that read as 0 in a dialog, unless the operator was told of
    // each of them in that file already: the console reloads its files on its own (leaving playback, the
    // reset), and the same file must not ask every time. Decided by the file read and what it holds;
    // the file it now serves as (a copy's target) is noted with it.
    void nameZeroedValues(const QStringList& zeroed, const QString& readFrom, const QString& inUse);
    void sendUpdateInd(const std::shared_ptr<Config>& previous);
    void sendDialog(const QString& text);

    // The files in use hold values that read as 0 (found at start or by a load), until a write
    // replaces them.
    bool m_filesHoldZeroedValues = false;
    // By file, the values read as 0 that the operator was last told of in this run.
    QHash<QString, QSet<QString>> m_namedZeroedValues;
};

template <typename Request, typename Response> void ConfigMgrModel::refuseRequest() {
    Request request = Event::FromVariant<Request>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, CONFIG, getId(), request);
    Response response(STATUS_FAIL, REASON_STATE, getId());
    m_ctrl->send(response, request);
}

} // namespace kelda
