/*
 * Plays a scripted manager: a lifecycle request is reported on stdout, decoded and answered later
 * from a timer, while other events are only reported. onEvent does the first half and passes the
 * decoded request to answer, which picks status and reason from the behaviour and may afterwards
 * ask the supervisor to shut down. The delay does not block the event loop, so the fake can still
 * receive events during it.
 */
#include "lifecycle/FakeMgrModel.h"

#include "events/SysMgrResetReq.h"

#include <QTimer>

#include <cstdio>

namespace kelda::test {

namespace {
void report(const QString& line) {
    std::printf("EVENT %s\n", line.toLocal8Bit().constData());
    std::fflush(stdout); // the process ends with _exit
}
} // namespace

FakeMgrModel::FakeMgrModel(Controller* ctrl, std::unique_ptr<LifecycleEvents> events, FakeBehaviour behaviour)
    : m_ctrl(ctrl), m_events(std::move(events)), m_behaviour(std::move(behaviour)) {}

void FakeMgrModel::onEvent() {
    const QString name = scxmlEvent().name();
    // Matching the ending serves each kind of manager, since "GuiMgrInitReq" and "RadarGrpInitReq"
    // differ only in front.
    const bool init = name.endsWith(QLatin1String("InitReq"));
    const bool reset = name.endsWith(QLatin1String("ResetReq"));
    if (!init && !reset) {
        report(QStringLiteral("%1 got %2").arg(m_ctrl->getName(), name));
        return;
    }
    // Decoded now, because scxmlEvent() holds the current event only while it is being processed;
    // the timer gets a copy.
    const Event request =
        init ? m_events->decodeInitReq(scxmlEvent()) : m_events->decodeResetReq(scxmlEvent());
    report(QStringLiteral("%1 got %2").arg(m_ctrl->getName(), name));
    if (init && m_behaviour.closeBeforeInit) {
        askForShutDown();
    }
    QTimer::singleShot(ANSWER_DELAY_MS, this, [this, request, init] { answer(request, init); });
}

void FakeMgrModel::answer(const Event& request, bool init) {
    const QString& how = init ? m_behaviour.init : m_behaviour.reset;
    // A silent fake thus prints a "got" line but no "answered" line.
    if (how == QLatin1String("silent")) {
        return;
    }
    const bool ok = how == QLatin1String("ok");
    const QString status = ok ? QString::fromLatin1(STATUS_SUCCESS) : QString::fromLatin1(STATUS_FAIL);
    // With "HARDWARE" as behaviour the answer is FAIL, HARDWARE and this manager's name.
    const QString reason = ok ? QString::fromLatin1(REASON_NONE) : how;
    const QString origin = ok ? QString::fromLatin1(UNSPECIFIED) : m_ctrl->getName();
    std::unique_ptr<StatusEvent> response =
        init ? m_events->makeInitRsp(status, reason, origin) : m_events->makeResetRsp(status, reason, origin);
    Event answered = request;
    m_ctrl->send(*response, answered);
    report(QStringLiteral("%1 answered %2 %3").arg(m_ctrl->getName(), response->getName(), status));
    if (init && ok && m_behaviour.closeAfterInit) {
        QTimer::singleShot(ANSWER_DELAY_MS, this, [this] { askForShutDown(); });
    }
}

void FakeMgrModel::askForShutDown() {
    report(QStringLiteral("%1 asks for shut-down").arg(m_ctrl->getName()));
    SysMgrResetReq request;
    m_ctrl->send(request, QStringLiteral("SysMgr"), quint32(0));
}

} // namespace kelda::test
