#pragma once

#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "controllers/PlaybackMgr.h"
#include "events/PlaybackMgrDataInd.h"
#include "events/PlaybackMgrEndInd.h"
#include "events/PlaybackMgrErrorInd.h"
#include "events/PlaybackMgrInitReq.h"
#include "events/PlaybackMgrInitRsp.h"
#include "events/PlaybackMgrStartReq.h"
#include "events/PlaybackMgrStartRsp.h"
#include "events/TimerEvent.h"
#include "models/playback/PlaybackClock.h"
#include "playback/PlaybackTestSupport.h"

#include <QElapsedTimer>

#include <memory>

namespace kelda::test {

// Both clocks of a playback, moved only by the test.
class FakeClock : public PlaybackClock {
public:
    int64_t monotonicMs() const override { return m_mono; }
    int64_t wallMs() const override { return m_wall; }
    void advance(int64_t ms) {
        m_mono += ms;
        m_wall += ms;
    }
    int64_t m_mono = 5000000;
    int64_t m_wall = T0 + 86400000;
};

// Runs the event loop until `pred` holds, without the pauses of QTest's wait: a playback test takes
// thousands of round trips.
template <typename Pred> bool spin(Pred pred, int ms = WAIT_MS) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// PlaybackMgr0, initialised, on a fake clock, with the radar view of slot 0 as its client.
class ManagerRig {
public:
    ManagerRig() : m_client(QStringLiteral("RadarView0"), 1) {
        m_mgr = std::make_unique<PlaybackMgr>(QStringLiteral("PlaybackMgr0"));
        model().setClock(&m_clock);
        m_mgr->start();
        m_client.start();
        PlaybackMgrInitReq init;
        EXPECT_EQ(request<PlaybackMgrInitRsp>(init).getStatus(), STATUS_SUCCESS);
    }

    PlaybackMgrModel& model() { return m_mgr->getModel(); }
    bool isIn(const char* state) { return m_mgr->getChart().isActive(QString::fromLatin1(state)); }

    // Sends a request and returns its one answer.
    template <typename Rsp> Rsp request(Event& req) {
        m_client.send(req, QStringLiteral("PlaybackMgr0"));
        const uint32_t seq = req.getSeq();
        const QString name = QString::fromLatin1(Rsp::staticMetaTypeName()).mid(7);
        Rsp found;
        const bool got = spin([&] {
            for (const auto& r : m_client.model(0).m_received) {
                if (r.event.name() == name) {
                    Rsp rsp = Event::FromVariant<Rsp>(r.event);
                    if (rsp.getSeq() == seq) {
                        found = rsp;
                        return true;
                    }
                }
            }
            return false;
        });
        EXPECT_TRUE(got) << name.toStdString();
        return found;
    }

    PlaybackMgrStartRsp start(const QString& folder, uint32_t mask, float speed, bool paused, bool orvel) {
        PlaybackMgrStartReq req(QString(), 0, folder, mask, speed, paused, orvel);
        return request<PlaybackMgrStartRsp>(req);
    }

    // Lets everything that was sent so far be handled: an init request in initialized is answered at
    // once, after every event queued before it.
    void sync() {
        PlaybackMgrInitReq probe;
        EXPECT_EQ(request<PlaybackMgrInitRsp>(probe).getReason(), REASON_STATE);
    }

    // One tick of the playback timer after `ms` on the clock.
    void tick(int64_t ms = PlaybackMgrModel::TICK_MS) {
        m_clock.advance(ms);
        TimerEvent timeout(QStringLiteral("PlaybackTimeout"), QStringLiteral("PlaybackMgr0"),
                           model().getTickTimerId(), 0);
        EventBroker::getInstance().send(timeout);
        sync();
    }

    template <typename T> std::vector<T> received(const char* name) {
        std::vector<T> events;
        for (const auto& r : m_client.model(0).m_received) {
            if (r.event.name() == QLatin1String(name)) {
                events.push_back(Event::FromVariant<T>(r.event));
            }
        }
        return events;
    }
    void forget() { m_client.model(0).m_received.clear(); }

    FakeClock m_clock;
    ProbeController m_client;
    std::unique_ptr<PlaybackMgr> m_mgr;
};

} // namespace kelda::test
