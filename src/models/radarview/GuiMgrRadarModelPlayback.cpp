// The radar view's playback of a recording: the exchange with the slot's playback manager on behalf of
// the GUI manager's playback tab, and the packets the manager releases, read through the live paths.

#include "models/radarview/GuiMgrRadarModel.h"

#include "common/Component.h"
#include "common/Log.h"
#include "config/Config.h"
#include "events/GuiRadarPlaybackEndInd.h"
#include "events/GuiRadarPlaybackPauseReq.h"
#include "events/GuiRadarPlaybackPauseRsp.h"
#include "events/GuiRadarPlaybackResumeReq.h"
#include "events/GuiRadarPlaybackResumeRsp.h"
#include "events/GuiRadarPlaybackSeekPktReq.h"
#include "events/GuiRadarPlaybackSeekPktRsp.h"
#include "events/GuiRadarPlaybackSetSpeedReq.h"
#include "events/GuiRadarPlaybackSetSpeedRsp.h"
#include "events/GuiRadarPlaybackStartRsp.h"
#include "events/GuiRadarPlaybackStopRsp.h"
#include "events/GuiRadarPlaybackTimeInd.h"
#include "events/PlaybackMgrDataInd.h"
#include "events/PlaybackMgrEndInd.h"
#include "events/PlaybackMgrPauseReq.h"
#include "events/PlaybackMgrPauseRsp.h"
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
#include "models/guimgr/GuiMgrModel.h"
#include "models/radarinfo/RadarInfo.h"

