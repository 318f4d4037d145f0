// The data streams of an arlink radar manager: enabling and disabling each stream, polling the
// library into the packet rings, the track stream's own enabling, and the recording of status.

#include "models/radarmgr/RadarMgrModel.h"

#include "common/EventBroker.h"
#include "common/Log.h"
#include "config/Config.h"
#include "events/RadarMgrDetDataInd.h"
#include "events/RadarMgrDetDisableReq.h"
#include "events/RadarMgrDetDisableRsp.h"
#include "events/RadarMgrDetEnableReq.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrMeasDataInd.h"
#include "events/RadarMgrMeasDisableReq.h"
#include "events/RadarMgrMeasDisableRsp.h"
#include "events/RadarMgrMeasEnableReq.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrStatusDataInd.h"
#include "events/RadarMgrStatusDisableReq.h"
#include "events/RadarMgrStatusDisableRsp.h"
#include "events/RadarMgrStatusEnableReq.h"
#include "events/RadarMgrStatusEnableRsp.h"
#include "events/RadarMgrStatusRecDisableReq.h"
#include "events/RadarMgrStatusRecDisableRsp.h"
#include "events/RadarMgrStatusRecEnableReq.h"
#include "events/RadarMgrStatusRecEnableRsp.h"
#include "events/RadarMgrTrackDataInd.h"
#include "events/RadarMgrTrackDisableReq.h"
#include "events/RadarMgrTrackDisableRsp.h"
#include "events/RadarMgrTrackEnableReq.h"
#include "events/RadarMgrTrackEnableRsp.h"
#include "models/radarmgr/RadarMgrRequests.h"

#include <arlink/arlink_plus.h>

#include <QDateTime>

namespace kelda {

namespace {

// Time stamp handed to the simulator for each packet it makes up, in milliseconds since the epoch.
int64_t nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Combines the general recording settings with the flag of one kind of data. The result is 1 or 0
// and never negative, which leaves -1 free for enableStream to mean that saving is not to be
// touched.
int recordFlag(bool kindFlag) {
    return RadarMgrModel::isKindRecorded(Config::getInstance()->dataRecordEnable, kindFlag) ? 1 : 0;
}

} // namespace

// True only when the library exists and accepted the setting, so a missing library reads as a
// failure.
bool RadarMgrModel::setSave(arlink::kelda_data_t kind, bool save) {
    return m_arlink && m_arlink->set_save(kind, save) == 0;
}

// Zero means the channel was switched. Without a library the result is not zero, so callers take
// their ordinary failure path and need no null check of their own.
int RadarMgrModel::setCollect(arlink::kelda_data_t kind, bool collect) {
    // The wish is noted before the library is asked, so it stands even when the call fails or
    // there is no library. The kind serves as the index, so each kind passed in must lie within
    // m_channelWanted.
    m_channelWanted[static_cast<size_t>(kind)] = collect;
    return m_arlink ? m_arlink->set_collect(kind, collect) : 3;
}

// Forgets an earlier loss of the status stream; onStatusEnableReq sets the flag again if the
// channel cannot be opened.
void RadarMgrModel::enterStatusRegion() {
    m_statusLost = false;
}

// Refuses with REASON_STATE and touches neither the channel nor the ring. The named wrappers below
// only choose the request and response types, which have to belong together.
template <typename Req, typename Rsp> void RadarMgrModel::refuseEnable() {
    answerReq<Req>(m_ctrl, scxmlEvent(), getId(),
                   Rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_STATE), getId()));
}

// Reports success without closing a channel, removing a reader or raising an event. The work of
// stopping a stream is in disableStream, so this suits only a stream that has nothing to stop.
template <typename Req, typename Rsp> void RadarMgrModel::answerDisable() {
    answerReq<Req>(m_ctrl, scxmlEvent(), getId(), Rsp(QString::fromLatin1(STATUS_SUCCESS)));
}

void RadarMgrModel::refuseTrackEnable() {
    refuseEnable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>();
}

void RadarMgrModel::refuseDetEnable() {
    refuseEnable<RadarMgrDetEnableReq, RadarMgrDetEnableRsp>();
}

void RadarMgrModel::refuseMeasEnable() {
    refuseEnable<RadarMgrMeasEnableReq, RadarMgrMeasEnableRsp>();
}

