#pragma once

#include "common/LogCapture.h"
#include "common/ProbeController.h"
#include "common/WaitLimits.h"
#include "events/Event.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <mutex>

namespace kelda::test {

using test_limits::WAIT_MS;

// Runs the GUI thread's event loop until `pred` holds, for at most `ms`.
template <typename Pred> bool waitFor(Pred pred, int ms = WAIT_MS) {
    return QTest::qWaitFor(pred, ms);
}

// Runs the GUI thread's event loop until every event posted to it so far has been handled, and every
// event those post in turn: a marker posted at the lowest priority is handled only once no other posted
// event waits before it. Timers and other threads are not waited for.
inline bool drainPostedEvents(int ms = WAIT_MS) {
    class Marker : public QObject {
    public:
        static QEvent::Type type() {
            static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
            return registered;
        }
        bool event(QEvent* e) override {
            if (e->type() != type()) {
                return QObject::event(e);
            }
            m_handled = true;
            return true;
        }
        bool m_handled = false;
    };
    Marker marker;
    QCoreApplication::postEvent(&marker, new QEvent(Marker::type()), std::numeric_limits<int>::min());
    const bool drained = QTest::qWaitFor([&] { return marker.m_handled; }, ms);
    QCoreApplication::removePostedEvents(&marker);
    return drained;
}

// What was raised, sent or posted on the GUI thread has been handled, and whatever its handling posted
// in turn.
inline void handled() {
    QTest::qWait(20);
    EXPECT_TRUE(drainPostedEvents());
}

// Lets queued work run for a short while, for checks that something does NOT happen.
inline void settle(int ms = 50) {
    QTest::qWait(ms);
}

// Collects what goes through Qt's message output while it lives.
class QtMessageCapture {
public:
    QtMessageCapture() {
        std::lock_guard<std::mutex> lock(mutex());
        instance() = this;
        m_previous = qInstallMessageHandler(&QtMessageCapture::handler);
    }
    ~QtMessageCapture() {
        std::lock_guard<std::mutex> lock(mutex());
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    // Messages as "<type>: <text>", type being info, warning or other.
    QStringList messages() const {
        std::lock_guard<std::mutex> lock(mutex());
        return m_messages;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
        std::lock_guard<std::mutex> lock(mutex());
        if (instance()) {
            const char* kind = type == QtInfoMsg ? "info" : type == QtWarningMsg ? "warning" : "other";
            instance()->m_messages << QString::fromLatin1(kind) + QStringLiteral(": ") + text;
        }
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static QtMessageCapture*& instance() {
        static QtMessageCapture* current = nullptr;
        return current;
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

// Decodes a recorded chart event as T.
template <typename T> T decoded(const ProbeModel::Received& r) {
    return Event::FromVariant<T>(r.event);
}

} // namespace kelda::test