namespace kelda {

namespace {

// instanceName joins this with the slot number. The result addresses the requests to the manager
// and is also what isPlaybackMgr compares the sender with, so both sides depend on the same base.
const QString PLAYBACK_MGR_BASE = QStringLiteral("PlaybackMgr");

// The values arrive as the data type of PlaybackMgrDataInd and also index the table of names in
// onPlaybackDataInd. They must stay contiguous from 0, and a new last entry needs a name in that
// table and a new upper bound in the range check before it.
enum PlaybackDataType : int32_t {
    DATA_STATUS = 0,
    DATA_TRACK = 1,
    DATA_MEAS = 2,
    DATA_DETECTION = 3,
    DATA_KINEM = 4
};

// The result is a temporary, so a constData() pointer taken from it lives only until the end of
// the full expression. That is enough inside a print call, but the pointer must not be stored.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// Reads past every unread packet: the reader stays caught up and is told of the next one.
template <typename T> void skipPackets(const GuiMgrRadarModel::ReaderSlot<T>& slot) {
    // A slot that holds no reader is passed over, so callers may name both the plain and the Orvel
    // slot without asking which family the radar belongs to.
    if (slot.isHeld()) {
        slot.reader->read(slot.id, [](const T&) { return true; });
    }
}

// Emptying the slot first means that a missing reader or a negative id leaves it unheld instead of
// keeping the reader of an earlier recording. Id 0 is valid; -1 is turned away before the cast,
// which would make it 4294967295.
template <typename T> void hold(GuiMgrRadarModel::ReaderSlot<T>& slot, IPktReader<T>* reader, int32_t id) {
    slot.clear();
    if (reader != nullptr && id >= 0) {
        slot.reader = reader;
        slot.id = static_cast<uint32_t>(id);
    }
}

} // namespace

// Outside playback the answer is false whatever is ticked. During playback the GUI manager's model
// decides, and the locally kept tick only counts when there is no such model.
bool GuiMgrRadarModel::isPlaybackRadarSelected() const {
    if (!m_playingBack) {
        return false;
    }
    return m_guiMgrModel != nullptr ? m_guiMgrModel->isPlaybackRadarSelected(m_instanceNo)
                                    : m_playbackBoxTicked;
}

// An event whose common fields could not be read counts as foreign, and so does one from the
// playback manager of another slot.
bool GuiMgrRadarModel::isPlaybackMgr() const {
    const EventFields f = currentFields();
    return f.known && f.sender == instanceName(PLAYBACK_MGR_BASE, m_instanceNo);
}

// m_playbackSeq is replaced by each start and stop request, so a late answer to a start no longer
// matches once the stop has gone out. Pause, resume, speed and seek travel under the GUI's own
// number, so this test does not fit their answers.
bool GuiMgrRadarModel::isPlaybackSeq() const {
    return isPlaybackMgr() && currentFields().seq == m_playbackSeq;
}

// ---- Requests that no playback state takes.

void GuiMgrRadarModel::refusePlaybackReq() {
    traceCurrent(TRACE);
    const EventFields f = currentFields();
    const QString name = scxmlEvent().name();
    const auto slot = static_cast<int32_t>(m_instanceNo);
    // Taking the common base type lets one lambda finish all the response types below. The
    // sequence number is that of the refused request, so the GUI can pair the two.
    auto answer = [&](GuiStatusEvents& rsp) {
        rsp.setSeq(f.seq);
        m_ctrl->raise(rsp, true);
    };
    // A stop request is not in this chain, because answerPlaybackStopWhenIdle reports success for
    // it. An event with a name not listed here gets no answer.
    if (name == QLatin1String("GuiRadarPlaybackStartReq")) {
        GuiRadarPlaybackStartRsp rsp(f.seq, STATUS_FAIL, REASON_STATE, slot);
        answer(rsp);
    } else if (name == QLatin1String("GuiRadarPlaybackPauseReq")) {
        GuiRadarPlaybackPauseRsp rsp(f.seq, STATUS_FAIL, REASON_STATE, slot);
        answer(rsp);
    } else if (name == QLatin1String("GuiRadarPlaybackResumeReq")) {
        GuiRadarPlaybackResumeRsp rsp(f.seq, STATUS_FAIL, REASON_STATE, slot);
        answer(rsp);
    } else if (name == QLatin1String("GuiRadarPlaybackSetSpeedReq")) {
        GuiRadarPlaybackSetSpeedRsp rsp(f.seq, STATUS_FAIL, REASON_STATE, slot);
        answer(rsp);
    } else if (name == QLatin1String("GuiRadarPlaybackSeekPktReq")) {
        GuiRadarPlaybackSeekPktRsp rsp(f.seq, STATUS_FAIL, REASON_STATE, slot);
        answer(rsp);
    }
}

// With nothing playing, the state the GUI asks for is already reached. The answer is therefore
// success, given at once and without a request to the manager.
void GuiMgrRadarModel::answerPlaybackStopWhenIdle() {
    traceCurrent(TRACE);
    GuiRadarPlaybackStopRsp rsp(currentFields().seq, STATUS_SUCCESS, REASON_NONE,
                                static_cast<int32_t>(m_instanceNo));
    m_ctrl->raise(rsp, true);
}

// ---- Start.

void GuiMgrRadarModel::savePlaybackStartReq() {
    traceEvent("GuiRadarPlaybackStartReq");
    // The whole request is kept because it is needed twice: sendPlaybackStartReq takes the folder,
    // kinds, speed and information path from it, and onPlaybackStartRsp answers under its sequence
    // number.
    m_savedPlaybackStartReq = Event::FromVariant<GuiRadarPlaybackStartReq>(scxmlEvent());
}

// Must run before sendPlaybackStartReq, which uses m_radarInfo without a null check. Each playback
// gets a new RadarInfo, so nothing loaded for an earlier recording carries over.
void GuiMgrRadarModel::enterPlayback() {
    logState();
    m_playingBack = true;
    m_radarInfo = std::make_shared<RadarInfo>(isOrvel());
    const Config* config = Config::getInstance();
    // The configuration may list fewer radars than there are slots. With two configured radars,
    // slot 1 takes its serial number from the second entry, while slot 2 keeps what RadarInfo was
    // constructed with.
    if (m_instanceNo < static_cast<uint32_t>(config->radars.size())) {
        m_radarInfo->m_serialNumber = config->radars[static_cast<int>(m_instanceNo)].general.serialNumber;
    }
    // A stop request left from an earlier playback would make onPlaybackStopRsp answer a request
    // the GUI is no longer waiting for.
    m_savedPlaybackStopReq.reset();
    m_playbackStartTime = Timestamp();
    m_playbackEndTime = Timestamp();
    m_playbackTime = Timestamp();
    m_playbackDuration = 0;
}

// Once the flag is down, isPlaybackRadarSelected answers false. The radar information belongs to
// the recording and is let go with it, so another start has to pass through enterPlayback first.
void GuiMgrRadarModel::exitPlayback() {
    m_playingBack = false;
    m_radarInfo.reset();
}

void GuiMgrRadarModel::sendPlaybackStartReq() {
    logState();
    // The number is stored before the request leaves, so that isPlaybackSeq can recognise the
    // answer.
    m_playbackSeq = m_ctrl->getSequenceMap().nextSeq();
    const GuiRadarPlaybackStartReq& saved = m_savedPlaybackStartReq;
    PlaybackMgrStartReq req(instanceName(PLAYBACK_MGR_BASE, m_instanceNo), m_playbackSeq, saved.getFolder(),
                            saved.getKindMask(), saved.getSpeed(), true, isOrvel());
    m_ctrl->send(req);
    // An empty path means the recording brought no radar information, and the object made by
    // enterPlayback stays as it is.
    if (!saved.getRadarInfoPath().isEmpty()) {
        const bool loaded = m_radarInfo->loadRadarInfoFile(saved.getRadarInfoPath(), m_instanceNo);
        Log::getInstance().print(TRACE, UI, loaded ? "Using RadarInfo json!" : "Using default RadarInfo.");
    }
    // The velocity scale and zone options follow the information just loaded.
    emit dvChanged(getDv());
    emit nVelChanged(getNVelocities());
    emit zoneHardOptionChanged(getZoneHardOption());
}

// Two sequence numbers meet here: the manager's answer belongs to m_playbackSeq, while the GUI
// waits for the number of its own saved request. On success the times and readers are stored
// before the GUI is told, so whoever reacts to the answer finds them in place.
void GuiMgrRadarModel::onPlaybackStartRsp() {
    traceCurrent(TRACE);
    const PlaybackMgrStartRsp rsp = Event::FromVariant<PlaybackMgrStartRsp>(scxmlEvent());
    const auto slot = static_cast<int32_t>(m_instanceNo);
    const uint32_t guiSeq = m_savedPlaybackStartReq.getSeq();
    // The manager's reason is passed on to the GUI. RadarStopped follows, as it does after a
    // regular stop, and the times and reader slots stay untouched.
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        GuiRadarPlaybackStartRsp answer(guiSeq, STATUS_FAIL, rsp.getReason(), slot);
        m_ctrl->raise(answer, true);
        GuiEvents stopped(QStringLiteral("RadarStopped"), slot);
        m_ctrl->raise(stopped, true);
        return;
    }
    m_playbackStartTime = rsp.getStartTime();
    m_playbackEndTime = rsp.getEndTime();
    // Starting at the beginning of the recording gives onPlaybackDataInd something to compare
    // with: a first packet at or after the start time is not taken for a jump back.
    m_playbackTime = m_playbackStartTime;
    m_playbackDuration = m_playbackEndTime - m_playbackStartTime;
    // Only the slots of the radar's own family are filled. A kind that was not recorded may come
    // with no reader or a negative id, and hold then leaves its slot empty. Kinematics exist for
    // Orvel radars only.
    if (isOrvel()) {
        hold(m_orvStatusReader, rsp.getStatusReaderOrv(), rsp.getStatusReaderId());
        hold(m_orvTrackReader, rsp.getTrackReaderOrv(), rsp.getTrackReaderId());
        hold(m_orvMeasReader, rsp.getMeasReaderOrv(), rsp.getMeasReaderId());
        hold(m_orvDetReader, rsp.getDetReaderOrv(), rsp.getDetReaderId());
        hold(m_orvKinemReader, rsp.getKinemReaderOrv(), rsp.getKinemReaderId());
    } else {
        hold(m_statusReader, rsp.getStatusReader(), rsp.getStatusReaderId());
        hold(m_trackReader, rsp.getTrackReader(), rsp.getTrackReaderId());
        hold(m_measReader, rsp.getMeasReader(), rsp.getMeasReaderId());
        hold(m_detReader, rsp.getDetReader(), rsp.getDetReaderId());
    }
    Log::getInstance().print(TRACE, UI, "[%d] start=%s, end=%s, dur=%s", slot,
                             local(m_playbackStartTime.toStringMs()).constData(),
                             local(m_playbackEndTime.toStringMs()).constData(),
                             local(Timestamp::durationString(m_playbackDuration)).constData());
    GuiRadarPlaybackStartRsp answer(guiSeq, STATUS_SUCCESS, REASON_NONE, slot, m_playbackStartTime,
                                    m_playbackEndTime);
    m_ctrl->raise(answer, true);
    GuiEvents started(QStringLiteral("RadarStarted"), slot);
    m_ctrl->raise(started, true);
}

