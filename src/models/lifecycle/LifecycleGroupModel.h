#pragma once

#include "models/lifecycle/LifecycleModel.h"

#include <QStringList>

namespace kelda {

// The lifecycle of a group manager: it initialises and resets its managers by one fan-out each (all
// requests at once, send indexes counting from 0, so that index 0 forgets the answers still awaited
// from an earlier fan-out) and completes when every manager has answered "SUCCESS". A manager's failed
// initialisation or reset becomes the group's own, with that manager's reason and origin; a failed
// reset is answered at once and raises "ResetFail".
class LifecycleGroupModel : public LifecycleModel {
    Q_OBJECT

protected:
    LifecycleGroupModel(Controller* ctrl, std::unique_ptr<LifecycleEvents> events,
                        std::unique_ptr<LifecycleEvents> memberEvents, QStringList memberNames,
                        uint32_t category, int initWaitMs, int resetWaitMs);

    void beginInit() override;
    void beginReset() override;

    // Raises the group's own InitFail class, internally.
    virtual void raiseInitFail(const QString& reason, const QString& origin) = 0;

    // Chart operations on the managers' answers; the conditions accept only the answer awaited.
    bool matchMemberInitRsp();
    bool matchMemberResetRsp();
    void onMemberInitRsp();
    void onMemberResetRsp();

private:
    void fanOut(bool init);

    std::unique_ptr<LifecycleEvents> m_memberEvents;
    QStringList m_memberNames;
    int m_outstanding = 0;
};

} // namespace kelda
