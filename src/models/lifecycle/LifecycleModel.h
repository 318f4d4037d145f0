#pragma once

#include "common/EventQueue.h"
#include "common/Timer.h"
#include "controllers/Controller.h"
#include "models/lifecycle/LifecycleEvents.h"

#include <QScxmlCppDataModel>
#include <QString>

#include <cstdint>
#include <memory>

namespace kelda {

// The data model behind the lifecycle that every initialised manager follows: reset, initWait,
// initialized, resetWait and error. It keeps the request being served, answers each request exactly
// once, runs the time-outs of the two wait states and holds back reset requests that arrive while a
// reset is under way. A manager's own model derives from it and says what initialising and resetting
// take; by default both are done at once.
class LifecycleModel : public QScxmlCppDataModel {
    Q_OBJECT
    Q_PROPERTY(QString id READ getId CONSTANT)

public:
    ~LifecycleModel() override;

    QString getId() const { return m_ctrl->getName(); }

    // How long initWait and resetWait may last. Tests lengthen or shorten them.
    void setWaitTimes(int initWaitMs, int resetWaitMs) {
        m_initWaitMs = initWaitMs;
        m_resetWaitMs = resetWaitMs;
    }

protected:
    LifecycleModel(Controller* ctrl, std::unique_ptr<LifecycleEvents> events, uint32_t category,
                   int initWaitMs, int resetWaitMs);

    // Start the manager's own work on entering initWait (resetWait); raising "InitDone" ("ResetDone"),
    // or "InitFail" for a failed initialisation, ends the wait.
    virtual void beginInit();
    virtual void beginReset();

    // Chart operations, named after the occasion on which the chart calls them.
    void logState();
    void enterInitWait();
    void exitInitWait();
    void enterResetWait();
    void exitResetWait();
    void onInitReqInReset();
    void onResetReqInReset();
    void refuseInitReq();
    void onResetReq();
    void deferResetReq();
    bool isInitTimeoutCurrent() const;
    bool isResetTimeoutCurrent() const;
    void onInitTimeout();
    void onInitFail();
    void onInitDone();
    void onResetTimeout();
    // For a manager whose reset can fail: the time-out is answered "FAIL" "TIMEOUT" and ends in error.
    void onResetTimeoutFail();
    void onResetFail();
    void onResetDone();

    void logStep(const char* step);
    void answerReset(const QString& status, const QString& reason, const QString& origin);

    Controller* m_ctrl;
    uint32_t m_category;
    EventQueue m_eventQueue;
    Timer m_initTimer;
    Timer m_resetTimer;
    Event m_initReq;
    Event m_resetReq;

private:
    void answerInit(const QString& status, const QString& reason, const QString& origin);

    std::unique_ptr<LifecycleEvents> m_events;
    int m_initWaitMs;
    int m_resetWaitMs;
};

} // namespace kelda
