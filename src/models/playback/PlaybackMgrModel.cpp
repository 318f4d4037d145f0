/*
 * Runs one playback. onStartReq() opens a reader per requested kind, registers the client with the
 * packet buffers, finds the recording's time span and sets the clock reference. While playing,
 * onTick() derives the playing time from that reference and copies the records due by then into
 * the buffers, telling their readers. A resume from pause moves the reference. The handlers take
 * their request from the current state machine event and steer the machine by raising events such
 * as Started, Play, Done and Fail. m_isOrvel selects which of two buffer sets is used.
 */
#include "models/playback/PlaybackMgrModel.h"

#include "common/Component.h"
#include "common/Log.h"
#include "events/PlaybackMgrDataInd.h"
#include "events/PlaybackMgrEndInd.h"
#include "events/PlaybackMgrErrorInd.h"
#include "events/PlaybackMgrInitReq.h"
#include "events/PlaybackMgrInitRsp.h"
#include "events/PlaybackMgrPauseReq.h"
#include "events/PlaybackMgrPauseRsp.h"
#include "events/PlaybackMgrResetReq.h"
#include "events/PlaybackMgrResetRsp.h"
#include "events/PlaybackMgrResumeReq.h"
#include "events/PlaybackMgrResumeRsp.h"
#include "events/PlaybackMgrSeekPktReq.h"
#include "events/PlaybackMgrSeekPktRsp.h"
#include "events/PlaybackMgrSetSpeedReq.h"
#include "events/PlaybackMgrSetSpeedRsp.h"
#include "events/PlaybackMgrStartReq.h"
#include "events/PlaybackMgrStartRsp.h"
#include "events/PlaybackMgrStopReq.h"
#include "events/PlaybackMgrStopRsp.h"
#include "models/playback/PlaybackBrenvo.h"
#include "models/playback/PlaybackClock.h"
#include "models/playback/PlaybackTalvex.h"

#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace kelda {