void RadarMgrModel::refuseStatusEnable() {
    refuseEnable<RadarMgrStatusEnableReq, RadarMgrStatusEnableRsp>();
}

void RadarMgrModel::answerTrackDisable() {
    answerDisable<RadarMgrTrackDisableReq, RadarMgrTrackDisableRsp>();
}

void RadarMgrModel::answerDetDisable() {
    answerDisable<RadarMgrDetDisableReq, RadarMgrDetDisableRsp>();
}

void RadarMgrModel::answerMeasDisable() {
    answerDisable<RadarMgrMeasDisableReq, RadarMgrMeasDisableRsp>();
}

void RadarMgrModel::answerStatusDisable() {
    answerDisable<RadarMgrStatusDisableReq, RadarMgrStatusDisableRsp>();
}

// Shared by detections, measurements and status; tracks have their own path through
// enterTrackEnabling. It answers the request itself in every case, and raises enableEvent only on
// success, so a failed opening never reports the stream as enabled. In simulation the library is
// left alone and only the ring and its reader are set up.
template <typename Req, typename Rsp, typename Pkt>
void RadarMgrModel::enableStream(PktBuf<Pkt, RING_SIZE>& buf, arlink::kelda_data_t kind, int recordFlag,
                                 DataPort port, bool& lost, const QString& readerName,
                                 const char* enableEvent) {
    Req req = takeReq<Req>(scxmlEvent(), getId());
    if (!m_simMode) {
        // A negative flag leaves saving as it is, 0 turns it off and 1 turns it on. It is set
        // before collecting starts, so the first packets already follow it.
        if (recordFlag >= 0) {
            setSave(kind, recordFlag != 0);
        }
        const int opened = setCollect(kind, true);
        if (opened != 0) {
            Log::getInstance().print(WARN, RADAR, "%s: cannot open data channel %d (%d)", name8().constData(),
                                     static_cast<int>(kind), opened);
            Rsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_NETWORK), getId());
            m_ctrl->send(rsp, req);
            // Besides the refusal, the loss is announced for the port and remembered in the
            // caller's flag. No reader has been added yet, so there is nothing to undo in the
            // ring.
            sendDataLost(port, true);
            lost = true;
            return;
        }
    }
    // The reset has to come before addReader, so that the id sent in the answer is one given out
    // for the ring as it now stands.
    buf.reset(RING_WRITER);
    const int32_t readerId = buf.addReader(readerName);
    // The answer carries the address of the model's own ring, not a copy. The reader uses it
    // together with its id, so the ring must stay in place while readers hold it.
    Rsp rsp(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
            QString::fromLatin1(UNSPECIFIED), readerId, &buf);
    m_ctrl->send(rsp, req);
    m_ctrl->raise(QString::fromLatin1(enableEvent));
}

// Closes the channel first and removes the reader only once that has worked. If closing fails the
// request is refused, the reader keeps its place and disableEvent is not raised. In simulation, or
// with closeChannel false, only the reader is removed.
template <typename Req, typename Rsp, typename Pkt>
void RadarMgrModel::disableStream(PktBuf<Pkt, RING_SIZE>& buf, arlink::kelda_data_t kind, bool closeChannel,
                                  const char* disableEvent) {
    Req req = takeReq<Req>(scxmlEvent(), getId());
    if (!m_simMode && closeChannel) {
        const int closed = setCollect(kind, false);
        // Saving is turned off even when the channel did not close, since the result is looked at
        // only afterwards.
        setSave(kind, false);
        if (closed != 0) {
            Rsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_NETWORK), getId());
            m_ctrl->send(rsp, req);
            return;
        }
    }
    // A reader id that names no entry removes nothing.
    if (req.getReaderId() >= 0) {
        // The check for a negative id must stay ahead of this cast: -1 would turn into 4294967295.
        buf.removeReader(static_cast<uint32_t>(req.getReaderId()));
    }
    Rsp rsp(QString::fromLatin1(STATUS_SUCCESS));
    m_ctrl->send(rsp, req);
    m_ctrl->raise(QString::fromLatin1(disableEvent));
}