// ---- Stop.

void GuiMgrRadarModel::savePlaybackStopReq() {
    traceEvent("GuiRadarPlaybackStopReq");
    // Its presence later tells onPlaybackStopRsp that the GUI is waiting for an answer, and under
    // which number.
    m_savedPlaybackStopReq = Event::FromVariant<GuiRadarPlaybackStopReq>(scxmlEvent());
}

// Used when the stop cannot be handled yet: the event is parked in the queue to be taken up later.
// If the queue is full, the request is lost with a warning, and no answer is raised from here.
void GuiMgrRadarModel::deferPlaybackStopReq() {
    traceEvent("GuiRadarPlaybackStopReq");
    if (!m_eventQueue.pushEvent<GuiRadarPlaybackStopReq>(scxmlEvent())) {
        Log::getInstance().print(WARN, UI, "%s: GuiRadarPlaybackStopReq[%d] dropped, deferred queue full",
                                 local(getId()).constData(), int(m_instanceNo));
    }
}

// The new number replaces that of the start request, so from here on isPlaybackSeq accepts only
// the answer to the stop.
void GuiMgrRadarModel::sendPlaybackStopReq() {
    logState();
    m_playbackSeq = m_ctrl->getSequenceMap().nextSeq();
    PlaybackMgrStopReq req(instanceName(PLAYBACK_MGR_BASE, m_instanceNo), m_playbackSeq);
    m_ctrl->send(req);
}