namespace {

constexpr unsigned PLAYBACKMGR_COUNT = 4;
// The writer id of every buffer: a playback is its buffers' only writer.
constexpr int32_t WRITER_ID = 0;
// Counted in playing time, not real time: at speed 2 the window passes in 2.5 real seconds.
constexpr int64_t FULL_WARN_WINDOW_MS = 5000;
constexpr auto THROTTLED_LOCK_WAIT = std::chrono::milliseconds(100);

QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// The timed lock of the standard library waits in pthread_mutex_clocklock, which ThreadSanitizer does
// not see; short retries of a plain attempt wait as long and stay checked.
template <typename Buf> bool lockWithin(Buf& buf, std::chrono::milliseconds wait) {
    // The lock is tried before the deadline is looked at, so even a zero wait makes one attempt.
    // On true the caller holds the lock and must release it.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!buf.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

QByteArray timeText(const Timestamp& ts) {
    return ts.toStringMs().toLocal8Bit();
}

} // namespace

PlaybackMgrModel::PlaybackMgrModel(Controller* ctrl)
    : LifecycleModel(ctrl,
                     std::make_unique<LifecycleEventsOf<PlaybackMgrInitReq, PlaybackMgrInitRsp,
                                                        PlaybackMgrResetReq, PlaybackMgrResetRsp, Fail>>(),
                     PLAYBACK, 50, 50),
      m_playbackIdx(static_cast<int>(instanceIndex(QStringLiteral("PlaybackMgr"), ctrl->getName()))),
      m_playbackTimer(QStringLiteral("PlaybackTimeout"), ctrl->getName()), m_clock(&PlaybackClock::system()) {
    // The cast turns a negative index into a huge number, so one comparison covers both ends.
    Q_ASSERT_X(static_cast<unsigned>(m_playbackIdx) < PLAYBACKMGR_COUNT, "PlaybackMgrModel",
               "m_playbackIdx < PLAYBACKMGR_COUNT");
}

PlaybackMgrModel::~PlaybackMgrModel() = default;

// The limits also protect two divisors made from the speed by truncation, clockFactor() in
// calcRefSysTime() and publishingPeriod() in readKind(); neither may come out as 0. NaN and
// infinity are refused.
bool PlaybackMgrModel::isValidSpeed(float speed) {
    return std::isfinite(speed) && speed >= MIN_SPEED && speed <= MAX_SPEED;
}

// The speed in whole tenths, which keeps the time arithmetic in integers: 1.5 gives 15. Finer
// steps are dropped, so 1.25 gives 12 and plays as 1.2.
int64_t PlaybackMgrModel::clockFactor() const {
    return static_cast<int64_t>(10.0f * m_speed);
}

// One record in this many is published, so the load on the client does not grow in step with the
// speed. At speed 4.5 the fraction is dropped: one status record in 40 goes out, and one in 4 of
// the other kinds.
uint32_t PlaybackMgrModel::publishingPeriod(int kind) const {
    const uint32_t whole = static_cast<uint32_t>(m_speed);
    return kind == PLAYBACK_STATUS ? 10 * whole : whole;
}

void PlaybackMgrModel::logChoiceState() {
    Log::getInstance().logState(TRACE, UI, getId(), m_ctrl);
}

// Answers a request that the present state does not accept with REASON_STATE. The response type is
// picked by the event's name, while the request is kept as a plain Event for the log and the
// reply. A name not listed returns silently, so a new request type needs a branch here or its
// sender waits in vain.
void PlaybackMgrModel::refuseInState() {
    const QString name = scxmlEvent().name();
    Event request;
    std::unique_ptr<StatusEvent> response;
    if (name == QLatin1String("PlaybackMgrStartReq")) {
        request = Event::FromVariant<PlaybackMgrStartReq>(scxmlEvent());
        response = std::make_unique<PlaybackMgrStartRsp>(STATUS_FAIL, REASON_STATE, getId());
    } else if (name == QLatin1String("PlaybackMgrStopReq")) {
        request = Event::FromVariant<PlaybackMgrStopReq>(scxmlEvent());
        response = std::make_unique<PlaybackMgrStopRsp>(STATUS_FAIL, REASON_STATE, getId());
    } else if (name == QLatin1String("PlaybackMgrPauseReq")) {
        request = Event::FromVariant<PlaybackMgrPauseReq>(scxmlEvent());
        response = std::make_unique<PlaybackMgrPauseRsp>(STATUS_FAIL, REASON_STATE, getId());
    } else if (name == QLatin1String("PlaybackMgrResumeReq")) {
        request = Event::FromVariant<PlaybackMgrResumeReq>(scxmlEvent());
        response = std::make_unique<PlaybackMgrResumeRsp>(STATUS_FAIL, REASON_STATE, getId());
    } else if (name == QLatin1String("PlaybackMgrSeekPktReq")) {
        request = Event::FromVariant<PlaybackMgrSeekPktReq>(scxmlEvent());
        response = std::make_unique<PlaybackMgrSeekPktRsp>(STATUS_FAIL, REASON_STATE, getId());
    } else if (name == QLatin1String("PlaybackMgrSetSpeedReq")) {
        request = Event::FromVariant<PlaybackMgrSetSpeedReq>(scxmlEvent());
        response = std::make_unique<PlaybackMgrSetSpeedRsp>(STATUS_FAIL, REASON_STATE, getId());
    } else {
        return;
    }
    Log::getInstance().logEvent(TRACE, PLAYBACK, getId(), request);
    m_ctrl->send(*response, request);
}

void PlaybackMgrModel::onStartReq() {
    PlaybackMgrStartReq request = Event::FromVariant<PlaybackMgrStartReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, PLAYBACK, getId(), request);
    const QString folder = request.getFolder();
    // Folder and speed are checked before any member changes, so a request refused here or for its
    // speed leaves the earlier playback's readers and settings as they were.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        Log::getInstance().print(WARN, PLAYBACK, "PlaybackMgrStartReq: folder %s does not exist",
                                 local(folder).constData());
        PlaybackMgrStartRsp response(STATUS_FAIL, REASON_FILE, getId());
        m_ctrl->send(response, request);
        return;
    }
    if (!isValidSpeed(request.getSpeed())) {
        Log::getInstance().print(WARN, PLAYBACK, "PlaybackMgrStartReq: invalid speed %f",
                                 static_cast<double>(request.getSpeed()));
        PlaybackMgrStartRsp response(STATUS_FAIL, REASON_PARAMETER, getId());
        m_ctrl->send(response, request);
        return;
    }
    // These members must be set before the two calls below: createReaders() and registerReaders()
    // choose by m_isOrvel, and the buffers register m_client.
    m_client = request.getSender();
    m_startPaused = request.getStartPaused();
    m_speed = request.getSpeed();
    m_isOrvel = request.getIsOrvel();
    createReaders(folder, request.getKindMask());
    registerReaders();
    // Both searches run over the readers just opened. If none could be opened, the start search
    // fails and the client gets REASON_FILE. Started is not raised on this path.
    if (!findPlaybackStartTime() || !findPlaybackEndTime() || m_startTime > m_endTime) {
        Log::getInstance().print(WARN, PLAYBACK, "PlaybackMgrStartReq: failed to get start, end time in %s",
                                 local(folder).constData());
        PlaybackMgrStartRsp response(STATUS_FAIL, REASON_FILE, getId());
        m_ctrl->send(response, request);
        return;
    }
    std::unique_ptr<PlaybackMgrStartRsp> response;
    // The client receives pointers to buffers that are members of this model, so the model must
    // outlive their use. The pointers of the other family are null, and the id of a kind the
    // family lacks is 0.
    if (m_isOrvel) {
        response = std::make_unique<PlaybackMgrStartRsp>(
            STATUS_SUCCESS, REASON_NONE, getId(), m_readerIds[PLAYBACK_STATUS], nullptr,
            m_readerIds[PLAYBACK_TRACK], nullptr, m_readerIds[PLAYBACK_MEAS], nullptr,
            m_readerIds[PLAYBACK_DET], nullptr, m_readerIds[PLAYBACK_RVMAP], nullptr,
            m_readerIds[PLAYBACK_KINEM], &m_orvStatusBuf, &m_orvTrackBuf, &m_orvMeasBuf, &m_orvDetBuf,
            &m_orvKinemBuf, m_startTime, m_endTime);
    } else {
        response = std::make_unique<PlaybackMgrStartRsp>(
            STATUS_SUCCESS, REASON_NONE, getId(), m_readerIds[PLAYBACK_STATUS], &m_statusBuf,
            m_readerIds[PLAYBACK_TRACK], &m_trackBuf, m_readerIds[PLAYBACK_MEAS], &m_measBuf,
            m_readerIds[PLAYBACK_DET], &m_detBuf, m_readerIds[PLAYBACK_RVMAP], &m_rvmapBuf, 0, nullptr,
            nullptr, nullptr, nullptr, nullptr, m_startTime, m_endTime);
    }
    m_ctrl->send(*response, request);
    m_ctrl->raise(QStringLiteral("Started"));
    // Taken after the files were opened and searched, so that this work does not count as playing
    // time: zero elapsed time maps to m_startTime.
    m_refMonoMs = m_clock->monotonicMs();
    m_refSysTime = Timestamp(m_clock->wallMs());
    m_playbackTime = m_startTime;
}

