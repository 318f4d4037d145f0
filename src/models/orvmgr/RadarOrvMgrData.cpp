// Data ports of a Brenvo radar: subscriptions on request, packet batches written into the ring buffers on
// the library thread with the readers told on the GUI thread, the status port and the data health.

#include "config/Config.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrDataLostInd.h"
#include "events/RadarMgrDetEnableReq.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrKinemEnableReq.h"
#include "events/RadarMgrKinemEnableRsp.h"
#include "events/RadarMgrMeasEnableReq.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrStatusEnableReq.h"
#include "events/RadarMgrStatusEnableRsp.h"
#include "events/RadarMgrStatusRecDisableReq.h"
#include "events/RadarMgrStatusRecDisableRsp.h"
#include "events/RadarMgrStatusRecEnableReq.h"
#include "events/RadarMgrStatusRecEnableRsp.h"
#include "events/RadarMgrTrackEnableReq.h"
#include "events/RadarMgrTrackEnableRsp.h"
#include "models/orvmgr/RadarOrvMgrCallbacks.h"
#include "models/orvmgr/RadarOrvMgrModel.h"

#include <QDateTime>

#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace kelda {

namespace {

// These numbers go to the library's subscribe calls. The small `dataPort` numbers used further
// down are a separate numbering: 0 status, 1 tracks, 2 measurements, 3 detections, 4 kinematics.
constexpr int TRACK_PORT = 29982;
constexpr int DET_PORT = 29981;
constexpr int MEAS_PORT = 29984;
constexpr int KINEM_PORT = 29988;
constexpr int STATUS_PORT = 29979;
constexpr int BEAMS_PORT = 29986;
constexpr int COOKIES_PORT = 29985;

// Applies to the track and kinematics writers; the other kinds wait for the lock without a limit.
// With the pause below, a writer makes at most about 500 attempts before it gives up.
constexpr std::chrono::milliseconds WRITER_LOCK_DEADLINE(100);
constexpr std::chrono::microseconds LOCK_POLL(200);
// Only the text of the report uses this; the test in saveBatch has its own limit, "more than 4",
// and the two must be changed together.
constexpr int64_t DROP_REPORT_SECONDS = 5;

int64_t nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

// A packet as the library hands it over: its header's length, bounded by what the record holds.
size_t packetLength(const uint8_t* packet, size_t recordSize) {
    // Copied byte by byte because the field need not be aligned in the library's buffer. The
    // packet must hold at least the tag and these four bytes. With a record of 512 bytes, a header
    // that says 300 gives 300 and one that says 700 gives 512.
    uint32_t length = 0;
    std::memcpy(&length, packet + TAVIK_TAG_SIZE, sizeof length);
    return length < recordSize ? length : recordSize;
}

// Writes one batch into a kind's buffer: each packet copied outside the lock into the slot at the write
// index and published under it; one indication, to the reader that had read everything, per batch.
template <typename Pkt, uint32_t N, typename Ind>
void saveBatch(RadarOrvMgrModel* model, PktBuf<Pkt, N>& buf, const char* name, int32_t subId,
               const uint8_t* const* packets, uint64_t count, bool deadline, const char* word,
               int32_t* dropCnt, int64_t* dropTime, void (RadarOrvMgrModel::*signal)(Ind)) {
    assert(name && packets);
    Log& log = Log::getInstance();
    // Returns whether the lock is held, and the caller must look at the result. Without a deadline
    // it blocks and returns true; with one it can return false, and then nothing may be unlocked.
    auto lock = [&]() {
        if (!deadline) {
            buf.lock();
            return true;
        }
        // Polled rather than a timed lock: ThreadSanitizer cannot follow this library's timed locks, and
        // the writer must give up after the deadline either way.
        const auto end = std::chrono::steady_clock::now() + WRITER_LOCK_DEADLINE;
        while (!buf.try_lock()) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            std::this_thread::sleep_for(LOCK_POLL);
        }
        return true;
    };
    if (!lock()) {
        // Reported here once; the periodic line counts only packets lost inside a batch.
        log.print(WARN, RADAR, "%s: Dropped %d %s packets.", name, int(count), word);
        return;
    }
    // A batch of an ended subscription can still arrive after the buffer was reset or given to a
    // new one. Its identifier no longer matches the writer's, so the whole batch is turned away
    // before a slot is touched.
    if (buf.getWriterId() != subId) {
        buf.unlock();
        log.print(ERROR, RADAR, "%s: Wrong subrsciption ID.", name);
        return;
    }
    // The lock is given back here and taken anew for each packet, so readers are not kept out for
    // the length of a batch.
    buf.unlock();
    log.print(TRACE, RADAR, "Received %d %s pkts", int(count), word);
    // Stays -1 unless a commit names a reader to wake, and then no indication is sent.
    int32_t readerId = -1;
    QString readerName;
    int32_t dropped = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // Each packet has its own deadline, so one failed attempt costs one packet and the next
        // may still be stored. For a batch of 5 the waiting can add up to half a second.
        if (!lock()) {
            ++dropped;
            continue;
        }
        // When the buffer is full the new packet is dropped, and the packets not yet read are
        // kept.
        if (buf.isFull()) {
            buf.unlock();
            ++dropped;
            continue;
        }
        buf.unlock();
        log.print(TRACE, RADAR, "Saving %s pkt (name = %s)", word, name);
        // The slot can be filled without the lock because readers do not see it until advanceWrite
        // publishes it. The library's packet is copied, so the buffer does not depend on the
        // library's memory.
        Pkt& slot = buf.getWritePkt();
        const size_t length = packetLength(packets[i], sizeof(Pkt));
        std::memcpy(&slot, packets[i], length);
        // A short packet leaves nothing of an older one behind it.
        std::memset(reinterpret_cast<uint8_t*>(&slot) + length, 0, sizeof(Pkt) - length);
        // The commit checks the writer again: the buffer may have been handed to a new subscription.
        const bool committed = buf.advanceWrite(subId, [&](uint32_t id, const QString& reader) {
            readerId = int32_t(id);
            readerName = reader;
        });
        // A refused commit leaves the packet unpublished, so it is counted as dropped like one
        // that found no room.
        if (!committed) {
            ++dropped;
        }
    }
    // Kinds with a counter gather their losses over several batches and report them together, so a
    // busy port does not fill the log. The time is renewed at each interval, even when there is
    // nothing to report.
    if (dropCnt) {
        *dropCnt += dropped;
        const int64_t now = nowSeconds();
        // With the last interval begun at second 100, second 104 gives 4 and waits, and second 105
        // gives 5 and reports. If the clock was set back, the negative difference turns into a
        // huge unsigned number, so the interval ends at once instead of hanging until the clock
        // catches up.
        if (uint32_t(now - *dropTime) > 4) {
            *dropTime = now;
            if (*dropCnt != 0) {
                log.print(WARN, RADAR, "%s: Dropped %d %s packets in last %ds.", name, *dropCnt, word,
                          int(DROP_REPORT_SECONDS));
                *dropCnt = 0;
            }
        }
    } else if (dropped > 0) {
        // Without a counter, as for status packets, the losses of each batch are reported right
        // away.
        log.print(WARN, RADAR, "%s: Dropped %d %s packets.", name, dropped, word);
    }
    // Sent once after the loop: a batch of 20 packets wakes the reader once, and it then finds all
    // the packets published so far.
    if (readerId >= 0) {
        log.print(TRACE, RADAR, "Sending %s to %s", Ind().getName().toLatin1().constData(),
                  readerName.toLocal8Bit().constData());
        Ind ind(readerName, readerId);
        emit(model->*signal)(ind);
    }
}