// The ring, kind, port and lost flag passed here must all belong to the same stream. The template
// ties together only the packet type of the ring and the event types.
void RadarMgrModel::onDetEnableReq() {
    enableStream<RadarMgrDetEnableReq, RadarMgrDetEnableRsp>(
        m_detPktBuf, arlink::KELDA_DETECTION, recordFlag(Config::getInstance()->dataRecordEnable.detection),
        DET_PORT, m_detLost, m_activateSender, "DetEnable");
}

void RadarMgrModel::onMeasEnableReq() {
    enableStream<RadarMgrMeasEnableReq, RadarMgrMeasEnableRsp>(
        m_measPktBuf, arlink::KELDA_MEAS, recordFlag(Config::getInstance()->dataRecordEnable.measurement),
        MEAS_PORT, m_measLost, m_activateSender, "MeasEnable");
}

// The -1 keeps enableStream from changing the saving of status, so enabling the stream neither
// starts nor stops a recording. The reader is m_connectSender, whereas the other streams register
// m_activateSender.
void RadarMgrModel::onStatusEnableReq() {
    // Status is recorded only between the status recording requests.
    enableStream<RadarMgrStatusEnableReq, RadarMgrStatusEnableRsp>(
        m_statusPktBuf, arlink::KELDA_STATUS, -1, STATUS_PORT, m_statusLost, m_connectSender, "StatusEnable");
}

void RadarMgrModel::onDetDisableReq() {
    disableStream<RadarMgrDetDisableReq, RadarMgrDetDisableRsp>(m_detPktBuf, arlink::KELDA_DETECTION, true,
                                                                "DetDisable");
}

void RadarMgrModel::onMeasDisableReq() {
    disableStream<RadarMgrMeasDisableReq, RadarMgrMeasDisableRsp>(m_measPktBuf, arlink::KELDA_MEAS, true,
                                                                  "MeasDisable");
}

void RadarMgrModel::onStatusDisableReq() {
    disableStream<RadarMgrStatusDisableReq, RadarMgrStatusDisableRsp>(m_statusPktBuf, arlink::KELDA_STATUS,
                                                                      true, "StatusDisable");
}

// The health counter starts again from zero, so it counts only what arrived since the stream was
// last enabled.
void RadarMgrModel::enterDetEnabled() {
    logState();
    m_detPollTimer.start(m_periods.detPoll, true, 0);
    m_detHealthCtr = 0;
}

void RadarMgrModel::exitDetEnabled() {
    m_detPollTimer.stop();
}

void RadarMgrModel::enterMeasEnabled() {
    logState();
    m_measPollTimer.start(m_periods.measPoll, true, 0);
    m_measHealthCtr = 0;
}

void RadarMgrModel::exitMeasEnabled() {
    m_measPollTimer.stop();
}

void RadarMgrModel::enterStatusEnabled() {
    logState();
    m_statusPollTimer.start(m_periods.statusPoll, true, 0);
    m_statusHealthCtr = 0;
}

void RadarMgrModel::exitStatusEnabled() {
    m_statusPollTimer.stop();
}

// Ties the poll event to the detection timer by its id, so that the polls of the four streams are
// not taken for one another.
bool RadarMgrModel::isDetPollCurrent() const {
    return Timer::isCurrent(m_detPollTimer.getId(), scxmlEvent());
}

bool RadarMgrModel::isMeasPollCurrent() const {
    return Timer::isCurrent(m_measPollTimer.getId(), scxmlEvent());
}

bool RadarMgrModel::isStatusPollCurrent() const {
    return Timer::isCurrent(m_statusPollTimer.getId(), scxmlEvent());
}

bool RadarMgrModel::isTrackPollCurrent() const {
    return Timer::isCurrent(m_trackPollTimer.getId(), scxmlEvent());
}