void PlaybackMgrModel::createReaders(const QString& folder, uint32_t kindMask) {
    // Old readers go first, or a kind missing from the new mask would keep playing from the
    // earlier folder.
    destroyReaders();
    for (int kind = 0; kind < PLAYBACK_KINDS; ++kind) {
        // Bit n of the mask asks for kind n: a mask of 5 asks for kinds 0 and 2.
        if (!(kindMask & (1u << kind))) {
            continue;
        }
        std::unique_ptr<Playback> reader;
        // Range-velocity maps exist only for Talvex and kinematics only for Orvel; asking for a
        // kind the family lacks leaves its slot empty without an error.
        if (m_isOrvel && kind != PLAYBACK_RVMAP) {
            reader = std::make_unique<PlaybackBrenvo>(kind, folder);
        } else if (!m_isOrvel && kind != PLAYBACK_KINEM) {
            reader = std::make_unique<PlaybackTalvex>(kind, folder);
        }
        // A kind whose first file does not open is dropped rather than failing the start. Its null
        // slot is skipped by the time searches and by seeking, and counts as ended in readKind().
        if (reader && reader->openFirstFile()) {
            m_readers[kind] = std::move(reader);
        }
    }
}

void PlaybackMgrModel::destroyReaders() {
    for (auto& reader : m_readers) {
        reader.reset();
    }
}

