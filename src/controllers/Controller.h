#pragma once

#include "common/SequenceMap.h"
#include "events/Event.h"

#include <QObject>
#include <QScxmlCppDataModel>
#include <QScxmlStateMachine>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace kelda {

// A named manager: holds its state charts with their data models and is the only way events move
// between managers. Every send ends in the event broker; raise stays inside this controller.
class Controller : public QObject {
    Q_OBJECT

public:
    using MachineModel = std::pair<QScxmlStateMachine*, QScxmlCppDataModel*>;
    using MachineModelVec = std::vector<MachineModel>;

    explicit Controller(const QString& name = UNSPECIFIED);
    ~Controller() override;

    // Takes the chart and model pairs over and registers this controller in the broker. The pairs are
    // not owned; their order is the order in which every delivery reaches the charts.
    void setMachineModelVec(MachineModelVec machineModelVec);
    void start();
    virtual void started();

    // The active leaf states of all charts, comma-separated, or an empty text when unchanged since the
    // previous call.
    QString activeStatesIfChanged();

    const QString& getName() const { return m_name; }
    SequenceMap& getSequenceMap() { return m_sequenceMap; }

    // Submits an event, by name and data, to every chart of this controller as an external event.
    void submitExternal(const QString& eventName, const QVariant& data) const;

    Q_INVOKABLE void raise(kelda::Event& e, bool internalEvent);
    Q_INVOKABLE void raise(kelda::Event& e);
    Q_INVOKABLE void raise(QString eventName);
    Q_INVOKABLE void send(kelda::Event& e);
    Q_INVOKABLE void send(QString eventName, QString receiver);
    Q_INVOKABLE void send(QString eventName);
    Q_INVOKABLE void send(kelda::Event& e, QString receiver, QString sender, quint32 sequence);
    Q_INVOKABLE void send(kelda::Event& req, QString reqReceiver, quint32 index);
    Q_INVOKABLE void send(kelda::Event& req, QString reqReceiver);
    Q_INVOKABLE void send(kelda::Event& rsp, kelda::Event& reqToRespond);
    Q_INVOKABLE void sendAll(kelda::Event& e);
    Q_INVOKABLE void sendAll(QString eventName);

private:
    QString m_name;
    QStringList m_activeStates;
    MachineModelVec m_machineModelVec;
    SequenceMap m_sequenceMap;
};

} // namespace kelda