// Moves one packet into the ring and tells its readers. On WRITTEN the slot has been published; on
// FULL fill was never called, so the source still has its packet; on READ_FAILED *readResult holds
// the library's code. In the first two cases *readResult is left as it was. There must be only one
// writer, because the slot is filled without the lock.
template <typename Pkt, typename Ind, typename Fill>
RadarMgrModel::PollResult RadarMgrModel::writePacket(PktBuf<Pkt, RING_SIZE>& buf, Fill&& fill,
                                                     int* readResult) {
    // The lock covers only the look at the ring, not the copying of a packet. Readers can only
    // free slots in the meantime, so a ring found with room still has room when the slot is
    // filled.
    buf.lock();
    const bool full = buf.isFull();
    buf.unlock();
    if (full) {
        return PollResult::FULL;
    }
    // The slot is the writer's alone until it is published; the library copies straight into it.
    const int result = fill(buf.getWritePkt());
    // The write position has not moved, so a failed read publishes nothing and the next packet
    // goes into the same slot.
    if (result != 0) {
        *readResult = result;
        return PollResult::READ_FAILED;
    }
    const QString name = getId();
    // The packet itself stays in the ring. What is sent is an indication with the reader's id,
    // addressed by the reader's name.
    buf.advanceWrite(RING_WRITER, [&name](uint32_t id, const QString& reader) {
        Ind ind(reader, static_cast<int32_t>(id));
        EventBroker::getInstance().send(ind, reader, name, 0);
    });
    return PollResult::WRITTEN;
}

// One poll of the detection, measurement or status stream: it asks how many packets wait, then
// moves them one by one through writePacket. It stops at the first packet that does not fit or
// cannot be read. The read and sim functions are the only part that differs in how a packet is
// obtained.
template <typename Pkt, typename Ind, typename Read, typename Sim>
void RadarMgrModel::pollStream(PktBuf<Pkt, RING_SIZE>& buf, arlink::kelda_data_t kind, uint32_t& healthCtr,
                               const char* pollName, const char* readName, Read&& read, Sim&& sim) {
    // Simulation makes two packets per poll and adds the same two to the health counter.
    int n = 2;
    if (m_simMode) {
        healthCtr += 2;
    } else {
        // Without a library the count is -1: nothing is added to the health counter, the loop does
        // not run and read is never called.
        n = m_arlink ? m_arlink->get_n_buffered(kind) : -1;
        // The counter shows that data arrives, not that it reached a reader, so it is raised
        // before anything is written. A negative count must be kept out, since the cast would turn
        // it into a huge number.
        if (n > 0) {
            healthCtr += static_cast<uint32_t>(n);
        }
        Log::getInstance().print(DEBUG, RADAR, "%s: %s cnt = %d", name8().constData(), pollName, n);
    }
    // The count is taken once, so packets that arrive during the loop wait for the next poll and a
    // busy radar cannot hold the loop here.
    for (int i = 0; i < n; ++i) {
        int result = 0;
        // Both branches go through the same ring handling. The simulator cannot fail, so its
        // function always returns 0, while the library's function passes on its own result.
        const PollResult written = m_simMode ? writePacket<Pkt, Ind>(
                                                   buf,
                                                   [&](Pkt& pkt) {
                                                       sim(pkt);
                                                       return 0;
                                                   },
                                                   &result)
                                             : writePacket<Pkt, Ind>(
                                                   buf, [&](Pkt& pkt) { return read(&pkt); }, &result);
        if (written == PollResult::FULL) {
            // The rest waits in the library's buffer for the next poll.
            Log::getInstance().print(WARN, RADAR, "%s: %s - buffer full", name8().constData(), pollName);
            return;
        }
        if (written == PollResult::READ_FAILED) {
            Log::getInstance().print(WARN, RADAR, "%s: arlink %s failed (%d)", name8().constData(), readName,
                                     result);
            return;
        }
    }
}

// The read function uses m_arlink without a check. That holds because pollStream counts -1 packets
// when there is no library and so never calls it.
void RadarMgrModel::pollDet() {
    pollStream<arlink::detection_packet, RadarMgrDetDataInd>(
        m_detPktBuf, arlink::KELDA_DETECTION, m_detHealthCtr, "pollDetPackets", "get_detection",
        [this](arlink::detection_packet* pkt) { return m_arlink->get_detection(pkt); },
        [](arlink::detection_packet& pkt) { RadarSim::detection(pkt, nowMs()); });
}

void RadarMgrModel::pollMeas() {
    pollStream<arlink::meas_packet, RadarMgrMeasDataInd>(
        m_measPktBuf, arlink::KELDA_MEAS, m_measHealthCtr, "pollMeasPackets", "get_meas",
        [this](arlink::meas_packet* pkt) { return m_arlink->get_meas(pkt); },
        [](arlink::meas_packet& pkt) { RadarSim::meas(pkt, nowMs()); });
}