void PlaybackMgrModel::registerReaders() {
    auto registerIn = [this](auto& buf, int kind) {
        // The reset comes first, so the client is registered on a buffer already prepared for the
        // new playback.
        buf.reset(WRITER_ID);
        m_readerIds[kind] = buf.addReader(m_client);
    };
    // Clears the ids of an earlier playback, since the branch below fills in just one family's
    // kinds. Those are registered even without a reader, so the client gets an id for a kind that
    // then delivers nothing.
    m_readerIds.fill(0);
    if (m_isOrvel) {
        registerIn(m_orvStatusBuf, PLAYBACK_STATUS);
        registerIn(m_orvTrackBuf, PLAYBACK_TRACK);
        registerIn(m_orvMeasBuf, PLAYBACK_MEAS);
        registerIn(m_orvDetBuf, PLAYBACK_DET);
        registerIn(m_orvKinemBuf, PLAYBACK_KINEM);
    } else {
        registerIn(m_statusBuf, PLAYBACK_STATUS);
        registerIn(m_trackBuf, PLAYBACK_TRACK);
        registerIn(m_measBuf, PLAYBACK_MEAS);
        registerIn(m_detBuf, PLAYBACK_DET);
        registerIn(m_rvmapBuf, PLAYBACK_RVMAP);
    }
    // readKind() publishes by the remainder of these counters, so a new playback starts its count
    // from the first record.
    m_pktCounters.fill(0);
}

// Takes the earliest start over all open readers: status from 200 ms and tracks from 500 ms give
// 200 ms. latest() serves as the mark for "nothing found", so the result is false without readers.
// An open reader that cannot tell its start fails the whole search.
bool PlaybackMgrModel::findPlaybackStartTime() {
    m_startTime = Timestamp::latest();
    for (auto& reader : m_readers) {
        Timestamp ts;
        if (!reader) {
            continue;
        }
        if (!reader->findStartTime(ts)) {
            return false;
        }
        if (ts < m_startTime) {
            m_startTime = ts;
        }
    }
    return m_startTime != Timestamp::latest();
}

// The mirror of the start search: the latest end wins, so the playback lasts until its longest
// kind is over. Here the epoch is the mark for "nothing found".
bool PlaybackMgrModel::findPlaybackEndTime() {
    m_endTime = Timestamp();
    for (auto& reader : m_readers) {
        Timestamp ts;
        if (!reader) {
            continue;
        }
        if (!reader->findEndTime(ts)) {
            return false;
        }
        if (ts > m_endTime) {
            m_endTime = ts;
        }
    }
    return m_endTime != 0;
}

// Answers and nothing more: the timer is stopped by exitPlaying(), and the readers stay open until
// destroyReaders().
void PlaybackMgrModel::onStopReq() {
    Event request = Event::FromVariant<PlaybackMgrStopReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, PLAYBACK, getId(), request);
    PlaybackMgrStopRsp response(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(response, request);
}

void PlaybackMgrModel::onFail() {
    const Fail failure = Event::FromVariant<Fail>(scxmlEvent());
    logStep("Fail");
    // Sent to the client remembered from the start request, since a failure during a tick has no
    // request to answer.
    PlaybackMgrErrorInd indication(m_client, failure.getReason(), failure.getOrigin(),
                                   failure.getErrorText());
    m_ctrl->send(indication);
}

void PlaybackMgrModel::onDone() {
    logStep("Done");
    // Reports the end of the recording, not m_playbackTime, which may already have run past it by
    // part of a tick.
    PlaybackMgrEndInd indication(m_client, m_endTime);
    m_ctrl->send(indication);
}

void PlaybackMgrModel::chooseInitialState() {
    logChoiceState();
    // Turns the flag stored by onStartReq() into one of two events, by which the state machine
    // picks its first state.
    m_ctrl->raise(m_startPaused ? QStringLiteral("initialTransitionToPaused")
                                : QStringLiteral("initialTransitionToPlaying"));
}

void PlaybackMgrModel::enterPlaying() {
    logState();
    m_playbackTimer.start(TICK_MS, true, 0);
    if (m_isOrvel) {
        // A full throttled buffer is first reported once 5000 ms of playing time have passed since
        // this entry. Orvel alone has throttled kinds, so nothing is set for the other family.
        m_nextFullWarnMs = m_playbackTime.getTotalMs() + FULL_WARN_WINDOW_MS;
    }
}

void PlaybackMgrModel::exitPlaying() {
    m_playbackTimer.stop();
}

bool PlaybackMgrModel::isTickCurrent() const {
    return Timer::isCurrent(m_playbackTimer.getId(), scxmlEvent());
}