const char* kindName(uint32_t kindBit) {
    switch (kindBit) {
    case TAVIK_BEAMS:
        return "beam";
    case TAVIK_DETECTIONS:
        return "detection";
    case TAVIK_MEASUREMENTS:
        return "measurement";
    case TAVIK_COOKIES:
        return "cookie";
    case TAVIK_TRACKS:
        return "track";
    case TAVIK_STATUS:
        return "status";
    case TAVIK_KINEMATICS:
        return "kinematics";
    default:
        return "unknown";
    }
}

// A failed write stops only that kind's recording; the operator must hear of it.
bool reportRecordingFailure(RadarOrvMgrModel* model, int status, uint32_t kindBit) {
    // Returns true when the status was a recording failure and has been dealt with. The callers
    // then leave the port alone, since its data still flows.
    if (status != TAVIK_STATUS_RECORDING_FAILED) {
        return false;
    }
    Event e(QStringLiteral("RecordingFailed"), model->getId());
    // The kind's bit travels in the sequence number, and reportRecordingFailed turns it back into
    // a word for the operator.
    e.setSeq(kindBit);
    emit model->signalEvent(e);
    return true;
}

void portError(tavik_context* ctx, int status, const char* event, uint32_t kindBit) {
    RadarOrvMgrModel* model = OrvCallbacks::modelOf(ctx);
    // The recording failure is tested before the port event goes out; otherwise a file that cannot
    // be written would be handled as a lost connection.
    if (status == 0 || reportRecordingFailure(model, status, kindBit)) {
        return;
    }
    emit model->signalEvent(Event(QString::fromLatin1(event), model->getId()));
}