// Simulated status comes from the m_sim object, so this function captures the model; simulated
// detections and measurements come from RadarSim functions that need no object.
void RadarMgrModel::pollStatus() {
    pollStream<arlink::status_packet, RadarMgrStatusDataInd>(
        m_statusPktBuf, arlink::KELDA_STATUS, m_statusHealthCtr, "pollStatusPackets", "get_status",
        [this](arlink::status_packet* pkt) { return m_arlink->get_status(pkt); },
        [this](arlink::status_packet& pkt) { m_sim.status(pkt, nowMs()); });
}

// Polls tracks on its own, not through pollStream, because it may thin them out. A packet that is
// not taken is still read, but into the scratch packet, so that the following one comes up next.
// Simulation offers five per poll and goes through the same thinning.
void RadarMgrModel::pollTrack() {
    int n = 5;
    if (!m_simMode) {
        n = m_arlink ? m_arlink->get_n_buffered(arlink::KELDA_TRACK) : -1;
        Log::getInstance().print(DEBUG, RADAR, "%s: pollTrackPackets cnt = %d", name8().constData(), n);
    }
    // More than two waiting: one in two is taken, the phase carrying over from poll to poll.
    const bool phase = m_trackPollPhase;
    for (int i = 0; i < n; ++i) {
        // The decision uses the phase as it was when the poll began, because the member is
        // rewritten on every pass. After the loop the member tells whether the last packet was
        // taken: a poll ending on a skipped packet leaves false for the next one to start from.
        const bool taken = isTrackTaken(n, i, phase);
        if (!taken) {
            m_trackPollPhase = false;
            if (m_simMode) {
                m_sim.track(*m_scratchTrack, nowMs());
            } else if (m_arlink) {
                // The result is not needed, as the content is thrown away; the call is there to
                // move past the packet.
                m_arlink->get_track_extended(m_scratchTrack.get());
            }
            continue;
        }
        // Only packets chosen for the ring count here, unlike pollStream, which counts all that
        // wait. The step comes before the write, so a full ring does not make the stream look
        // silent.
        ++m_trackHealthCtr;
        m_trackPollPhase = true;
        int result = 0;
        const PollResult written =
            m_simMode
                ? writePacket<arlink::track_packet_extended, RadarMgrTrackDataInd>(
                      m_trackPktBuf,
                      [&](arlink::track_packet_extended& pkt) {
                          m_sim.track(pkt, nowMs());
                          return 0;
                      },
                      &result)
                : writePacket<arlink::track_packet_extended, RadarMgrTrackDataInd>(
                      m_trackPktBuf,
                      [&](arlink::track_packet_extended& pkt) { return m_arlink->get_track_extended(&pkt); },
                      &result);
        if (written == PollResult::FULL) {
            Log::getInstance().print(WARN, RADAR, "%s: pollTrackPackets - buffer full", name8().constData());
            return;
        }
        if (written == PollResult::READ_FAILED) {
            Log::getInstance().print(WARN, RADAR, "%s: arlink get_track failed (%d)", name8().constData(),
                                     result);
            return;
        }
    }
}

// The answer leaves from onTrackEnable, onTrackEnableFail or onTrackEnableTimeout, each handling a
// later event, so the request has to be kept until then.
void RadarMgrModel::acceptTrackEnableReq() {
    m_savedTrackEnableReq = Event::FromVariant<RadarMgrTrackEnableReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, RADAR, getId(), m_savedTrackEnableReq);
}

