/*
 * Carries out a group's init or reset by sending the matching request to its members and counting
 * their replies. beginInit and beginReset both go through fanOut, which sets m_outstanding;
 * onMemberInitRsp and onMemberResetRsp count it down and raise the done event at zero. A failed
 * reply ends the attempt with that member's reason and origin.
 */
#include "models/lifecycle/LifecycleGroupModel.h"

#include "common/Log.h"

namespace kelda {

LifecycleGroupModel::LifecycleGroupModel(Controller* ctrl, std::unique_ptr<LifecycleEvents> events,
                                         std::unique_ptr<LifecycleEvents> memberEvents,
                                         QStringList memberNames, uint32_t category, int initWaitMs,
                                         int resetWaitMs)
    : LifecycleModel(ctrl, std::move(events), category, initWaitMs, resetWaitMs),
      m_memberEvents(std::move(memberEvents)), m_memberNames(std::move(memberNames)) {}

void LifecycleGroupModel::beginInit() {
    fanOut(true);
}

void LifecycleGroupModel::beginReset() {
    fanOut(false);
}

void LifecycleGroupModel::fanOut(bool init) {
    // Set before the first send so that replies count down from the full number. The list needs at
    // least one name, because the done event is raised from a member's reply.
    m_outstanding = m_memberNames.size();
    for (int i = 0; i < m_memberNames.size(); ++i) {
        std::unique_ptr<Event> request =
            init ? m_memberEvents->makeInitReq() : m_memberEvents->makeResetReq();
        m_ctrl->send(*request, m_memberNames.at(i), static_cast<quint32>(i));
    }
}

// Tests the reply against the sequence map; onMemberInitRsp does not repeat the test and counts
// whatever reply it is given.
bool LifecycleGroupModel::matchMemberInitRsp() {
    return m_ctrl->getSequenceMap().matchSeq(m_memberEvents->decodeInitRsp(scxmlEvent()));
}

bool LifecycleGroupModel::matchMemberResetRsp() {
    return m_ctrl->getSequenceMap().matchSeq(m_memberEvents->decodeResetRsp(scxmlEvent()));
}

void LifecycleGroupModel::onMemberInitRsp() {
    const StatusEvent response = m_memberEvents->decodeInitRsp(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, m_category, getId(), response);
    if (response.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        // The count is left as it stands, since the next fanOut sets it anew.
        raiseInitFail(response.getReason(), response.getOrigin());
        return;
    }
    if (--m_outstanding == 0) {
        m_ctrl->raise(QStringLiteral("InitDone"));
    }
}

void LifecycleGroupModel::onMemberResetRsp() {
    const StatusEvent response = m_memberEvents->decodeResetRsp(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, m_category, getId(), response);
    if (response.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        // Answered at once: the managers still to answer cannot make the reset good any more.
        answerReset(STATUS_FAIL, response.getReason(), response.getOrigin());
        m_ctrl->raise(QStringLiteral("ResetFail"));
        return;
    }
    // With three members the successful replies take the count to 2, 1 and 0, and the third raises
    // ResetDone.
    if (--m_outstanding == 0) {
        m_ctrl->raise(QStringLiteral("ResetDone"));
    }
}

} // namespace kelda