// A port no state of the manager depends on: its failure is only logged.
void logPortError(tavik_context* ctx, int status, const char* word, uint32_t kindBit) {
    if (status != 0 && !reportRecordingFailure(OrvCallbacks::modelOf(ctx), status, kindBit)) {
        Log::getInstance().print(ERROR, RADAR, "%s: %s connect callback, error %d",
                                 tavik_get_context_name(ctx), word, status);
    }
}

using SavePkts = void (RadarOrvMgrModel::*)(const char*, int32_t, const uint8_t* const*, uint64_t);

void deliverPkts(tavik_context* ctx, int status, const char* word, const char* event, SavePkts save,
                 int32_t subId, const uint8_t* const* packets, uint64_t count) {
    const char* name = tavik_get_context_name(ctx);
    Log::getInstance().print(DEBUG, RADAR, "%s: %s read callback %d", name, word, status);
    RadarOrvMgrModel* model = OrvCallbacks::modelOf(ctx);
    // The packets are stored here, on the library's thread. Only a read error goes to the GUI
    // thread as an event, and in that case `packets` is not looked at.
    if (status == 0) {
        (model->*save)(name, subId, packets, count);
        return;
    }
    Log::getInstance().print(WARN, RADAR, "%s: %s tavik read error", name, word);
    emit model->signalEvent(Event(QString::fromLatin1(event), model->getId()));
}

} // namespace

// ---- Library callbacks -----------------------------------------------------------------------------------

void OrvCallbacks::trackReadCallback(tavik_context* ctx, int status, int32_t subId,
                                     const uint8_t* const* packets, uint64_t count) {
    // A read error raises the same event as a failed connection in trackConnectCallback, so the
    // manager handles both in one place. The other kinds are paired in the same way.
    deliverPkts(ctx, status, "track", "TrackConnError", &RadarOrvMgrModel::saveTrackPkts, subId, packets,
                count);
}

void OrvCallbacks::detReadCallback(tavik_context* ctx, int status, int32_t subId,
                                   const uint8_t* const* packets, uint64_t count) {
    deliverPkts(ctx, status, "det", "DetConnError", &RadarOrvMgrModel::saveDetPkts, subId, packets, count);
}

void OrvCallbacks::measReadCallback(tavik_context* ctx, int status, int32_t subId,
                                    const uint8_t* const* packets, uint64_t count) {
    deliverPkts(ctx, status, "meas", "MeasConnError", &RadarOrvMgrModel::saveMeasPkts, subId, packets, count);
}

void OrvCallbacks::kinemReadCallback(tavik_context* ctx, int status, int32_t subId,
                                     const uint8_t* const* packets, uint64_t count) {
    deliverPkts(ctx, status, "kinematics", "KinemConnError", &RadarOrvMgrModel::saveKinemPkts, subId, packets,
                count);
}

void OrvCallbacks::statusReadCallback(tavik_context* ctx, int status, int32_t subId,
                                      const uint8_t* const* packets, uint64_t count) {
    deliverPkts(ctx, status, "status", "StatusConnError", &RadarOrvMgrModel::saveStatusPkts, subId, packets,
                count);
}

void OrvCallbacks::trackConnectCallback(tavik_context* ctx, int status) {
    portError(ctx, status, "TrackConnError", TAVIK_TRACKS);
}

void OrvCallbacks::detConnectCallback(tavik_context* ctx, int status) {
    portError(ctx, status, "DetConnError", TAVIK_DETECTIONS);
}

void OrvCallbacks::measConnectCallback(tavik_context* ctx, int status) {
    portError(ctx, status, "MeasConnError", TAVIK_MEASUREMENTS);
}

void OrvCallbacks::kinemConnectCallback(tavik_context* ctx, int status) {
    portError(ctx, status, "KinemConnError", TAVIK_KINEMATICS);
}

void OrvCallbacks::statusConnectCallback(tavik_context* ctx, int status) {
    portError(ctx, status, "StatusConnError", TAVIK_STATUS);
}

void OrvCallbacks::beamsConnectCallback(tavik_context* ctx, int status) {
    logPortError(ctx, status, "beams", TAVIK_BEAMS);
}

void OrvCallbacks::cookiesConnectCallback(tavik_context* ctx, int status) {
    logPortError(ctx, status, "cookies", TAVIK_COOKIES);
}

