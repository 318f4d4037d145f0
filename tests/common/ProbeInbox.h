/*
 * Lets a test count, await and decode by name the events that chart 0 of a probe controller has
 * recorded.
 */
#pragma once

#include "common/FrameworkTest.h"
#include "common/ProbeController.h"

namespace kelda::test {

// What one probe controller has received so far.
class Inbox {
public:
    explicit Inbox(ProbeController& probe) : m_model(probe.model(0)) {}

    int count(const QString& name) const { return m_model.receivedNames().count(name); }
    bool waitCount(const QString& name, int n, int ms = WAIT_MS) const {
        return waitFor([&] { return count(name) >= n; }, ms);
    }
    // The n-th (from 0) event of that name, decoded.
    template <typename T> T nth(const QString& name, int n) const {
        // Counts only events of this name: in A, B, A, index 1 of A is the third record.
        int seen = 0;
        for (const auto& r : m_model.m_received) {
            if (r.event.name() == name && seen++ == n) {
                return Event::FromVariant<T>(r.event);
            }
        }
        // A missing event fails the test without ending it, so the caller still gets a default T.
        ADD_FAILURE() << "no " << n << "th " << name.toStdString();
        return T();
    }
    QStringList names() const { return m_model.receivedNames(); }

private:
    ProbeModel& m_model;
};

} // namespace kelda::test