void PlaybackMgrModel::onTick() {
    Log::getInstance().print(DEBUG, PLAYBACK, "%s(%d): %s", local(getId()).constData(), m_playbackIdx,
                             "PlaybackTimeout");
    bool done = false;
    // Failure is tested first: `done` covers just the kinds read so far when a tick breaks off,
    // and must not be used then.
    if (!playbackTick(done)) {
        raiseFail("Error in reading packet.");
    } else if (done) {
        m_ctrl->raise(QStringLiteral("Done"));
    }
}

void PlaybackMgrModel::raiseFail(const char* message) {
    Fail failure(QString::fromLatin1(message));
    m_ctrl->raise(failure, true);
}

void PlaybackMgrModel::calcPlaybackTime() {
    // Measured from the reference each time instead of adding up ticks, so a late tick catches up
    // and no error builds up.
    const int64_t elapsed = m_clock->monotonicMs() - m_refMonoMs;
    // Multiplying before dividing keeps the tenths: at speed 1.5, 2000 ms elapsed give 2000 * 15 /
    // 10 = 3000 ms after the start. The result is not capped at the end time.
    m_playbackTime = m_startTime + elapsed * clockFactor() / 10;
    // Times are formatted only for a line that is written: this runs on every tick of four managers.
    if (!Log::getInstance().isEnabled(DEBUG, PLAYBACK)) {
        return;
    }
    Log::getInstance().print(
        DEBUG, PLAYBACK, "PlaybackMgrModel[%d] calcPlaybackTime playbackTime=%s currSysTime=%s speed=%f",
        m_playbackIdx, timeText(m_playbackTime).constData(),
        timeText(Timestamp(m_clock->wallMs())).constData(), static_cast<double>(m_speed));
}

// Works calcPlaybackTime() backwards, to find the reference from which `playbackTime` would have
// been reached at `sysTime`. Say the client resumes 3000 ms into the recording at speed 1.5, with
// a system time 50 ms ago. Then 3000 * 10 / 15 = 2000 ms count as played and the reference lies
// 2050 ms back. A tick at this moment would give 2050 * 15 / 10 = 3075 ms, so the message's delay
// is made up.
void PlaybackMgrModel::calcRefSysTime(const Timestamp& playbackTime, const Timestamp& sysTime) {
    m_playbackTime = playbackTime;
    const int64_t played = (m_playbackTime - m_startTime) * 10 / clockFactor();
    // The client's system time, placed on the monotonic clock through the present.
    const int64_t sysTimeMono = m_clock->monotonicMs() + (sysTime.getTotalMs() - m_clock->wallMs());
    m_refMonoMs = sysTimeMono - played;
    m_refSysTime = Timestamp(sysTime.getTotalMs() - played);
    Log::getInstance().print(
        DEBUG, PLAYBACK, "PlaybackMgrModel[%d] calcRefSysTime playbackTime=%s refSysTime=%s", m_playbackIdx,
        timeText(m_playbackTime).constData(), timeText(m_refSysTime).constData());
}

bool PlaybackMgrModel::playbackTick(bool& done) {
    // Done once for the whole tick, so that all kinds are read up to the same playing time.
    calcPlaybackTime();
    done = true;
    bool end = false;
    // readKind() is the argument and so runs before this body, which therefore sees the `end` of
    // the kind just read. `done` survives only if each kind has ended, and a kind without a reader
    // counts as ended. The && chains stop at the first failure, leaving later kinds unread in that
    // tick.
    auto step = [&](bool ok) {
        done = done && end;
        return ok;
    };
    if (m_isOrvel) {
        // The flag marks tracks and kinematics as throttled: readKind() then limits the wait for
        // the buffer's lock and spaces out the warnings about a full buffer.
        return step(readKind(PLAYBACK_STATUS, m_orvStatusBuf, "readOrvStatusPkt", false, end)) &&
               step(readKind(PLAYBACK_TRACK, m_orvTrackBuf, "readOrvTrackPkt", true, end)) &&
               step(readKind(PLAYBACK_MEAS, m_orvMeasBuf, "readOrvMeasPkt", false, end)) &&
               step(readKind(PLAYBACK_DET, m_orvDetBuf, "readOrvDetectionPkt", false, end)) &&
               step(readKind(PLAYBACK_KINEM, m_orvKinemBuf, "readOrvKinemPkt", true, end));
    }
    return step(readKind(PLAYBACK_STATUS, m_statusBuf, "readStatusPkt", false, end)) &&
           step(readKind(PLAYBACK_TRACK, m_trackBuf, "readTrackPkt", false, end)) &&
           step(readKind(PLAYBACK_MEAS, m_measBuf, "readMeasPkt", false, end)) &&
           step(readKind(PLAYBACK_DET, m_detBuf, "readDetectionPkt", false, end));
}