void RadarOrvMgrModel::saveTrackPkts(const char* name, int32_t subId, const uint8_t* const* packets,
                                     uint64_t count) {
    // The deadline is on: a reader that holds the lock too long costs packets but cannot stall the
    // library's thread without end.
    saveBatch(this, m_trackBuf, name, subId, packets, count, true, "track", &m_trackDropCnt, &m_trackDropTime,
              &RadarOrvMgrModel::signalTrackDataInd);
}

void RadarOrvMgrModel::saveDetPkts(const char* name, int32_t subId, const uint8_t* const* packets,
                                   uint64_t count) {
    // No deadline: the writer waits until the lock is free, so here packets are lost to a full
    // buffer or a changed subscription, not to a held lock.
    saveBatch(this, m_detBuf, name, subId, packets, count, false, "det", &m_detDropCnt, &m_detDropTime,
              &RadarOrvMgrModel::signalDetDataInd);
}

void RadarOrvMgrModel::saveMeasPkts(const char* name, int32_t subId, const uint8_t* const* packets,
                                    uint64_t count) {
    saveBatch(this, m_measBuf, name, subId, packets, count, false, "meas", &m_measDropCnt, &m_measDropTime,
              &RadarOrvMgrModel::signalMeasDataInd);
}

void RadarOrvMgrModel::saveKinemPkts(const char* name, int32_t subId, const uint8_t* const* packets,
                                     uint64_t count) {
    saveBatch(this, m_kinemBuf, name, subId, packets, count, true, "kinematics", &m_kinemDropCnt,
              &m_kinemDropTime, &RadarOrvMgrModel::signalKinemDataInd);
}

void RadarOrvMgrModel::saveStatusPkts(const char* name, int32_t subId, const uint8_t* const* packets,
                                      uint64_t count) {
    // The null counters select the report per batch in saveBatch.
    saveBatch(this, m_statusBuf, name, subId, packets, count, false, "status", nullptr, nullptr,
              &RadarOrvMgrModel::signalStatusDataInd);
}

// ---- Enabling and disabling on the GUI thread
// ---------------------------------------------------------------

bool RadarOrvMgrModel::recordKind(bool flag) const {
    // The master switch overrules the flag of the single kind, so both must be set before anything
    // is recorded.
    return flag && Config::getInstance()->dataRecordEnable.masterRecord;
}

int32_t RadarOrvMgrModel::newSubscriptionId() {
    uint32_t id = m_ctrl->getSequenceMap().nextSeq();
    // 0 means "no writer"; identifiers travel as signed numbers.
    while (id == 0 || id > 0x7FFFFFFFu) {
        // A number such as 0x80000000 would turn negative as a signed identifier, so it is passed
        // over and the next one drawn.
        id = m_ctrl->getSequenceMap().nextSeq();
    }
    return int32_t(id);
}

template <typename Req, typename Rsp, typename Buf>
void RadarOrvMgrModel::enableKind(Buf& buf, const DataKind& kind, const QString& readerName, int32_t* dropCnt,
                                  int64_t* dropTime, uint32_t* lastCount, bool* lostFlag,
                                  Rsp (*makeRsp)(const QString&, const QString&, const QString&, int32_t,
                                                 Buf*)) {
    Req req = decodeAndLog<Req>();
    const int32_t id = newSubscriptionId();
    // The buffer gets the new writer identifier and its reader before the subscription starts.
    // Packets may arrive on the library's thread as soon as subscribe is called, and saveBatch
    // would reject them if the buffer did not yet know their identifier.
    buf.reset(id);
    const int32_t readerId = buf.addReader(readerName);
    if (dropCnt) {
        *dropCnt = 0;
        *dropTime = nowSeconds();
    }
    *lastCount = 0;
    // A kind with no record bit, which is how status is described, is not recorded here whatever
    // its flag says.
    const bool record =
        kind.recordBit != 0 && recordKind(kind.recordFlag(Config::getInstance()->dataRecordEnable));
    const char* reason = REASON_API;
    int rc = -1;
    if (record && !m_recordingFolderCurrent) {
        // Recording asked for, but this activation made no folder: never record into an older one.
        reason = REASON_CONFIG;
    } else {
        // Subscribing and recording count as one step: the codes are added, so a recording that
        // cannot start fails the whole request even though the subscription went through.
        rc = kind.subscribe(m_ctx, kind.port, id, kind.onConnect, kind.onPackets);
        if (record) {
            rc += tavik_start_recording(m_ctx, kind.recordBit, m_recordingFolder.toLocal8Bit().constData());
        }
    }
    if (rc != 0) {
        // With REASON_CONFIG nothing was started, so there is nothing to undo. Otherwise both
        // parts are taken back, because the sum does not tell which one failed.
        if (reason != REASON_CONFIG) {
            kind.unsubscribe(m_ctx);
            if (kind.recordBit != 0) {
                tavik_stop_recording(m_ctx, kind.recordBit);
            }
        }
        // Identifier 0 means the buffer has no writer, so packets still under way from this
        // attempt are refused.
        buf.reset(0);
        Rsp rsp = makeRsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(reason), getId(), 0, nullptr);
        m_ctrl->send(rsp, req);
        // The requester has its answer; this tells the connected client as well. With the flag
        // set, checkHealth announces the recovery once packets arrive after a later attempt.
        sendDataLost(kind.dataPort, true);
        if (lostFlag) {
            *lostFlag = true;
        }
        return;
    }
    // On success the lost flag is left as it is: an earlier loss counts as over when checkHealth
    // sees packets, not when the subscription starts.
    Rsp rsp = makeRsp(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                      QString::fromLatin1(UNSPECIFIED), readerId, &buf);
    m_ctrl->send(rsp, req);
    // Raised after the response, so the requester's answer is sent before the manager acts on the
    // enabled state.
    raiseNamed(kind.raised);
}