void GuiMgrRadarModel::onPlaybackStopRsp() {
    traceCurrent(TRACE);
    const PlaybackMgrStopRsp rsp = Event::FromVariant<PlaybackMgrStopRsp>(scxmlEvent());
    const auto slot = static_cast<int32_t>(m_instanceNo);
    // Without a saved request nobody in the GUI asked for this stop, so only RadarStopped is
    // raised. The reset after the answer keeps a request from being answered twice.
    if (m_savedPlaybackStopReq) {
        GuiRadarPlaybackStopRsp answer(m_savedPlaybackStopReq->getSeq(), rsp.getStatus(), rsp.getReason(),
                                       slot);
        m_ctrl->raise(answer, true);
        m_savedPlaybackStopReq.reset();
    }
    // Raised whatever status the manager gave, so a failed stop also leaves the radar reported as
    // stopped.
    GuiEvents stopped(QStringLiteral("RadarStopped"), slot);
    m_ctrl->raise(stopped, true);
}

// ---- Playing.

void GuiMgrRadarModel::enterPlaybackStarted() {
    logState();
    // The display settings are taken afresh at each start, before the first packet is drawn with
    // them.
    reloadTrackTrail();
    reloadClassDeclarationThreshold();
    reloadClassSelectionMask();
    updateFov();
    if (m_zoneMaskSelected) {
        showZoneMasks();
    }
    // Points and tracks from before the start have nothing to do with the recording, and neither
    // do the faults collected until then.
    clearMapData();
    m_faultMonitoring.clear();
    m_alertDialogTimer.start(ALERT_PERIOD_MS, true, int(m_instanceNo));
    m_useClassScores = false;
}

// Counterpart of enterPlaybackStarted: takes the field of view, zones, map data and alerts off the
// display, then ends the reading.
void GuiMgrRadarModel::exitPlaybackStarted() {
    logState();
    emit guiClearFov();
    hideZoneMasks();
    clearMapData();
    clearZoneAlerts();
    // The timers are stopped before the slots are cleared, because their timeouts read through
    // those slots.
    m_trackReadTimer.stop();
    m_kinemReadTimer.stop();
    m_alertDialogTimer.stop();
    // The manager's buffers are released by its stop; nothing may read them after this.
    m_trackReader.clear();
    m_measReader.clear();
    m_detReader.clear();
    m_statusReader.clear();
    m_orvTrackReader.clear();
    m_orvMeasReader.clear();
    m_orvDetReader.clear();
    m_orvStatusReader.clear();
    m_orvKinemReader.clear();
}

