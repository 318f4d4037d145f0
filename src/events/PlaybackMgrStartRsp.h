/*
 * Answers a start request with what a receiver needs to consume the recording: its time span, plus
 * ids and typed reader pointers for the packet kinds. Everything is set in the constructor and
 * handed out unchanged by const getters, so copies of the response point to the same readers. A
 * receiver takes the pointers of one family, either the arlink ones or those with the Orv suffix,
 * and pairs them with the ids. The packet types are only forward-declared, which is enough because
 * the response stores and returns the pointers without dereferencing them.
 */
#pragma once

#include "common/IPktReader.h"
#include "common/Timestamp.h"
#include "events/DeclareEvent.h"
#include "events/PacketRecords.h"

#include <cstdint>

namespace kelda {

// The recording's span and the readers of the playback manager's buffers. Only the pointers of the
// recording's family are set; the reader ids of status, track, measurement and detection serve both.
// All zero or null when the start failed. The buffers outlive every copy of the response.
class PlaybackMgrStartRsp : public StatusEvent {
    KELDA_EVENT_CLASS(PlaybackMgrStartRsp)

    // The two times come last here although they are the first fields.
    explicit PlaybackMgrStartRsp(
        const QString& status = STATUS_SUCCESS, const QString& reason = REASON_NONE,
        const QString& origin = UNSPECIFIED, int32_t statusReaderId = 0,
        IPktReader<arlink::status_packet>* statusReader = nullptr, int32_t trackReaderId = 0,
        IPktReader<arlink::track_packet_extended>* trackReader = nullptr, int32_t measReaderId = 0,
        IPktReader<arlink::meas_packet>* measReader = nullptr, int32_t detReaderId = 0,
        IPktReader<arlink::detection_packet>* detReader = nullptr, int32_t rvmapReaderId = 0,
        IPktReader<arlink::rvmap_packet>* rvmapReader = nullptr, int32_t kinemReaderId = 0,
        IPktReader<::status_packet_t>* statusReaderOrv = nullptr,
        IPktReader<::track_packet_t>* trackReaderOrv = nullptr,
        IPktReader<::measurement_packet_t>* measReaderOrv = nullptr,
        IPktReader<::detection_packet_t>* detReaderOrv = nullptr,
        IPktReader<::kinematics_packet_t>* kinemReaderOrv = nullptr, const Timestamp& startTime = Timestamp(),
        const Timestamp& endTime = Timestamp())
        : StatusEvent(QStringLiteral("PlaybackMgrStartRsp"), status, reason, origin), m_startTime(startTime),
          m_endTime(endTime), m_statusReaderId(statusReaderId), m_statusReader(statusReader),
          m_trackReaderId(trackReaderId), m_trackReader(trackReader), m_measReaderId(measReaderId),
          m_measReader(measReader), m_detReaderId(detReaderId), m_detReader(detReader),
          m_rvmapReaderId(rvmapReaderId), m_rvmapReader(rvmapReader), m_kinemReaderId(kinemReaderId),
          m_statusReaderOrv(statusReaderOrv), m_trackReaderOrv(trackReaderOrv),
          m_measReaderOrv(measReaderOrv), m_detReaderOrv(detReaderOrv), m_kinemReaderOrv(kinemReaderOrv) {}

    const Timestamp& getStartTime() const { return m_startTime; }
    const Timestamp& getEndTime() const { return m_endTime; }
    int32_t getStatusReaderId() const { return m_statusReaderId; }
    IPktReader<arlink::status_packet>* getStatusReader() const { return m_statusReader; }
    int32_t getTrackReaderId() const { return m_trackReaderId; }
    IPktReader<arlink::track_packet_extended>* getTrackReader() const { return m_trackReader; }
    int32_t getMeasReaderId() const { return m_measReaderId; }
    IPktReader<arlink::meas_packet>* getMeasReader() const { return m_measReader; }
    int32_t getDetReaderId() const { return m_detReaderId; }
    IPktReader<arlink::detection_packet>* getDetReader() const { return m_detReader; }
    int32_t getRvmapReaderId() const { return m_rvmapReaderId; }
    IPktReader<arlink::rvmap_packet>* getRvmapReader() const { return m_rvmapReader; }
    int32_t getKinemReaderId() const { return m_kinemReaderId; }
    IPktReader<::status_packet_t>* getStatusReaderOrv() const { return m_statusReaderOrv; }
    IPktReader<::track_packet_t>* getTrackReaderOrv() const { return m_trackReaderOrv; }
    IPktReader<::measurement_packet_t>* getMeasReaderOrv() const { return m_measReaderOrv; }
    IPktReader<::detection_packet_t>* getDetReaderOrv() const { return m_detReaderOrv; }
    IPktReader<::kinematics_packet_t>* getKinemReaderOrv() const { return m_kinemReaderOrv; }

private:
    // Members are initialised in declaration order, so the constructor's initialiser list follows
    // this order and not that of its parameters; keep the two in step when adding a field.
    Timestamp m_startTime;
    Timestamp m_endTime;
    // Goes with m_statusReader or m_statusReaderOrv, whichever is set. 0 is also the default, so
    // the id alone does not tell whether there is a reader: test the pointer.
    int32_t m_statusReaderId;
    // Non-owning, like the other reader pointers: copying the response copies the address, and
    // nothing here frees it.
    IPktReader<arlink::status_packet>* m_statusReader;
    int32_t m_trackReaderId;
    IPktReader<arlink::track_packet_extended>* m_trackReader;
    int32_t m_measReaderId;
    IPktReader<arlink::meas_packet>* m_measReader;
    int32_t m_detReaderId;
    IPktReader<arlink::detection_packet>* m_detReader;
    // Used by the arlink family alone: the range-velocity map has no Orv pointer, so this id pairs
    // only with m_rvmapReader.
    int32_t m_rvmapReaderId;
    IPktReader<arlink::rvmap_packet>* m_rvmapReader;
    // Used by the Orvel family alone: it pairs with m_kinemReaderOrv, the last field, as there is
    // no arlink kinematics reader.
    int32_t m_kinemReaderId;
    // The Orvel records are global structs unrelated to the arlink types, so each kind that both
    // families have needs a second pointer beside its common id.
    IPktReader<::status_packet_t>* m_statusReaderOrv;
    IPktReader<::track_packet_t>* m_trackReaderOrv;
    IPktReader<::measurement_packet_t>* m_measReaderOrv;
    IPktReader<::detection_packet_t>* m_detReaderOrv;
    IPktReader<::kinematics_packet_t>* m_kinemReaderOrv;
};

} // namespace kelda
