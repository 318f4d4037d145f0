#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace kelda {

class Controller;
class Event;

// Process-wide registry from controller name to controller, and the one place where an event enters
// the state charts of its receiver. Charts live on the GUI thread: a send from any other thread is
// handed over to it, and the events of each sending thread arrive there in the order they were sent.
class EventBroker {
public:
    static EventBroker& getInstance();
    virtual ~EventBroker();

    // An existing entry is never replaced: the first controller keeps its name.
    void registerController(Controller* ctrl);
    // Removes the entry only if it is this controller's.
    void unregisterController(Controller* ctrl);

    void send(const Event& e);
    void send(Event& e, const QString& receiver, const QString& sender, uint32_t seq);
    void sendAll(const Event& e);

private:
    EventBroker() = default;

    void deliver(const QString& eventName, const QString& receiver, const QVariant& data);
    void deliverAll(const QString& eventName, const QVariant& data);
    void handOver(std::function<void()> delivery);
    void drainHandedOver();

    QMap<QString, Controller*> m_controllers;
    // Deliveries from other threads, oldest first, waiting for the GUI thread.
    std::mutex m_handOverMutex;
    std::deque<std::function<void()>> m_handedOver;
};

} // namespace kelda
