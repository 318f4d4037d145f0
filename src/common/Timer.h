#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>

class QScxmlEvent;

namespace kelda {

// A named single-shot or repeating timer of a data model. Its time-out reaches the owning controller
// through the broker as a TimerEvent named after the timer. Every start takes a fresh generation
// number, carried by its events, so that a chart can tell a time-out of the current start from one
// that was still queued when the timer was stopped or restarted.
class Timer : public QObject {
    Q_OBJECT

public:
    Timer(const QString& name, const QString& owner);

    void start(int ms, bool repeat, int value);
    void stop();

    int32_t getId() const { return m_id; }

    // Whether the chart's current event is a time-out of the start with generation number `id`.
    static bool isCurrent(int32_t id, const QScxmlEvent& event);

private:
    static int32_t nextGeneration();

    QTimer m_timer;
    QString m_name;
    QString m_owner;
    int32_t m_id = 0;
};

} // namespace kelda
