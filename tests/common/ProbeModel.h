#pragma once

#include "common/EventQueue.h"
#include "common/Timer.h"
#include "controllers/Controller.h"

#include <QScxmlCppDataModel>
#include <QScxmlEvent>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace kelda::test {

// Data model of the probe chart: keeps a copy of every event its chart takes, with the state that
// took it and the thread it was handled on, and lets a test decide what happens while it waits.
class ProbeModel : public QScxmlCppDataModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    struct Received {
        QString state;
        QScxmlEvent event;
        QThread* thread;
        int ordinal; // position among all events taken by all probe charts of the process
    };

    explicit ProbeModel(Controller* ctrl);

    std::vector<Received> m_received;
    // Called for every event other than "Resume" and a current "ProbeTimeout" while waiting.
    std::function<void(ProbeModel&, const QScxmlEvent&)> m_onWaitingEvent;
    // Called when the waiting state is left.
    std::function<void(ProbeModel&)> m_onLeaveWaiting;

    Controller* m_ctrl;
    Timer m_timer;
    EventQueue m_queue;

    QStringList receivedNames() const;

private:
    void record(const char* state);
    void waitingEvent();
    void leaveWaiting();
    bool timerIsCurrent() const;
};

} // namespace kelda::test