// Opens the track channel and raises the outcome as an event: TrackEnable on success, TrackFail
// with a reason otherwise. No answer is sent from here. Simulation has no channel to open and
// raises TrackEnable at once, without starting the timer.
void RadarMgrModel::enterTrackEnabling() {
    logState();
    if (m_simMode) {
        m_ctrl->raise(QStringLiteral("TrackEnable"));
        return;
    }
    m_trackTimer.start(m_periods.track, false, 0);
    const Config& config = *Config::getInstance();
    // Saving is settled before collecting starts, as in enableStream, so the first tracks are
    // already recorded or left out as configured.
    setSave(arlink::KELDA_TRACK, recordFlag(config.dataRecordEnable.track) != 0);
    const int opened = setCollect(arlink::KELDA_TRACK, true);
    // Only one radar records its range-velocity maps.
    if (static_cast<int>(m_radarIdx) + 1 == config.dataPortEnable.rvmapRadarNum) {
        // The configured number counts from one and m_radarIdx from zero: the radar with index 2
        // is the one chosen by rvmapRadarNum 3.
        setSave(arlink::KELDA_RVMAP, recordFlag(config.dataRecordEnable.rvmap) != 0);
        setCollect(arlink::KELDA_RVMAP, recordFlag(config.dataPortEnable.rvmap) != 0);
    }
    // Only the track channel decides the outcome. The results for the range-velocity maps are not
    // looked at, so tracks can be enabled without them.
    if (opened != 0) {
        Fail fail(QStringLiteral("TrackFail"), QString::fromLatin1(REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("TrackEnable"));
}

// Stops the timer that enabling and disabling share, so it cannot report a timeout for a step
// already left, and takes the event off m_connQueue.
void RadarMgrModel::exitTrackTransient() {
    m_trackTimer.stop();
    m_connQueue.popEvent();
}

// The reset precedes addReader, as in enableStream, and the answer gives the reader its id and the
// address of the track ring.
void RadarMgrModel::onTrackEnable() {
    logStep("TrackEnable");
    m_trackPktBuf.reset(RING_WRITER);
    const int32_t readerId = m_trackPktBuf.addReader(m_activateSender);
    RadarMgrTrackEnableRsp rsp(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                               QString::fromLatin1(UNSPECIFIED), readerId, &m_trackPktBuf);
    m_ctrl->send(rsp, m_savedTrackEnableReq);
}

// Passes on the reason and origin that enterTrackEnabling put into the Fail event. The loss is
// announced and remembered as well, matching what enableStream does for the other streams when a
// channel does not open.
void RadarMgrModel::onTrackEnableFail() {
    const Fail fail = Event::FromVariant<Fail>(scxmlEvent());
    logStep("TrackFail");
    RadarMgrTrackEnableRsp rsp(QString::fromLatin1(STATUS_FAIL), fail.getReason(), fail.getOrigin());
    m_ctrl->send(rsp, m_savedTrackEnableReq);
    sendDataLost(TRACK_PORT, true);
    m_trackLost = true;
}

// Same steps as onTrackEnableFail, but the timer event carries no reason, so REASON_TIMEOUT and
// this manager's id are filled in here.
void RadarMgrModel::onTrackEnableTimeout() {
    logStep("TrackTimeout");
    RadarMgrTrackEnableRsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_TIMEOUT),
                               getId());
    m_ctrl->send(rsp, m_savedTrackEnableReq);
    sendDataLost(TRACK_PORT, true);
    m_trackLost = true;
}

// Polling begins here and ends in exitTrackActive, with the health counter starting from zero each
// time.
void RadarMgrModel::enterTrackActive() {
    logState();
    m_trackPollTimer.start(m_periods.trackPoll, true, 0);
    m_trackHealthCtr = 0;
}

void RadarMgrModel::exitTrackActive() {
    m_trackPollTimer.stop();
}

// The request is kept for the later answer, and its reader id for onTrackDisable, which removes
// the reader only after the channel has closed.
void RadarMgrModel::acceptTrackDisableReq() {
    const RadarMgrTrackDisableReq req = takeReq<RadarMgrTrackDisableReq>(scxmlEvent(), getId());
    m_savedTrackDisableReq = req;
    m_savedTrackReaderId = req.getReaderId();
}