// Handles one released packet: first the time, which is compared, stored and reported to the GUI
// even when the radar is not shown, then the reading by kind. Packets go to the same read
// functions as live data, and a radar that is not shown has them skipped.
void GuiMgrRadarModel::onPlaybackDataInd() {
    const PlaybackMgrDataInd ind = Event::FromVariant<PlaybackMgrDataInd>(scxmlEvent());
    const bool orvel = isOrvel();
    const bool shown = isPlaybackRadarSelected();
    // With the last time at 12 s, an indication for 5 s empties the map. Equal times do not, so
    // packets of several kinds may share one time, and a jump forward keeps what is drawn.
    if (ind.getPlaybackTime() < m_playbackTime) {
        // A jump back or a restart: what is on the map belongs to a later time.
        clearMapData();
        // Orvel tracks and kinematics are read later by timer, so packets from before the jump may
        // still be waiting. They are skipped and the timers stopped, or the next timeout would
        // draw them on the emptied map.
        if (orvel && shown) {
            skipPackets(m_orvTrackReader);
            m_trackReadTimer.stop();
            skipPackets(m_orvKinemReader);
            m_kinemReadTimer.stop();
        }
        clearZoneAlerts();
    }
    // Stored only after the comparison above, which needs the previous time, and before the
    // reading below, which trims track tails against the new one.
    m_playbackTime = ind.getPlaybackTime();
    GuiRadarPlaybackTimeInd time(static_cast<int32_t>(m_instanceNo), m_playbackTime);
    m_ctrl->raise(time, true);

    static const char* const kinds[] = {"status", "track", "meas", "detection", "kinematics"};
    const int32_t type = ind.getDataType();
    // Guards the index into the names: 0 to 4 pass, while 5 or -1 is logged and dropped. The time
    // has already been reported by then.
    if (type < DATA_STATUS || type > DATA_KINEM) {
        Log::getInstance().print(ERROR, PLAYBACK, "PlaybackDataInd unhandled data port %d", int(type));
        return;
    }
    Log::getInstance().print(DEBUG, PLAYBACK, "PlaybackDataInd[%d] %s time=%s", int(m_instanceNo),
                             kinds[type], local(m_playbackTime.toStringMs()).constData());
    switch (type) {
    case DATA_STATUS:
        // Both families are named, but only the slot that holds a reader does anything.
        if (!shown) {
            skipPackets(m_statusReader);
            skipPackets(m_orvStatusReader);
        } else if (orvel) {
            readOrvStatusPackets(m_orvStatusReader.reader, m_orvStatusReader.id);
        } else {
            readStatusPackets(m_statusReader.reader, m_statusReader.id);
        }
        break;
    case DATA_TRACK:
        if (!shown) {
            skipPackets(m_trackReader);
            skipPackets(m_orvTrackReader);
        } else if (orvel) {
            // Orvel track packets are not read here. They gather until the timer fires, and
            // onPlaybackTrackReadTimeout then reads them in one go.
            m_trackReadTimer.start(READ_PERIOD_MS, false, int(m_instanceNo));
        } else {
            // Tails age by the time of the recording, not by the clock of the computer, so they
            // keep their length in recorded time at other playback speeds.
            trimTrackTails(m_playbackTime.getTotalMs());
            readTrackPackets(m_trackReader.reader, m_trackReader.id);
        }
        break;
    case DATA_MEAS:
        if (!shown) {
            skipPackets(m_measReader);
            skipPackets(m_orvMeasReader);
        } else if (orvel) {
            readOrvMeasPackets(m_orvMeasReader.reader, m_orvMeasReader.id);
        } else {
            readMeasPackets(m_measReader.reader, m_measReader.id);
        }
        break;
    case DATA_DETECTION:
        if (!shown) {
            skipPackets(m_detReader);
            skipPackets(m_orvDetReader);
        } else if (orvel) {
            readOrvDetectionPackets(m_orvDetReader.reader, m_orvDetReader.id);
        } else {
            readDetectionPackets(m_detReader.reader, m_detReader.id);
        }
        break;
    case DATA_KINEM:
        // There is no plain kinematics slot, so for a radar that is not an Orvel this kind has no
        // effect beyond the reported time.
        if (!shown) {
            skipPackets(m_orvKinemReader);
        } else if (orvel) {
            m_kinemReadTimer.start(READ_PERIOD_MS, false, int(m_instanceNo));
        }
        break;
    default:
        break;
    }
}

void GuiMgrRadarModel::onPlaybackTrackReadTimeout() {
    debugEvent("Playback TrackReadTimeout");
    if (isOrvel()) {
        // m_playbackTime may have moved on since the timer was started, so the tails are trimmed
        // to the latest indication and not to the one that started it.
        trimTrackTails(m_playbackTime.getTotalMs());
        readOrvTrackPackets(m_orvTrackReader.reader, m_orvTrackReader.id);
    }
}

void GuiMgrRadarModel::onPlaybackKinemReadTimeout() {
    debugEvent("Playback KinemReadTimeout");
    if (isOrvel()) {
        readKinematicsPackets();
    }
}