namespace {

template <typename Rsp, typename Buf>
Rsp makeEnableRsp(const QString& status, const QString& reason, const QString& origin, int32_t readerId,
                  Buf* buf) {
    // The responses of these kinds take one more pointer before the buffer, and it is left null.
    // The kinematics response has no such parameter and therefore needs a function of its own
    // below.
    return Rsp(status, reason, origin, readerId, nullptr, buf);
}

RadarMgrKinemEnableRsp makeKinemRsp(const QString& status, const QString& reason, const QString& origin,
                                    int32_t readerId, PktBuf<kinematics_packet_t, 200>* buf) {
    return RadarMgrKinemEnableRsp(status, reason, origin, readerId, buf);
}

} // namespace

void RadarOrvMgrModel::enableTracks() {
    static const DataKind kind{TRACK_PORT,
                               TAVIK_TRACKS,
                               [](const DataRecordConfig& r) { return r.track; },
                               &tavik_subscribe_tracks,
                               &tavik_unsubscribe_tracks,
                               &OrvCallbacks::trackConnectCallback,
                               &OrvCallbacks::trackReadCallback,
                               1,
                               "TrackEnable"};
    // The client that activated the radar becomes the reader, and its identifier in the buffer
    // goes back in the response.
    enableKind<RadarMgrTrackEnableReq>(m_trackBuf, kind, m_activateClient, &m_trackDropCnt, &m_trackDropTime,
                                       &m_trackLastCount, &m_trackLost,
                                       &makeEnableRsp<RadarMgrTrackEnableRsp, PktBuf<track_packet_t, 1000>>);
}

void RadarOrvMgrModel::enableDets() {
    static const DataKind kind{DET_PORT,
                               TAVIK_DETECTIONS,
                               [](const DataRecordConfig& r) { return r.detection; },
                               &tavik_subscribe_detections,
                               &tavik_unsubscribe_detections,
                               &OrvCallbacks::detConnectCallback,
                               &OrvCallbacks::detReadCallback,
                               3,
                               "DetEnable"};
    enableKind<RadarMgrDetEnableReq>(m_detBuf, kind, m_activateClient, &m_detDropCnt, &m_detDropTime,
                                     &m_detLastCount, &m_detLost,
                                     &makeEnableRsp<RadarMgrDetEnableRsp, PktBuf<detection_packet_t, 200>>);
}

void RadarOrvMgrModel::enableMeas() {
    static const DataKind kind{MEAS_PORT,
                               TAVIK_MEASUREMENTS,
                               [](const DataRecordConfig& r) { return r.measurement; },
                               &tavik_subscribe_measurements,
                               &tavik_unsubscribe_measurements,
                               &OrvCallbacks::measConnectCallback,
                               &OrvCallbacks::measReadCallback,
                               2,
                               "MeasEnable"};
    enableKind<RadarMgrMeasEnableReq>(
        m_measBuf, kind, m_activateClient, &m_measDropCnt, &m_measDropTime, &m_measLastCount, &m_measLost,
        &makeEnableRsp<RadarMgrMeasEnableRsp, PktBuf<measurement_packet_t, 400>>);
}

