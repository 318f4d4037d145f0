#pragma once

#include "controllers/Controller.h"
#include "models/lifecycle/LifecycleEvents.h"

#include <QScxmlCppDataModel>

#include <memory>

namespace kelda::test {

// How a fake manager answers: "ok" ("SUCCESS"), "silent" (never), or a reason, which means "FAIL"
// with that reason and the fake's name as origin.
struct FakeBehaviour {
    QString init = QStringLiteral("ok");
    QString reset = QStringLiteral("ok");
    bool closeAfterInit = false;  // then asks the supervisor to shut down, as the GUI manager does
    bool closeBeforeInit = false; // the same, while the supervisor still waits for this manager
};

// Answers the lifecycle requests of one kind of manager after a short delay, so that a supervisor
// that did not wait for each answer would show it, and reports what it gets and answers on stdout.
class FakeMgrModel : public QScxmlCppDataModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    static constexpr int ANSWER_DELAY_MS = 20;

    FakeMgrModel(Controller* ctrl, std::unique_ptr<LifecycleEvents> events, FakeBehaviour behaviour);

private:
    void onEvent();
    void answer(const Event& request, bool init);
    void askForShutDown();

    Controller* m_ctrl;
    std::unique_ptr<LifecycleEvents> m_events;
    FakeBehaviour m_behaviour;
};

} // namespace kelda::test
