// The playback tab's request batches to the radar views (start, stop, pause, resume, speed, seek), their
// answers and time-outs, and the position arithmetic behind the slider, the jumps and the time texts.
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiPlaybackJumpClicked.h"
#include "events/GuiPlaybackSetOffset.h"
#include "events/GuiPlaybackSliderDragged.h"
#include "events/GuiPlaybackSliderMoved.h"
#include "events/GuiRadarPlaybackEndInd.h"
#include "events/GuiRadarPlaybackPauseReq.h"
#include "events/GuiRadarPlaybackPauseRsp.h"
#include "events/GuiRadarPlaybackResumeReq.h"
#include "events/GuiRadarPlaybackResumeRsp.h"
#include "events/GuiRadarPlaybackSeekPktReq.h"
#include "events/GuiRadarPlaybackSeekPktRsp.h"
#include "events/GuiRadarPlaybackSetSpeedReq.h"
#include "events/GuiRadarPlaybackSetSpeedRsp.h"
#include "events/GuiRadarPlaybackStartReq.h"
#include "events/GuiRadarPlaybackStartRsp.h"
#include "events/GuiRadarPlaybackStopReq.h"
#include "events/GuiRadarPlaybackStopRsp.h"
#include "events/GuiRadarPlaybackTimeInd.h"
#include "events/GuiToolbarShowTimeReq.h"

#include <QHash>

#include <algorithm>