void RadarOrvMgrModel::enableKinems() {
    static const DataKind kind{KINEM_PORT,
                               TAVIK_KINEMATICS,
                               [](const DataRecordConfig& r) { return r.kinematics; },
                               &tavik_subscribe_kinematics,
                               &tavik_unsubscribe_kinematics,
                               &OrvCallbacks::kinemConnectCallback,
                               &OrvCallbacks::kinemReadCallback,
                               4,
                               "KinemEnable"};
    // No lost flag is given because checkHealth does not watch kinematics; its last count is reset
    // but not judged.
    enableKind<RadarMgrKinemEnableReq>(m_kinemBuf, kind, m_activateClient, &m_kinemDropCnt, &m_kinemDropTime,
                                       &m_kinemLastCount, nullptr, &makeKinemRsp);
}

void RadarOrvMgrModel::enableStatus() {
    // The status recording has requests of its own.
    static const DataKind kind{STATUS_PORT,
                               0,
                               [](const DataRecordConfig& r) { return r.status; },
                               &tavik_subscribe_status,
                               &tavik_unsubscribe_status,
                               &OrvCallbacks::statusConnectCallback,
                               &OrvCallbacks::statusReadCallback,
                               0,
                               "StatusEnable"};
    // The status reader is the client that connected, not the one that activated the radar.
    enableKind<RadarMgrStatusEnableReq>(
        m_statusBuf, kind, m_connectClient, nullptr, nullptr, &m_statusLastCount, &m_statusLost,
        &makeEnableRsp<RadarMgrStatusEnableRsp, PktBuf<status_packet_t, 200>>);
}

void RadarOrvMgrModel::refuseEnable() {
    refuseUnhandled();
}

void RadarOrvMgrModel::answerDisable() {
    refuseUnhandled();
}

void RadarOrvMgrModel::disableKind(const char* raised) {
    // The request is dealt with first and the event raised after it. The unsubscribing is not done
    // here: it belongs to the exit functions below, so it also happens when the enabled state is
    // left for another reason.
    refuseUnhandled();
    raiseNamed(raised);
}

void RadarOrvMgrModel::exitTrackEnabled() {
    // The library is told to stop before the buffer loses its writer, and a batch that still comes
    // in afterwards fails the identifier check in saveBatch. Stopping the recording is requested
    // whether or not one was started. The other exit functions keep the same order.
    tavik_unsubscribe_tracks(m_ctx);
    tavik_stop_recording(m_ctx, TAVIK_TRACKS);
    m_trackBuf.reset(0);
}

void RadarOrvMgrModel::exitDetEnabled() {
    tavik_unsubscribe_detections(m_ctx);
    tavik_stop_recording(m_ctx, TAVIK_DETECTIONS);
    m_detBuf.reset(0);
}

void RadarOrvMgrModel::exitMeasEnabled() {
    tavik_unsubscribe_measurements(m_ctx);
    tavik_stop_recording(m_ctx, TAVIK_MEASUREMENTS);
    m_measBuf.reset(0);
}

void RadarOrvMgrModel::exitKinemEnabled() {
    tavik_unsubscribe_kinematics(m_ctx);
    tavik_stop_recording(m_ctx, TAVIK_KINEMATICS);
    m_kinemBuf.reset(0);
}

void RadarOrvMgrModel::exitStatusEnabled() {
    tavik_unsubscribe_status(m_ctx);
    // A status recording started by its own request also ends here, together with the status
    // subscription.
    tavik_stop_recording(m_ctx, TAVIK_STATUS);
    m_statusBuf.reset(0);
}