template <typename T, uint32_t N>
bool PlaybackMgrModel::readKind(int kind, PktBuf<T, N>& buf, const char* function, bool throttled,
                                bool& end) {
    // A missing reader is a success at its end, so that it neither fails the tick nor holds back
    // Done.
    Playback* reader = m_readers[kind].get();
    if (!reader) {
        end = true;
        return true;
    }
    end = false;
    const uint32_t period = publishingPeriod(kind);
    // One tick may deliver many records. The loop goes on until the buffer is full, no further
    // record is due, the reader reports its end, or a read fails.
    for (;;) {
        // Starts as true so that a throttled lock not obtained within 100 ms is treated like a
        // full buffer: the record stays in the file and is tried again on the next tick.
        bool full = true;
        if (!throttled) {
            buf.lock();
            full = buf.isFull();
            // The lock can be released before the slot is filled, because no other writer could
            // take the free slot in the meantime.
            buf.unlock();
        } else if (lockWithin(buf, THROTTLED_LOCK_WAIT)) {
            full = buf.isFull();
            buf.unlock();
        }
        // A full buffer is no error. Nothing has been taken from the reader, and `end` is still
        // false, so the playback cannot finish while records wait for room.
        if (full) {
            if (!throttled) {
                Log::getInstance().print(WARN, PLAYBACK, "%s: %s - buffer full", local(getId()).constData(),
                                         function);
            } else if (m_playbackTime.getTotalMs() >= m_nextFullWarnMs) {
                Log::getInstance().print(WARN, PLAYBACK, "%s: %s - buffer full in last 5s",
                                         local(getId()).constData(), function);
                // One deadline serves both throttled kinds, so a warning for tracks also holds
                // back the one for kinematics.
                m_nextFullWarnMs = m_playbackTime.getTotalMs() + FULL_WARN_WINDOW_MS;
            }
            return true;
        }
        uint32_t size = 0;
        // Straight into the slot: no reader sees it before it is published.
        if (!reader->readPkt(m_playbackTime, reinterpret_cast<uint8_t*>(&buf.getWritePkt()), sizeof(T), size,
                             end)) {
            Log::getInstance().print(WARN, PLAYBACK, "%s: %s - readPkt() failed", local(getId()).constData(),
                                     function);
            return false;
        }
        // Success with size 0 means that no record is due at this playing time. `end` keeps what
        // the reader set.
        if (size == 0) {
            return true;
        }
        if (Log::getInstance().isEnabled(DEBUG, PLAYBACK)) {
            Log::getInstance().print(DEBUG, PLAYBACK, "%s pktSize=%u, timestamp=%s, eof=%d", function, size,
                                     timeText(reader->getLastTimestamp()).constData(), end ? 1 : 0);
        }
        // The write position moves only on each period-th record; until then the next read
        // overwrites the same slot. At speed 4, track records 1 to 3 are overwritten and record 4
        // is published. The count carries over from tick to tick.
        if (++m_pktCounters[kind] % period == 0) {
            buf.advanceWrite(WRITER_ID,
                             [this, kind](uint32_t id, const QString& name) { sendDataInd(kind, id, name); });
        }
        // Tested after publishing, so that the last record still goes out when its turn falls on
        // it.
        if (end) {
            return true;
        }
    }
}

void PlaybackMgrModel::sendDataInd(int kind, uint32_t readerId, const QString& readerName) {
    // Addressed to the buffer reader that advanceWrite() names. The time sent is the playing time
    // of the tick, not the record's own stamp.
    PlaybackMgrDataInd indication(readerName, m_playbackTime, kind, static_cast<int32_t>(readerId));
    m_ctrl->send(indication);
}

// Needs no bookkeeping: the playing time is computed in ticks, so it stands still at the last
// tick's value once exitPlaying() has stopped the timer.
void PlaybackMgrModel::onPauseReq() {
    Event request = Event::FromVariant<PlaybackMgrPauseReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, PLAYBACK, getId(), request);
    PlaybackMgrPauseRsp response(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(response, request);
}