namespace kelda {

namespace {

QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// The result keeps just the GuiStatusEvents view of an answer, such as index, sequence number and
// status. Fields of one answer type, like the start and end times, are not reachable through it,
// which is why onPlaybackStartRsp decodes its event itself.
template <typename T> std::optional<GuiStatusEvents> decodeRsp(const QScxmlEvent& event) {
    bool ok = false;
    const T rsp = Event::FromVariant<T>(event, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return GuiStatusEvents(rsp);
}

using RspDecoder = std::optional<GuiStatusEvents> (*)(const QScxmlEvent&);

// One row per answer type lets a single handler serve several operations: the decoder hides the
// concrete type, and the two texts supply what differs between them.
struct OpRsp {
    RspDecoder decode;
    const char* failure; // the operator's message when a slot refuses
    const char* done;    // raised once every slot of the batch has answered
};

// The table is built on the first call and then shared. A new kind of batch needs a row here as
// well as a case and an entry in the done list of sendPlaybackBatch; without the row
// currentPlaybackRsp ignores its answers.
const QHash<QString, OpRsp>& playbackResponses() {
    static const QHash<QString, OpRsp> table = {
        {QStringLiteral("GuiRadarPlaybackStartRsp"),
         {&decodeRsp<GuiRadarPlaybackStartRsp>, "Playback failed to start.", "PlaybackInitDone"}},
        {QStringLiteral("GuiRadarPlaybackStopRsp"),
         {&decodeRsp<GuiRadarPlaybackStopRsp>, "Playback failed to stop.", "PlaybackStopDone"}},
        {QStringLiteral("GuiRadarPlaybackPauseRsp"),
         {&decodeRsp<GuiRadarPlaybackPauseRsp>, "Playback failed to pause.", "PlaybackPauseSuccess"}},
        {QStringLiteral("GuiRadarPlaybackResumeRsp"),
         {&decodeRsp<GuiRadarPlaybackResumeRsp>, "Playback failed to resume.", "PlaybackResumeSuccess"}},
        {QStringLiteral("GuiRadarPlaybackSetSpeedRsp"),
         {&decodeRsp<GuiRadarPlaybackSetSpeedRsp>, "Failed to set playback speed.",
          "PlaybackSetSpeedSuccess"}},
        {QStringLiteral("GuiRadarPlaybackSeekPktRsp"),
         {&decodeRsp<GuiRadarPlaybackSeekPktRsp>, "Failed to seek playback packet.",
          "PlaybackSeekPktSuccess"}},
    };
    return table;
}

int64_t clampOffset(int64_t offsetMs, int64_t durationMs) {
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed. With a duration of 10000, -500 becomes 0 and 12000 becomes 10000;
    // with a negative duration the result is 0.
    return std::clamp<int64_t>(offsetMs, 0, std::max<int64_t>(durationMs, 0));
}

} // namespace

// ---- Position arithmetic.

double GuiMgrModel::playbackSliderPermil(int64_t offsetMs, int64_t durationMs) {
    // An empty span has no fraction to show, and this return also keeps the divisions below from
    // dividing by zero.
    if (durationMs <= 0) {
        return 0.0;
    }
    const auto offset = static_cast<uint64_t>(clampOffset(offsetMs, durationMs));
    const auto duration = static_cast<uint64_t>(durationMs);
    // offset x 1000 would pass 64 bits for spans of hundreds of millennia, so the fraction of the span
    // is taken bit by bit: the remainder stays below the duration (below 2^63), and doubling it or
    // adding the offset's remainder stays below 2^64.
    const uint64_t whole = offset / duration;
    // After the clamp, whole is 1 only when the offset equals the duration. Then part is 0 and the
    // result is exactly 1000; in the other cases the loop produces the whole answer.
    const uint64_t part = offset % duration;
    constexpr uint32_t PERMIL = 1000;
    uint64_t permil = 0;
    uint64_t rest = 0;
    // This is long multiplication by 1000, which has ten bits, from the highest down. After each
    // round permil is the quotient and rest the remainder of (bits read so far x part) / duration.
    // For 2500 of 10000 the bits read give 1, 3, 7 and so on up to 1000; at 7 the product 17500
    // leaves permil 1 and rest 7500, and at 1000 it ends with permil 250 and rest 0.
    for (int bit = 9; bit >= 0; --bit) {
        permil <<= 1;
        rest <<= 1;
        // rest was below the duration before it was doubled, so one subtraction brings it back
        // under. The addition below needs its own test for the same reason, and permil can
        // therefore grow by both in one round.
        if (rest >= duration) {
            rest -= duration;
            ++permil;
        }
        if ((PERMIL >> bit) & 1u) {
            rest += part;
            if (rest >= duration) {
                rest -= duration;
                ++permil;
            }
        }
    }
    // The value is a whole number of permil, rounded down, although it is returned as a double:
    // one third of the span gives 333.
    return static_cast<double>(whole * PERMIL + permil);
}

uint32_t GuiMgrModel::nextPlaybackSpeed(uint32_t speed) {
    // The cycle is 1, 2, 4, 8, 16 and back to 1. Zero is caught separately because doubling it
    // would never leave 0.
    return speed > 15 || speed == 0 ? 1 : speed * 2;
}

void GuiMgrModel::showPlaybackTime() {
    // The toolbar gets the absolute time, the view the offset from the start and the slider
    // position. Code that changes m_playbackOffset calls this afterwards, or the three displays
    // drift away from it.
    GuiToolbarShowTimeReq show(m_playbackStartTime + m_playbackOffset);
    m_ctrl->raise(show, true);
    emit setPlaybackCurrentTime(Timestamp::durationString(m_playbackOffset));
    emit setPlaybackSliderPos(playbackSliderPermil(m_playbackOffset, m_playbackDuration));
}

// ---- Batches.

std::optional<GuiStatusEvents> GuiMgrModel::currentPlaybackRsp() const {
    // The decoder is picked by the event name, so an event that is not in the table gives an empty
    // result instead of a wrongly decoded answer.
    const auto it = playbackResponses().constFind(scxmlEvent().name());
    if (it == playbackResponses().constEnd()) {
        return std::nullopt;
    }
    std::optional<GuiStatusEvents> rsp = it->decode(scxmlEvent());
    // An answer whose slot is out of range counts as no answer, so callers can use the index of a
    // returned one without testing it again.
    if (rsp && (rsp->getIndex() < 0 || rsp->getIndex() >= NUM_SLOTS)) {
        return std::nullopt;
    }
    return rsp;
}

bool GuiMgrModel::isPlaybackRspCurrent() const {
    const std::optional<GuiStatusEvents> rsp = currentPlaybackRsp();
    // Each batch has its own number, so an answer that arrives after a time-out and a newer batch
    // is recognised here and cannot tick off a slot of the new one. Events that are no valid
    // answer also give false, but without the warning.
    if (rsp && rsp->getSeq() != m_playbackSeq) {
        Log::getInstance().print(WARN, UI, "%s: %s[%d] with sequence number %u dropped, %u expected",
                                 local(getId()).constData(), local(rsp->getName()).constData(),
                                 int(rsp->getIndex()), rsp->getSeq(), m_playbackSeq);
        return false;
    }
    return rsp.has_value();
}

bool GuiMgrModel::isPlaybackRspTimeoutCurrent() const {
    return Timer::isCurrent(m_playbackRspTimer.getId(), scxmlEvent());
}

bool GuiMgrModel::isPlaybackSeekDelayCurrent() const {
    return Timer::isCurrent(m_playbackSeekDelayTimer.getId(), scxmlEvent());
}

void GuiMgrModel::stopPlaybackRspTimer() {
    m_playbackRspTimer.stop();
}

void GuiMgrModel::sendPlaybackBatch(PlaybackBatch batch) {
    // The number and the empty pending set belong together: both are renewed before the first
    // request is raised, and all requests of the batch carry the same number.
    m_playbackSeq = m_ctrl->getSequenceMap().nextSeq();
    m_playbackPending.clear();

    std::vector<uint32_t> targets;
    switch (batch) {
    case PlaybackBatch::Start:
        // At this point m_playbackRadars is still empty, as it is filled from the answers to this
        // very batch, so the chosen folders decide who is asked.
        for (uint32_t i = 0; i < NUM_SLOTS; ++i) {
            if (!m_playbackRadarFolders[int(i)].isEmpty()) {
                targets.push_back(i);
            }
        }
        break;
    case PlaybackBatch::Stop:
        // Stop goes to all four slots, not just those in m_playbackRadars, so it also reaches a
        // slot whose start was refused or has not been answered yet.
        targets = {0, 1, 2, 3};
        break;
    default:
        // The remaining operations concern only slots that reported a successful start; a slot
        // without a recording is neither asked nor waited for.
        targets = m_playbackRadars;
        break;
    }

    // The position is worked out once, before the loop, so that every slot is sent to the same
    // instant of the recording.
    const Timestamp position = m_playbackStartTime + m_playbackOffset;
    for (uint32_t i : targets) {
        // The slot is entered before its request is raised, so that its answer finds it in the
        // set.
        m_playbackPending.insert(i);
        const auto slot = static_cast<int32_t>(i);
        auto raise = [&](Event& request) {
            request.setSeq(m_playbackSeq);
            m_ctrl->raise(request, true);
        };
        switch (batch) {
        case PlaybackBatch::Start: {
            GuiRadarPlaybackStartReq request(slot, m_playbackRadarFolders[slot], PLAYBACK_DATA_KINDS, 1.0f,
                                             m_playbackRadarInfoPath);
            raise(request);
            break;
        }
        case PlaybackBatch::Stop: {
            GuiRadarPlaybackStopReq request(slot);
            raise(request);
            break;
        }
        case PlaybackBatch::Pause: {
            GuiRadarPlaybackPauseReq request(slot);
            raise(request);
            break;
        }
        case PlaybackBatch::Resume: {
            // The playback position is common to all slots, but the clock is read anew for each
            // request, so the second time can differ slightly from slot to slot.
            GuiRadarPlaybackResumeReq request(slot, position, Timestamp(m_clock()));
            raise(request);
            break;
        }
        case PlaybackBatch::SetSpeed: {
            GuiRadarPlaybackSetSpeedReq request(slot, static_cast<float>(m_playbackSpeed));
            raise(request);
            break;
        }
        case PlaybackBatch::Seek: {
            GuiRadarPlaybackSeekPktReq request(slot, position);
            raise(request);
            break;
        }
        }
    }
    // Without this a batch with no targets would get no answer and the state would sit there until
    // the time-out. The list below is indexed by the numeric value of the batch, so it has to keep
    // the order of PlaybackBatch, and its names have to agree with those in playbackResponses.
    if (m_playbackPending.empty()) {
        // Nobody to wait for.
        static const char* const done[] = {"PlaybackInitDone",        "PlaybackStopDone",
                                           "PlaybackPauseSuccess",    "PlaybackResumeSuccess",
                                           "PlaybackSetSpeedSuccess", "PlaybackSeekPktSuccess"};
        m_ctrl->raise(QString::fromLatin1(done[static_cast<int>(batch)]));
    }
}

void GuiMgrModel::playbackBatchDone(const char* doneEvent) {
    // Handlers call this after ticking off a slot, and only the last answer gets through. With
    // slots 0 and 2 asked, the first answer leaves one pending and raises nothing; the second
    // empties the set and raises the event.
    if (m_playbackPending.empty()) {
        m_ctrl->raise(QString::fromLatin1(doneEvent));
    }
}

void GuiMgrModel::sendPlaybackDialog(const QString& message) {
    sendDialogToSelf(QStringLiteral("Playback Error"), message, GuiMgrDialogReq::BUTTONS_OK_ABORT);
}

void GuiMgrModel::onPlaybackRspTimeout(const char* message, const char* outcome) {
    logEventName("PlaybackRspTimeout");
    sendPlaybackDialog(QString::fromLatin1(message));
    // Slots that did not answer stay in m_playbackPending; the next sendPlaybackBatch empties it
    // before it asks anyone.
    m_ctrl->raise(QString::fromLatin1(outcome));
}

void GuiMgrModel::deferPlaybackEvent() {
    // Events that carry a value are stored under their own type so that the interval, permil or
    // offset goes with them. The rest are stored as a plain Event, so a newly deferred event with
    // data needs its own branch here.
    const QString name = scxmlEvent().name();
    bool stored = false;
    if (name == QLatin1String("GuiPlaybackJumpClicked")) {
        stored = m_playbackQueue.pushEvent<GuiPlaybackJumpClicked>(scxmlEvent());
    } else if (name == QLatin1String("GuiPlaybackSliderMoved")) {
        stored = m_playbackQueue.pushEvent<GuiPlaybackSliderMoved>(scxmlEvent());
    } else if (name == QLatin1String("GuiPlaybackSetOffset")) {
        stored = m_playbackQueue.pushEvent<GuiPlaybackSetOffset>(scxmlEvent());
    } else {
        stored = m_playbackQueue.pushEvent<Event>(scxmlEvent());
    }
    // A refused event is lost and not retried; the operator's click then has no effect beyond this
    // warning.
    if (!stored) {
        Log::getInstance().print(WARN, UI, "%s: %s dropped, %zu already deferred", local(getId()).constData(),
                                 local(name).constData(), m_playbackQueue.size());
    }
}

// ---- Starting.

void GuiMgrModel::enterPlaybackInit() {
    logState();
    // Starting from the latest possible time lets the std::min in onPlaybackStartRsp accept the
    // first real start time.
    m_playbackStartTime = Timestamp::latest();
    m_playbackEndTime = Timestamp();
    m_playbackDuration = 0;
    m_playbackOffset = 0;
    m_playbackSpeed = 1;
    m_playbackPending.clear();
    m_playbackRadars.clear();
    // The timer runs before the requests go out, so the wait is bounded from the first of them. It
    // covers the batch as a whole, not each slot.
    m_playbackRspTimer.start(m_playbackRspTimeoutMs, false, 0);
    sendPlaybackBatch(PlaybackBatch::Start);
}

void GuiMgrModel::onPlaybackStartRsp() {
    bool ok = false;
    const GuiRadarPlaybackStartRsp rsp = Event::FromVariant<GuiRadarPlaybackStartRsp>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    const auto slot = static_cast<uint32_t>(rsp.getIndex());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), rsp, rsp.getIndex());
    if (rsp.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        if (m_playbackPending.erase(slot) == 0) {
            return; // answered already
        }
        // The span is the union of all recordings. If slot 0 covers 10:00 to 10:05 and slot 2
        // covers 10:01 to 10:08, the start stays at 10:00, the end moves to 10:08 and the duration
        // becomes 480000 ms, whichever answers first.
        m_playbackStartTime = std::min(m_playbackStartTime, rsp.getStartTime());
        m_playbackEndTime = std::max(m_playbackEndTime, rsp.getEndTime());
        // A recording that ends before the earliest start has no span to play.
        m_playbackDuration = std::max<int64_t>(m_playbackEndTime - m_playbackStartTime, 0);
        Log::getInstance().print(TRACE, UI, "GuiRadarPlaybackStartRsp: startTime=%s endTime=%s duration=%s",
                                 local(m_playbackStartTime.toStringMs()).constData(),
                                 local(m_playbackEndTime.toStringMs()).constData(),
                                 local(Timestamp::durationString(m_playbackDuration)).constData());
        // The slot joins the list before the done event is raised, so that the pause, resume,
        // speed and seek batches that follow include it.
        m_playbackRadars.push_back(slot);
        playbackBatchDone("PlaybackInitDone");
        return;
    }
    QString message = QStringLiteral("Playback failed to start.");
    // For a file error the message names the last two parts of the folder path, so
    // /data/run7/radar0 is shown as run7/radar0. Other reasons keep the general text.
    if (rsp.getReason() == QLatin1String(REASON_FILE)) {
        message = QStringLiteral("Playback failed to start.  Check data .bin files in folder:\n") +
                  m_playbackRadarFolders[int(slot)].section(QLatin1Char('/'), -2);
    }
    Log::getInstance().print(WARN, UI, "%s: %s", local(getId()).constData(), local(message).constData());
    sendPlaybackDialog(message);
    // One refusal fails the whole start at once, without waiting for the slots still pending.
    m_ctrl->raise(QStringLiteral("PlaybackError"));
}

