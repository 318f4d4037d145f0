#include "common/EventBroker.h"

#include "controllers/Controller.h"
#include "events/Event.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

namespace kelda {

namespace {

QVariant eventData(const Event& e) {
    return QVariant(QVariantMap{{QLatin1String(EVENT_DATA_KEY), e.ToVariant()}});
}

// Before the application object exists only the main thread runs (static construction), so that
// thread delivers directly.
bool offGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() != app->thread();
}

} // namespace

EventBroker& EventBroker::getInstance() {
    // Built on first use, so that controllers constructed statically in any order can register, and
    // never destroyed, so that it outlives every one of them.
    static EventBroker* instance = new EventBroker();
    return *instance;
}

EventBroker::~EventBroker() = default;

void EventBroker::registerController(Controller* ctrl) {
    const QString& name = ctrl->getName();
    if (m_controllers.contains(name)) {
        qWarning("[###ERROR] Controller %s is already registered; the second one is ignored",
                 qUtf8Printable(name));
        return;
    }
    m_controllers.insert(name, ctrl);
}

void EventBroker::unregisterController(Controller* ctrl) {
    const auto it = m_controllers.find(ctrl->getName());
    if (it != m_controllers.end() && it.value() == ctrl) {
        m_controllers.erase(it);
    }
}

void EventBroker::send(const Event& e) {
    deliver(e.getName(), e.getReceiver(), eventData(e));
}

void EventBroker::send(Event& e, const QString& receiver, const QString& sender, uint32_t seq) {
    e.setReceiver(receiver);
    e.setSender(sender);
    e.setSeq(seq);
    send(e);
}

void EventBroker::sendAll(const Event& e) {
    deliverAll(e.getName(), eventData(e));
}

void EventBroker::deliver(const QString& eventName, const QString& receiver, const QVariant& data) {
    if (offGuiThread()) {
        // The lookup waits for the GUI thread too, so the registry is only ever read there.
        handOver([this, eventName, receiver, data] { deliver(eventName, receiver, data); });
        return;
    }
    const auto it = m_controllers.constFind(receiver);
    if (it == m_controllers.constEnd()) {
        qInfo("[###ERROR] Sending event %s to %s failed", qUtf8Printable(eventName),
              qUtf8Printable(receiver));
        return;
    }
    it.value()->submitExternal(eventName, data);
}

void EventBroker::deliverAll(const QString& eventName, const QVariant& data) {
    if (offGuiThread()) {
        handOver([this, eventName, data] { deliverAll(eventName, data); });
        return;
    }
    for (const Controller* ctrl : qAsConst(m_controllers)) {
        ctrl->submitExternal(eventName, data);
    }
}

// The deliveries wait in one queue of ours, so their order is the order of the sends, and the mutex
// around it orders the sender's writes before the GUI thread's reads in a way that ThreadSanitizer sees
// (Qt's own event-queue locking is invisible to it). The posted call only wakes the GUI thread.
void EventBroker::handOver(std::function<void()> delivery) {
    {
        std::lock_guard<std::mutex> lock(m_handOverMutex);
        m_handedOver.push_back(std::move(delivery));
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { drainHandedOver(); }, Qt::QueuedConnection);
}

void EventBroker::drainHandedOver() {
    for (;;) {
        std::function<void()> delivery;
        {
            std::lock_guard<std::mutex> lock(m_handOverMutex);
            if (m_handedOver.empty()) {
                return;
            }
            delivery = std::move(m_handedOver.front());
            m_handedOver.pop_front();
        }
        delivery();
    }
}

} // namespace kelda
