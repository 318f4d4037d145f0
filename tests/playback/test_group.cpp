// The playback group with its four real managers: one init and one reset reach them all, and a reset
// ends a running playback without a word to its client.

#include "controllers/PlaybackGrp.h"
#include "events/PlaybackGrpInitReq.h"
#include "events/PlaybackGrpInitRsp.h"
#include "events/PlaybackGrpResetReq.h"
#include "events/PlaybackGrpResetRsp.h"
#include "playback/ManagerRig.h"

namespace {

using namespace kelda;
using namespace kelda::test;

template <typename Rsp> Rsp answer(ProbeController& from, Event& req, const QString& to) {
    from.send(req, to);
    Rsp found;
    const QString name = QString::fromLatin1(Rsp::staticMetaTypeName()).mid(7);
    EXPECT_TRUE(spin([&] {
        for (const auto& r : from.model(0).m_received) {
            if (r.event.name() == name && Event::FromVariant<Rsp>(r.event).getSeq() == req.getSeq()) {
                found = Event::FromVariant<Rsp>(r.event);
                return true;
            }
        }
        return false;
    })) << name.toStdString();
    return found;
}

TEST(PlaybackGroup, InitialisesAndResetsItsFourManagersAndAResetEndsAPlaybackSilently) {
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(writeTalvexRecording(dir.path(), {{PLAYBACK_TRACK, evenTimes(T0, 100, 10), 0, 0}}, &error));
    ProbeController supervisor(QStringLiteral("SysMgr"), 1);
    ProbeController view(QStringLiteral("RadarView1"), 1);
    auto group = std::make_unique<PlaybackGrp>(QStringLiteral("PlaybackGrp"));
    group->start();
    supervisor.start();
    view.start();
    auto managersIn = [&](const char* state) {
        return spin([&] {
            for (unsigned i = 0; i < PlaybackGrpModel::SLOTS; ++i) {
                if (!group->getModel().getManager(i).getChart().isActive(QString::fromLatin1(state))) {
                    return false;
                }
            }
            return true;
        });
    };

    PlaybackGrpInitReq init;
    const PlaybackGrpInitRsp initRsp = answer<PlaybackGrpInitRsp>(supervisor, init, "PlaybackGrp");
    EXPECT_EQ(initRsp.getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(managersIn("idle"));

    PlaybackMgrStartReq start(QString(), 0, dir.path(), 31, 1.0f, false, false);
    ASSERT_EQ(answer<PlaybackMgrStartRsp>(view, start, "PlaybackMgr1").getStatus(), STATUS_SUCCESS);
    ASSERT_TRUE(spin([&] { return group->getModel().getManager(1).getChart().isActive("playing"); }));

    PlaybackGrpInitReq again;
    EXPECT_EQ(answer<PlaybackGrpInitRsp>(supervisor, again, "PlaybackGrp").getReason(), REASON_STATE);

    PlaybackGrpResetReq reset;
    EXPECT_EQ(answer<PlaybackGrpResetRsp>(supervisor, reset, "PlaybackGrp").getStatus(), STATUS_SUCCESS);
    EXPECT_TRUE(managersIn("reset"));
    EXPECT_TRUE(spin([&] { return group->getChart().isActive("reset"); }));
    settle();
    for (const auto& r : view.model(0).m_received) {
        EXPECT_NE(r.event.name(), "PlaybackMgrStopRsp");
        EXPECT_NE(r.event.name(), "PlaybackMgrErrorInd");
    }
}

} // namespace
