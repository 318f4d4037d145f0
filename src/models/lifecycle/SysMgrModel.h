#pragma once

#include "common/Timer.h"
#include "controllers/Controller.h"
#include "events/StatusEvent.h"
#include "models/lifecycle/SysMgrAuxModel.h"

#include <QScxmlCppDataModel>

#include <cstdint>

namespace kelda {

// Data model of the system supervisor: initialises the five top managers one after another, applies
// the configured log settings after the configuration step, resets them in the reverse order when the
// main window closes, and ends the process. A failed or silent step still lets every reset step run
// before the process ends with a non-zero exit code; the reason is logged at ERROR level, which no
// configured level filters out.
class SysMgrModel : public QScxmlCppDataModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL
    Q_PROPERTY(QString id READ getId CONSTANT)

public:
    // Ends the initialisation with the reason and origin of the step that failed.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(SysMgrModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    // The managers in the order of initialisation; reset runs the other way round.
    enum class Step { Config, Platform, Radar, Playback, Gui };

    // How long each step may take. Tests shorten them.
    struct StepTimeouts {
        int initMs = 5000;
        int resetMs = 5000;
        int radarResetMs = 20000; // the radar group resets eight radar managers
    };

    static constexpr int EXIT_FAILURE_CODE = 1;

    explicit SysMgrModel(Controller* ctrl);

    QString getId() const { return m_ctrl->getName(); }
    SysMgrAuxModel& getAuxModel() { return m_auxModel; }
    const QString& getTestString() const { return m_testString; }
    void setStepTimeouts(const StepTimeouts& timeouts) { m_timeouts = timeouts; }

private:
    static QString managerName(Step step);

    void logState();
    void logStep(const char* step);
    void onInitReqInReset();
    void onResetReqInReset();
    void refuseInitReq();
    void onResetReqInInitialized();

    void initStep(Step step);
    bool matchInitRsp(Step step);
    void onInitRsp(Step step);
    void applyLogSettings();
    bool isInitTimeoutCurrent() const;
    void onInitTimeout();
    void onInitFail();
    void onInitDone();
    void exitInitWait();

    void enterInitialized();
    void exitInitialized();
    bool isTestTimeoutCurrent() const;
    void onTestTimeout();
    void enterError();

    void resetStep(Step step);
    bool matchResetRsp(Step step);
    void onResetRsp(Step step);
    bool isResetTimeoutCurrent() const;
    void onResetTimeout();
    void advanceReset();
    void onResetDone();
    void closingSteps();

    Controller* m_ctrl;
    SysMgrAuxModel m_auxModel;
    Timer m_initTimeout;
    Timer m_resetTimeout;
    Timer m_testTimeout;
    Event m_initReq;
    Event m_resetReq;
    int32_t m_testCount = 0;
    QString m_testString = QStringLiteral("SysMgr main model");
    StepTimeouts m_timeouts;
    Step m_step = Step::Config;
    int m_exitCode = 0;
};

} // namespace kelda