// Only passes the end time on. The timers, readers and map data stay as they are here;
// exitPlaybackStarted is what gives them up.
void GuiMgrRadarModel::onPlaybackEndInd() {
    traceCurrent(TRACE);
    const PlaybackMgrEndInd ind = Event::FromVariant<PlaybackMgrEndInd>(scxmlEvent());
    GuiRadarPlaybackEndInd end(static_cast<int32_t>(m_instanceNo), ind.getEndTime());
    m_ctrl->raise(end, true);
}

void GuiMgrRadarModel::onPlaybackClearTrackReq() {
    traceEvent("GuiRadarPlaybackClearTrackReq");
    clearMapData();
    // Clearing the map alone would not last, since Orvel packets still waiting for a timer would
    // be drawn again. A radar that is not shown needs none of this, as its packets are skipped
    // when they are announced.
    if (isOrvel() && isPlaybackRadarSelected()) {
        m_trackReadTimer.stop();
        skipPackets(m_orvTrackReader);
        m_kinemReadTimer.stop();
        skipPackets(m_orvKinemReader);
    }
    clearZoneAlerts();
}

// ---- Pause, resume, speed and seek: forwarded as they are, answered as the manager answers.

void GuiMgrRadarModel::forwardPlaybackReq() {
    // The GUI's sequence number is handed to the manager unchanged. Unlike start and stop, nothing
    // has to be saved here, because the answer brings back the number the GUI is waiting for.
    traceCurrent(TRACE);
    const QString name = scxmlEvent().name();
    const QString manager = instanceName(PLAYBACK_MGR_BASE, m_instanceNo);
    if (name == QLatin1String("GuiRadarPlaybackPauseReq")) {
        const auto gui = Event::FromVariant<GuiRadarPlaybackPauseReq>(scxmlEvent());
        PlaybackMgrPauseReq req(manager, gui.getSeq());
        m_ctrl->send(req);
    } else if (name == QLatin1String("GuiRadarPlaybackResumeReq")) {
        const auto gui = Event::FromVariant<GuiRadarPlaybackResumeReq>(scxmlEvent());
        PlaybackMgrResumeReq req(manager, gui.getSeq(), gui.getPlaybackTime(), gui.getSysTime());
        m_ctrl->send(req);
    } else if (name == QLatin1String("GuiRadarPlaybackSetSpeedReq")) {
        const auto gui = Event::FromVariant<GuiRadarPlaybackSetSpeedReq>(scxmlEvent());
        PlaybackMgrSetSpeedReq req(manager, gui.getSeq(), gui.getSpeed());
        m_ctrl->send(req);
    } else if (name == QLatin1String("GuiRadarPlaybackSeekPktReq")) {
        const auto gui = Event::FromVariant<GuiRadarPlaybackSeekPktReq>(scxmlEvent());
        PlaybackMgrSeekPktReq req(manager, gui.getSeq(), gui.getPosition());
        m_ctrl->send(req);
    }
}

// The return path of forwardPlaybackReq. A new forwarded request needs a branch in both, and one
// in refusePlaybackReq as well, or the GUI would get no refusal when no playback is running.
void GuiMgrRadarModel::forwardPlaybackRsp() {
    traceCurrent(TRACE);
    const QString name = scxmlEvent().name();
    if (name == QLatin1String("PlaybackMgrPauseRsp")) {
        raisePlaybackAnswer<PlaybackMgrPauseRsp, GuiRadarPlaybackPauseRsp>();
    } else if (name == QLatin1String("PlaybackMgrResumeRsp")) {
        raisePlaybackAnswer<PlaybackMgrResumeRsp, GuiRadarPlaybackResumeRsp>();
    } else if (name == QLatin1String("PlaybackMgrSetSpeedRsp")) {
        raisePlaybackAnswer<PlaybackMgrSetSpeedRsp, GuiRadarPlaybackSetSpeedRsp>();
    } else if (name == QLatin1String("PlaybackMgrSeekPktRsp")) {
        raisePlaybackAnswer<PlaybackMgrSeekPktRsp, GuiRadarPlaybackSeekPktRsp>();
    }
}

// MgrRsp must offer a sequence number, status and reason, and GuiRsp must be constructible from
// these plus the slot. A failure reported by the manager therefore reaches the GUI unaltered.
template <typename MgrRsp, typename GuiRsp> void GuiMgrRadarModel::raisePlaybackAnswer() {
    const MgrRsp rsp = Event::FromVariant<MgrRsp>(scxmlEvent());
    GuiRsp answer(rsp.getSeq(), rsp.getStatus(), rsp.getReason(), static_cast<int32_t>(m_instanceNo));
    m_ctrl->raise(answer, true);
}

} // namespace kelda
