#pragma once

#include "common/LogCapture.h"
#include "common/ProbeController.h"
#include "events/Event.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace kelda::test {

// Runs the GUI thread's event loop until `pred` holds, for at most `ms`.
template <typename Pred> bool waitFor(Pred pred, int ms = 5000) {
    return QTest::qWaitFor(pred, ms);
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