void RadarOrvMgrModel::enterActive() {
    logState();
    m_healthTimer.start(m_periods.health, true, 0);
    const DataRecordConfig& record = Config::getInstance()->dataRecordEnable;
    // A folder counts only if this activation made it. A path left from an earlier one must not
    // receive new data.
    const bool folder = m_recordingFolderCurrent && !m_recordingFolder.isEmpty();
    const QByteArray path = m_recordingFolder.toLocal8Bit();
    if (folder) {
        tavik_get_all_parameters(m_ctx, path.constData());
    }
    if (record.masterRecord && record.cookies) {
        // The read callback is null because the packets are not used in the program; the
        // subscription serves the recording alone. Failures here are logged and do not stop the
        // activation.
        const int rc = tavik_subscribe_cookies(m_ctx, COOKIES_PORT, newSubscriptionId(),
                                               &OrvCallbacks::cookiesConnectCallback, nullptr);
        if (rc != 0) {
            Log::getInstance().print(ERROR, RADAR, "%s: Unable to subscribe to cookies port, error %d",
                                     nameBytes().constData(), rc);
        } else {
            // Without a folder the result is set to -1, so the code below handles a missing folder
            // and a failed start alike and gives the subscription up, as it would have no purpose.
            const int recRc = folder ? tavik_start_recording(m_ctx, TAVIK_COOKIES, path.constData()) : -1;
            if (recRc != 0) {
                tavik_unsubscribe_cookies(m_ctx);
                Log::getInstance().print(ERROR, RADAR, "%s: Unable to setup cookies recording, error %d",
                                         nameBytes().constData(), recRc);
            }
        }
    }
    // Handled apart from the cookies, so a failure of one leaves the other running.
    if (record.masterRecord && record.beams) {
        const int rc = tavik_subscribe_beams(m_ctx, BEAMS_PORT, newSubscriptionId(),
                                             &OrvCallbacks::beamsConnectCallback, nullptr);
        if (rc != 0) {
            Log::getInstance().print(ERROR, RADAR, "%s: Unable to subscribe to beams port, error %d",
                                     nameBytes().constData(), rc);
        } else {
            const int recRc = folder ? tavik_start_recording(m_ctx, TAVIK_BEAMS, path.constData()) : -1;
            if (recRc != 0) {
                tavik_unsubscribe_beams(m_ctx);
                Log::getInstance().print(ERROR, RADAR, "%s: Unable to setup beams recording, error %d",
                                         nameBytes().constData(), recRc);
            }
        }
    }
}

void RadarOrvMgrModel::exitActive() {
    // Called without checking what enterActive managed to start; the results are not used.
    tavik_unsubscribe_cookies(m_ctx);
    tavik_stop_recording(m_ctx, TAVIK_COOKIES);
    tavik_unsubscribe_beams(m_ctx);
    tavik_stop_recording(m_ctx, TAVIK_BEAMS);
}

void RadarOrvMgrModel::sendDataLost(int32_t dataPort, bool error) {
    // `error` true announces a loss and false a recovery. Both go to the client that connected,
    // even for data whose reader is the activating client.
    RadarMgrDataLostInd ind(m_connectClient, dataPort, error);
    m_ctrl->send(ind);
}

void RadarOrvMgrModel::onConnError(int32_t dataPort, bool* lostFlag) {
    // The loss is announced at once, without waiting for the next health check. The flag lets
    // checkHealth announce the recovery; it is null for a kind that is not watched.
    sendDataLost(dataPort, true);
    if (lostFlag) {
        *lostFlag = true;
    }
}

void RadarOrvMgrModel::reportRecordingFailed(uint32_t kindBit) {
    // The index counts from 0 and the operator's numbering from 1, so index 0 is shown as "Radar
    // 1".
    const QString message =
        QStringLiteral("Radar %1: recording of %2 data stopped, its file could not be written.")
            .arg(m_radarIdx + 1)
            .arg(QString::fromLatin1(kindName(kindBit)));
    Log::getInstance().print(ERROR, RADAR, "%s: %s", nameBytes().constData(),
                             message.toLocal8Bit().constData());
    sendDialog(QStringLiteral("Radar Error"), message, GuiMgrDialogReq::BUTTONS_OK);
}

// ---- Status recording ------------------------------------------------------------------------------------

void RadarOrvMgrModel::startStatusRecording() {
    RadarMgrStatusRecEnableReq req = decodeAndLog<RadarMgrStatusRecEnableReq>();
    const char* status = STATUS_SUCCESS;
    const char* reason = REASON_NONE;
    // The configuration is checked before the library is called. REASON_CONFIG therefore means
    // that nothing was tried, and REASON_API that the library refused.
    if (!recordKind(Config::getInstance()->dataRecordEnable.status) || !m_recordingFolderCurrent) {
        status = STATUS_FAIL;
        reason = REASON_CONFIG;
    } else if (tavik_start_recording(m_ctx, TAVIK_STATUS, m_recordingFolder.toLocal8Bit().constData()) != 0) {
        status = STATUS_FAIL;
        reason = REASON_API;
    }
    RadarMgrStatusRecEnableRsp rsp(status, reason,
                                   status == STATUS_SUCCESS ? QString::fromLatin1(UNSPECIFIED) : getId());
    m_ctrl->send(rsp, req);
}