// ---- Stopping.

void GuiMgrModel::enterPlaybackStopping() {
    logState();
    // The wait has its own time-out, so a slot that does not answer the stop cannot hold this
    // state for good.
    m_playbackRspTimer.start(m_playbackRspTimeoutMs, false, 0);
    sendPlaybackBatch(PlaybackBatch::Stop);
}

void GuiMgrModel::exitPlaybackStopping() {
    // The event that asked for the stop now takes its own way from the stopped state.
    m_playbackQueue.popEvent();
    m_playbackRspTimer.stop();
}

void GuiMgrModel::onPlaybackStopRsp() {
    const std::optional<GuiStatusEvents> rsp = currentPlaybackRsp();
    if (!rsp) {
        return;
    }
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), *rsp, rsp->getIndex());
    // A refused stop is reported but still ticked off below, so stopping runs to its end.
    // onPlaybackOpRsp differs: there a refusal raises PlaybackError.
    if (rsp->getStatus() != QLatin1String(STATUS_SUCCESS)) {
        sendPlaybackDialog(QStringLiteral("Playback failed to stop."));
    }
    if (m_playbackPending.erase(static_cast<uint32_t>(rsp->getIndex())) != 0) {
        playbackBatchDone("PlaybackStopDone");
    }
}

// ---- Ready.