// Already playing, so the request succeeds without effect: its times are ignored and the reference
// stays where it is.
void PlaybackMgrModel::onResumeReqInPlaying() {
    Event request = Event::FromVariant<PlaybackMgrResumeReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, PLAYBACK, getId(), request);
    PlaybackMgrResumeRsp response(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(response, request);
}

void PlaybackMgrModel::onResumeReqInPaused() {
    PlaybackMgrResumeReq request = Event::FromVariant<PlaybackMgrResumeReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, PLAYBACK, getId(), request);
    // The reference must be in place before Play is raised, since the first tick computes from it;
    // otherwise the time spent in pause would count as played. The position is the one the client
    // sends, not the one kept here.
    calcRefSysTime(request.getPlaybackTime(), request.getSysTime());
    PlaybackMgrResumeRsp response(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(response, request);
    m_ctrl->raise(QStringLiteral("Play"));
}

void PlaybackMgrModel::onSeekReq() {
    PlaybackMgrSeekPktReq request = Event::FromVariant<PlaybackMgrSeekPktReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, PLAYBACK, getId(), request);
    if (seekPkt(request.getPosition())) {
        PlaybackMgrSeekPktRsp response(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
        m_ctrl->send(response, request);
        return;
    }
    // The client hears of a failed seek twice: by this response, and by the error indication that
    // onFail() sends for the Fail raised below.
    PlaybackMgrSeekPktRsp response(STATUS_FAIL, REASON_NONE, getId());
    m_ctrl->send(response, request);
    raiseFail("Error in seeking playback packet.");
}

bool PlaybackMgrModel::seekPkt(const Timestamp& target) {
    // Equal times are refused because their difference is the divisor of the percentage below.
    if (m_startTime == Timestamp() || m_endTime == Timestamp() || m_startTime == m_endTime) {
        return false;
    }
    // A target outside the recording means its nearer end.
    const Timestamp t = target < m_startTime ? m_startTime : target > m_endTime ? m_endTime : target;
    // At speed 2 this is 200 + 1000 = 1200 ms. A target that near succeeds without touching the
    // files, and m_playbackTime keeps its value.
    const int64_t tolerance = static_cast<int64_t>(m_speed * 100.0f) + 1000;
    Log::getInstance().print(TRACE, PLAYBACK, "seekPkt playbackTime=%s, m_playbackTime=%s, tolerance=%dms",
                             timeText(t).constData(), timeText(m_playbackTime).constData(),
                             static_cast<int>(tolerance));
    if (std::llabs(t - m_playbackTime) <= tolerance) {
        return true;
    }
    m_playbackTime = t;
    // The target's place in the whole recording, given to the readers beside the time: 30 s into
    // 120 s is 25. The clamping above keeps it between 0 and 100.
    const float percent =
        static_cast<float>(t - m_startTime) * 100.0f / static_cast<float>(m_endTime - m_startTime);
    Log::getInstance().print(TRACE, PLAYBACK, "seekPkt start=%s, end=%s, seek=%s percent=%f",
                             timeText(m_startTime).constData(), timeText(m_endTime).constData(),
                             timeText(t).constData(), static_cast<double>(percent));
    for (auto& reader : m_readers) {
        // Nothing is undone on failure: m_playbackTime and the readers before this one have
        // already moved, so the kinds no longer stand at one position.
        if (reader && !reader->seekPkt(t, percent)) {
            return false;
        }
    }
    return true;
}

void PlaybackMgrModel::onSetSpeedReq() {
    PlaybackMgrSetSpeedReq request = Event::FromVariant<PlaybackMgrSetSpeedReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, PLAYBACK, getId(), request);
    // Harsher than at the start: besides the refusal, a bad speed here raises Fail. m_speed keeps
    // its old value.
    if (!isValidSpeed(request.getSpeed())) {
        Log::getInstance().print(WARN, PLAYBACK, "PlaybackMgrSetSpeedReq: invalid speed %f",
                                 static_cast<double>(request.getSpeed()));
        PlaybackMgrSetSpeedRsp response(STATUS_FAIL, REASON_PARAMETER, getId());
        m_ctrl->send(response, request);
        raiseFail("Error in setting playback speed.");
        return;
    }
    // Changes both the time scale and the publishing period. m_refMonoMs still belongs to the old
    // speed; a resume from pause takes a new reference through calcRefSysTime().
    m_speed = request.getSpeed();
    PlaybackMgrSetSpeedRsp response(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(response, request);
}

} // namespace kelda
