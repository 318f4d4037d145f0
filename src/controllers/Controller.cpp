/*
 * Connects a named controller's state charts to each other and to the event broker. A subclass
 * first hands over its charts through setMachineModelVec, and start then brings them up. From
 * there, raise and submitExternal put events straight into the controller's own charts, while the
 * send family fills in address fields and passes the event to the broker.
 */
#include "controllers/Controller.h"

#include "common/EventBroker.h"

#include <QScxmlEvent>

namespace kelda {

Controller::Controller(const QString& name) : m_name(name) {}

Controller::~Controller() {
    // Controllers live as long as the process; leaving the broker only matters to short-lived ones
    // (tests), which must not leave a dangling entry behind.
    EventBroker::getInstance().unregisterController(this);
}

void Controller::setMachineModelVec(MachineModelVec machineModelVec) {
    m_machineModelVec = std::move(machineModelVec);
    EventBroker::getInstance().registerController(this);
}

// Runs the started() hook before any chart, which lets a group start its managers first. Each
// chart needs its data model before init(), which sets up the model's initial values.
void Controller::start() {
    started();
    for (const MachineModel& pair : m_machineModelVec) {
        pair.first->setDataModel(pair.second);
        pair.first->init();
        pair.first->start();
    }
}

void Controller::started() {}

QString Controller::activeStatesIfChanged() {
    QStringList states;
    for (const MachineModel& pair : m_machineModelVec) {
        states += pair.first->activeStateNames(true);
    }
    if (states == m_activeStates) {
        return QString();
    }
    m_activeStates = states;
    return states.join(QLatin1Char(','));
}

void Controller::submitExternal(const QString& eventName, const QVariant& data) const {
    for (const MachineModel& pair : m_machineModelVec) {
        pair.first->submitEvent(eventName, data);
    }
}

void Controller::raise(Event& e, bool internalEvent) {
    if (internalEvent) {
        e.setReceiver(m_name);
        e.setSender(m_name);
    }
    // Built after the address fields are set, so the charts see them; one payload serves all
    // charts.
    const QVariant data(QVariantMap{{QLatin1String(EVENT_DATA_KEY), e.ToVariant()}});
    for (const MachineModel& pair : m_machineModelVec) {
        // Each chart needs an event of its own, since it deletes the one it is given.
        auto* scxmlEvent = new QScxmlEvent;
        scxmlEvent->setName(e.getName());
        scxmlEvent->setEventType(QScxmlEvent::InternalEvent);
        scxmlEvent->setData(data);
        pair.first->submitEvent(scxmlEvent); // the chart takes ownership
    }
}

void Controller::raise(Event& e) {
    raise(e, true);
}

void Controller::raise(QString eventName) {
    Event e(eventName);
    raise(e, true);
}

void Controller::send(Event& e) {
    e.setSender(m_name);
    EventBroker::getInstance().send(e);
}

void Controller::send(QString eventName, QString receiver) {
    Event e(eventName, receiver);
    send(e);
}

// Addresses this controller itself, but through the broker, unlike raise.
void Controller::send(QString eventName) {
    send(eventName, m_name);
}

// Keeps the sender it is given and does not put m_name in its place.
void Controller::send(Event& e, QString receiver, QString sender, quint32 sequence) {
    EventBroker::getInstance().send(e, receiver, sender, sequence);
}

void Controller::send(Event& req, QString reqReceiver, quint32 index) {
    req.setReceiver(reqReceiver);
    // Only index 0 passes true to getSeq; 1, 2 and so on pass false.
    req.setSeq(m_sequenceMap.getSeq(reqReceiver, index == 0));
    send(req);
}

void Controller::send(Event& req, QString reqReceiver) {
    send(req, reqReceiver, quint32(0));
}

void Controller::send(Event& rsp, Event& reqToRespond) {
    // Sender and sequence must be copied before the request is reset below, which clears them.
    rsp.setReceiver(reqToRespond.getSender());
    rsp.setSeq(reqToRespond.getSeq());
    // Marks the kept request as answered; the fields of its own class stay.
    reqToRespond = Event();
    send(rsp);
}

void Controller::sendAll(Event& e) {
    e.setReceiver(UNSPECIFIED);
    e.setSender(m_name);
    EventBroker::getInstance().sendAll(e);
}

void Controller::sendAll(QString eventName) {
    Event e(eventName);
    sendAll(e);
}

} // namespace kelda