// Counterpart of enterTrackEnabling: it raises TrackDisable or TrackFail and leaves the answer to
// the handlers below. Because detections are closed here too, a detection stream still in use gets
// no more packets from the library once this has run.
void RadarMgrModel::enterTrackDisabling() {
    logState();
    if (m_simMode) {
        m_ctrl->raise(QStringLiteral("TrackDisable"));
        return;
    }
    m_trackTimer.start(m_periods.track, false, 0);
    // Closing tracks ends the range-velocity maps and the detections too.
    const int closed = setCollect(arlink::KELDA_TRACK, false);
    setSave(arlink::KELDA_TRACK, false);
    setCollect(arlink::KELDA_RVMAP, false);
    setSave(arlink::KELDA_RVMAP, false);
    setCollect(arlink::KELDA_DETECTION, false);
    setSave(arlink::KELDA_DETECTION, false);
    // Checked only after all the channels have been told to close, so a failure on tracks does not
    // leave the others running. The results of the others do not affect the outcome.
    if (closed != 0) {
        Fail fail(QStringLiteral("TrackFail"), QString::fromLatin1(REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("TrackDisable"));
}

// Runs after the channel has closed. A negative reader id removes nothing, and the request still
// succeeds.
void RadarMgrModel::onTrackDisable() {
    logStep("TrackDisable");
    if (m_savedTrackReaderId >= 0) {
        m_trackPktBuf.removeReader(static_cast<uint32_t>(m_savedTrackReaderId));
    }
    RadarMgrTrackDisableRsp rsp(QString::fromLatin1(STATUS_SUCCESS));
    m_ctrl->send(rsp, m_savedTrackDisableReq);
}

// The reader stays registered in the ring. No loss is announced, unlike when enabling fails.
void RadarMgrModel::onTrackDisableFail() {
    const Fail fail = Event::FromVariant<Fail>(scxmlEvent());
    logStep("TrackFail");
    RadarMgrTrackDisableRsp rsp(QString::fromLatin1(STATUS_FAIL), fail.getReason(), fail.getOrigin());
    m_ctrl->send(rsp, m_savedTrackDisableReq);
}

// As in onTrackDisableFail the reader is kept; only the reason differs.
void RadarMgrModel::onTrackDisableTimeout() {
    logStep("TrackTimeout");
    RadarMgrTrackDisableRsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_TIMEOUT),
                                getId());
    m_ctrl->send(rsp, m_savedTrackDisableReq);
}

// Changes only whether status is saved; the channel is neither opened nor closed. The
// configuration still has its say: with status recording off there, recordFlag gives 0 and saving
// is set to off. Simulation has nothing to save and just answers.
void RadarMgrModel::onStatusRecEnableReq() {
    RadarMgrStatusRecEnableReq req = takeReq<RadarMgrStatusRecEnableReq>(scxmlEvent(), getId());
    if (!m_simMode) {
        setSave(arlink::KELDA_STATUS, recordFlag(Config::getInstance()->dataRecordEnable.status) != 0);
    }
    RadarMgrStatusRecEnableRsp rsp(QString::fromLatin1(STATUS_SUCCESS));
    m_ctrl->send(rsp, req);
}

// Turns saving off without asking the configuration, and leaves the status stream itself running.
void RadarMgrModel::onStatusRecDisableReq() {
    RadarMgrStatusRecDisableReq req = takeReq<RadarMgrStatusRecDisableReq>(scxmlEvent(), getId());
    if (!m_simMode) {
        setSave(arlink::KELDA_STATUS, false);
    }
    RadarMgrStatusRecDisableRsp rsp(QString::fromLatin1(STATUS_SUCCESS));
    m_ctrl->send(rsp, req);
}

void RadarMgrModel::refuseStatusRecEnableReq() {
    answerReq<RadarMgrStatusRecEnableReq>(m_ctrl, scxmlEvent(), getId(),
                                          RadarMgrStatusRecEnableRsp(QString::fromLatin1(STATUS_FAIL),
                                                                     QString::fromLatin1(REASON_STATE),
                                                                     getId()));
}

// Serves two kinds of request, told apart by the event's name, because each must be unpacked as
// its own type and answered with its own response. Any other name is treated as a disable request,
// so only these two events may be led here.
void RadarMgrModel::refuseStatusRecReqState() {
    if (scxmlEvent().name() == QLatin1String("RadarMgrStatusRecEnableReq")) {
        refuseStatusRecEnableReq();
        return;
    }
    answerReq<RadarMgrStatusRecDisableReq>(m_ctrl, scxmlEvent(), getId(),
                                           RadarMgrStatusRecDisableRsp(QString::fromLatin1(STATUS_FAIL),
                                                                       QString::fromLatin1(REASON_STATE),
                                                                       getId()));
}

} // namespace kelda