void GuiMgrModel::enterPlaybackReady() {
    logState();
    // exitPlaybackReady raises the matching enable, so the two must stay in step.
    m_ctrl->raise(QStringLiteral("GuiToolbarCurrTimeDisableReq"));
    emit setPlaybackSpeed(static_cast<int>(m_playbackSpeed));
    emit setPlaybackEndTime(Timestamp::durationString(m_playbackDuration));
    showPlaybackTime();
    emit enablePlaybackControls(m_playbackRadarFolders, m_playbackRadarChkBoxState, m_playbackRepeat);
    for (uint32_t slot : m_playbackRadars) {
        emit toolbarRadarStatusTextOn(static_cast<int>(slot), true);
    }
}

void GuiMgrModel::exitPlaybackReady() {
    m_ctrl->raise(QStringLiteral("GuiToolbarCurrTimeEnableReq"));
    // This undoes the status texts set on entry and also removes the alerts of the played slots,
    // so none of them outlast the recording.
    for (uint32_t slot : m_playbackRadars) {
        emit toolbarRadarStatusTextOn(static_cast<int>(slot), false);
        clearRadarAlerts(slot);
    }
}

void GuiMgrModel::raisePlaybackSetOffset(int64_t offsetMs) {
    // Slider, jump and stop all change the position through this event instead of writing
    // m_playbackOffset. That lets deferPlaybackEvent hold it back during an operation and leaves
    // the clamping to onPlaybackSetOffset.
    GuiPlaybackSetOffset event(offsetMs);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::onPlaybackSliderMoved() {
    const GuiPlaybackSliderMoved event = Event::FromVariant<GuiPlaybackSliderMoved>(scxmlEvent());
    Log::getInstance().print(TRACE, UI, "%s: %s (permil=%d)", local(getId()).constData(),
                             "GuiPlaybackSliderMoved", int(event.getOffsetPermil()));
    raisePlaybackSetOffset(
        GuiPlaybackSetOffset::offsetFromSlider(event.getOffsetPermil(), m_playbackDuration));
}

void GuiMgrModel::onPlaybackJumpClicked() {
    const GuiPlaybackJumpClicked event = Event::FromVariant<GuiPlaybackJumpClicked>(scxmlEvent());
    Log::getInstance().print(TRACE, UI, "%s: %s (intervalMs=%s)", local(getId()).constData(),
                             "GuiPlaybackJumpClicked",
                             local(Timestamp::durationString(event.getIntervalMs())).constData());
    // The jump counts from the position at the time the event is handled, so a jump that was
    // deferred starts from where the finished operation left off.
    raisePlaybackSetOffset(
        GuiPlaybackSetOffset::offsetAfterJump(m_playbackOffset, event.getIntervalMs(), m_playbackDuration));
}

void GuiMgrModel::onPlaybackStopClicked() {
    logEventName("GuiPlaybackStopClicked");
    // Pause, rewind and clear: the slots stay loaded.
    m_ctrl->raise(QStringLiteral("GuiPlaybackPauseClicked"));
    // The rewind follows the pause because slots that still play send time indications, and
    // onPlaybackTimeInd would move the position away from 0 again.
    raisePlaybackSetOffset(0);
    m_ctrl->raise(QStringLiteral("PlaybackClearAllTracks"));
}

void GuiMgrModel::onPlaybackSliderDragged() {
    const GuiPlaybackSliderDragged event = Event::FromVariant<GuiPlaybackSliderDragged>(scxmlEvent());
    Log::getInstance().print(TRACE, UI, "%s: %s (permil=%d)", local(getId()).constData(),
                             "GuiPlaybackSliderDragged", int(event.getOffsetPermil()));
    // Dragging is a preview: it shows the time under the handle but neither changes
    // m_playbackOffset nor starts a seek. That is left to GuiPlaybackSliderMoved.
    emit setPlaybackDraggedTime(Timestamp::durationString(
        GuiPlaybackSetOffset::offsetFromSlider(event.getOffsetPermil(), m_playbackDuration)));
}

void GuiMgrModel::clearAllPlaybackTracks() {
    for (uint32_t slot : m_playbackRadars) {
        clearPlaybackTrack(slot);
    }
}

void GuiMgrModel::onPlaybackFastFwdClicked() {
    logEventName("GuiPlaybackFastFwdClicked");
    // The new speed has to be stored before the batch is sent, since sendPlaybackBatch reads it
    // from m_playbackSpeed.
    m_playbackSpeed = nextPlaybackSpeed(m_playbackSpeed);
    emit setPlaybackSpeed(static_cast<int>(m_playbackSpeed));
    // A result of 1 means the cycle has wrapped from its top, and the position then moves on by
    // one second. At 9500 ms of a 10000 ms recording it stops at 10000, not 10500.
    if (m_playbackSpeed == 1) {
        // Kept within the recording, as every other way of moving the position is.
        m_playbackOffset = clampOffset(m_playbackOffset + 1000, m_playbackDuration);
        showPlaybackTime();
    }
    sendPlaybackBatch(PlaybackBatch::SetSpeed);
}

void GuiMgrModel::onPlaybackSetOffset(bool seek) {
    const GuiPlaybackSetOffset event = Event::FromVariant<GuiPlaybackSetOffset>(scxmlEvent());
    // The clamp keeps m_playbackOffset between 0 and the duration, so the position that Resume and
    // Seek requests derive from it lies within the recording.
    const int64_t offset = clampOffset(event.getOffsetMs(), m_playbackDuration);
    Log::getInstance().print(TRACE, UI, "%s: %s offsetMs=%s", local(getId()).constData(),
                             "GuiPlaybackSetOffset", local(Timestamp::durationString(offset)).constData());
    m_playbackOffset = offset;
    showPlaybackTime();
    // No request is sent here; only the delay is started, and each further change of the position
    // starts it anew. The display has already been updated, so it does not wait for the seek.
    if (seek) {
        m_playbackSeekDelayTimer.start(m_playbackSeekDelayMs, false, 0);
    }
}

// ---- Playing.

void GuiMgrModel::onPlaybackTimeInd() {
    bool ok = false;
    const GuiRadarPlaybackTimeInd ind = Event::FromVariant<GuiRadarPlaybackTimeInd>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    // Slots report absolute times. One before the common start gives 0 and one past the end gives
    // the duration, and whichever slot reports last sets the shared position.
    m_playbackOffset = clampOffset(ind.getPlaybackTime() - m_playbackStartTime, m_playbackDuration);
    Log::getInstance().print(DEBUG, UI, "%s[%d]: %s %s", local(getId()).constData(), int(ind.getIndex()),
                             "GuiRadarPlaybackTimeInd",
                             local(Timestamp::durationString(m_playbackOffset)).constData());
    showPlaybackTime();
}

void GuiMgrModel::onPlaybackEndInd() {
    bool ok = false;
    const GuiRadarPlaybackEndInd ind = Event::FromVariant<GuiRadarPlaybackEndInd>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    Log::getInstance().print(TRACE, UI, "%s[%d]: %s (endTime=%s)", local(getId()).constData(),
                             int(ind.getIndex()), "GuiRadarPlaybackEndInd",
                             local(ind.getEndTime().toStringMs()).constData());
    // The recording is over when the slot with the latest end reports. With slots ending at 10:05
    // and 10:08, the first indication returns here and the second goes on to rewind.
    if (ind.getEndTime() < m_playbackEndTime) {
        return; // an earlier-ending slot: the others still play
    }
    // The offset is written directly, not through raisePlaybackSetOffset, so no seek delay is
    // started.
    m_playbackOffset = 0;
    showPlaybackTime();
    m_ctrl->raise(QStringLiteral("GuiPlaybackPauseClicked"));
    m_ctrl->raise(QStringLiteral("PlaybackClearAllTracks"));
    // The resume is raised after the pause and the clearing, and its request carries the position,
    // now 0, so the repeat begins at the start of the recording.
    if (m_playbackRepeat) {
        m_ctrl->raise(QStringLiteral("GuiPlaybackResumeClicked"));
    }
}

// ---- Operation batches.

void GuiMgrModel::enterPlaybackOpWait() {
    logState();
    // Entering starts just the time-out; the batch itself is sent elsewhere, for example by
    // onPlaybackFastFwdClicked.
    m_playbackRspTimer.start(m_playbackRspTimeoutMs, false, 0);
    emit disablePlaybackSlider();
}

void GuiMgrModel::exitPlaybackOpWait() {
    logState();
    // An event deferred during the operation is released on the way out, so that the state entered
    // next deals with it.
    m_playbackQueue.popEvent();
    m_playbackRspTimer.stop();
    // A seek delay still running must not fire after this state has been left, so it is stopped
    // along with the answer timer.
    m_playbackSeekDelayTimer.stop();
    emit enablePlaybackSlider();
}

void GuiMgrModel::onPlaybackOpRsp() {
    const std::optional<GuiStatusEvents> rsp = currentPlaybackRsp();
    const auto it = playbackResponses().constFind(scxmlEvent().name());
    if (!rsp || it == playbackResponses().constEnd()) {
        return;
    }
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), *rsp, rsp->getIndex());
    // The first refusal ends the operation with the message from the table row, and the remaining
    // slots are not waited for.
    if (rsp->getStatus() != QLatin1String(STATUS_SUCCESS)) {
        sendPlaybackDialog(QString::fromLatin1(it->failure));
        m_ctrl->raise(QStringLiteral("PlaybackError"));
        return;
    }
    // erase returns 0 for a slot that has already answered, so a duplicate cannot raise the done
    // event a second time.
    if (m_playbackPending.erase(static_cast<uint32_t>(rsp->getIndex())) != 0) {
        playbackBatchDone(it->done);
    }
}

} // namespace kelda