void RadarOrvMgrModel::stopStatusRecording() {
    RadarMgrStatusRecDisableReq req = decodeAndLog<RadarMgrStatusRecDisableReq>();
    // The library's return code alone decides the answer; the configuration is not consulted, so a
    // recording can be stopped after its flag was switched off.
    const bool ok = tavik_stop_recording(m_ctx, TAVIK_STATUS) == 0;
    RadarMgrStatusRecDisableRsp rsp(ok ? STATUS_SUCCESS : STATUS_FAIL, ok ? REASON_NONE : REASON_API,
                                    ok ? QString::fromLatin1(UNSPECIFIED) : getId());
    m_ctrl->send(rsp, req);
}

// ---- Data health
// -------------------------------------------------------------------------------------------

void RadarOrvMgrModel::setTrackHealthRate(float rateHz) {
    constexpr uint32_t BASE_TICKS = 5;
    // A new rate starts a new count, so ticks gathered under the old divisor do not shorten the
    // first period.
    m_trackHealthCnt = 0;
    if (rateHz >= 1.0f) {
        m_trackHealthDiv = 1;
        return;
    }
    // Written as a negation so that NaN, for which each comparison is false, ends up here together
    // with zero and negative rates.
    if (!(rateHz > 0.0f)) {
        // No track period to wait for (0, or a value that is no rate at all): the base period alone.
        m_trackHealthDiv = BASE_TICKS;
        return;
    }
    // One extra tick per full 2 s of the track period. A period too long to count (a tiny rate makes
    // it infinite in single precision) saturates instead of overflowing the conversion.
    const double extraTicks = double((1000.0f / rateHz) / 2000.0f);
    // A rate of 0.5 Hz has a period of 2000 ms, so 1 + 5 = 6 ticks; 0.1 Hz gives 5 + 5 = 10; 0.8
    // Hz gives 0.625, cut to 0, so 5. The limit leaves room for the 5 added afterwards, so the sum
    // cannot wrap.
    m_trackHealthDiv =
        extraTicks >= double(UINT32_MAX - BASE_TICKS) ? UINT32_MAX : uint32_t(extraTicks) + BASE_TICKS;
}

void RadarOrvMgrModel::checkHealth(int32_t dataPort) {
    struct Kind {
        const char* word;
        bool* lost;
        uint32_t* lastCount;
    };
    // Points to the flag and last count of the chosen kind, so that one verdict at the end serves
    // all four.
    Kind kind{};
    uint32_t count = 0;
    switch (dataPort) {
    case 0:
        kind = {"status", &m_statusLost, &m_statusLastCount};
        // The library's thread moves the count, so it is read under the lock, which is held for
        // just that one read.
        m_statusBuf.lock();
        count = m_statusBuf.getCount();
        m_statusBuf.unlock();
        break;
    case 1:
        kind = {"track", &m_trackLost, &m_trackLastCount};
        m_trackBuf.lock();
        count = m_trackBuf.getCount();
        m_trackBuf.unlock();
        break;
    case 2:
        kind = {"meas", &m_measLost, &m_measLastCount};
        m_measBuf.lock();
        count = m_measBuf.getCount();
        m_measBuf.unlock();
        break;
    case 3:
        kind = {"det", &m_detLost, &m_detLastCount};
        m_detBuf.lock();
        count = m_detBuf.getCount();
        m_detBuf.unlock();
        break;
    default:
        // Other ports, such as 4 for kinematics, get no verdict.
        return;
    }
    // Packets since the last verdict: the buffer counts every packet since its reset.
    const uint32_t fresh = count - *kind.lastCount;
    // The difference is unsigned and stays right when the counter wraps: from 4294967290 to 4
    // makes 10 new packets. It relies on enableKind setting the last count to 0 together with the
    // buffer's reset.
    Log::getInstance().print(DEBUG, RADAR, "%s: HealthTimeout: %s writeCnt = %d", nameBytes().constData(),
                             kind.word, int(fresh));
    // Slow tracks are judged only at every m_trackHealthDiv-th tick. The early return leaves the
    // last count alone, so packets add up over the ticks: with a divisor of 6, five ticks pass
    // without a verdict and the sixth judges all six.
    if (dataPort == 1) {
        ++m_trackHealthCnt;
        if (m_trackHealthCnt < m_trackHealthDiv) {
            return;
        }
        m_trackHealthCnt = 0;
    }
    *kind.lastCount = count;
    if (fresh != 0) {
        // The recovery is sent once, when the flag goes from lost to present; further ticks with
        // data stay silent.
        if (*kind.lost) {
            sendDataLost(dataPort, false);
            *kind.lost = false;
        }
        return;
    }
    // Sent at each verdict without packets, not just at the first, so the client is told again for
    // as long as the data stays away.
    sendDataLost(dataPort, true);
    *kind.lost = true;
}

} // namespace kelda
