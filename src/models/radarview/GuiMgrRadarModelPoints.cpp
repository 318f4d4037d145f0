// How the radar view shows the latest measurements and detections of its radar.

#include "models/radarview/GuiMgrRadarModel.h"

#include "arlink/detection_packet.h"
#include "arlink/meas_packet.h"
#include "common/Log.h"
#include "tavik.h"

namespace kelda {

namespace {
// One drain of a point reader: all packets since the last drain, then the rows that fell out are freed.
template <typename Pkt, typename OnPacket>
void drainPoints(MeasModel& model, IPktReader<Pkt>* reader, uint32_t id, OnPacket onPacket) {
    // The old row count is needed for the last line. Going from 10 points to 4 gives max(4, 10) -
    // 1 = 9, so the rows that fell out are reported too; going from 3 to 8 gives 7.
    const int32_t previous = model.count();
    // startPacket and clearUnused bracket the reading: rows not filled in between are the ones
    // removed. A drain without packets therefore still drops the old points.
    model.startPacket();
    if (reader != nullptr) {
        reader->read(id, [&onPacket](const Pkt& packet) {
            onPacket(ByteView::of(packet));
            return true;
        });
    }
    model.clearUnused();
    model.notifyRows(std::max(model.count(), previous) - 1);
}
} // namespace

// Returning before drainPoints matters, because a drain without a reader would still run
// startPacket and clearUnused and so take away the points now shown.
void GuiMgrRadarModel::readMeasPackets(IPktReader<arlink::meas_packet>* reader, uint32_t id) {
    if (reader == nullptr) {
        return;
    }
    drainPoints(*m_measModel, reader, id, [this](const ByteView& packet) {
        const uint32_t n = ArlinkMeasurementFields::count(packet);
        for (uint32_t i = 0; i < n; ++i) {
            const ArlinkMeasurementFields m = ArlinkMeasurementFields::read(packet, i);
            // Value initialisation leaves the fields that are not filled below at zero instead of
            // undefined.
            arlink::meas_data record{};
            record.az = m.az;
            record.el = m.el;
            record.r = m.range;
            record.rcsEst = m.rcsEst;
            record.vradial = m.vradial;
            record.nDetections = m.nDetections;
            // The radar reports angles and range relative to itself. They become a vector first,
            // and m_radarPlacement then turns that into a place on the map.
            const Vec3f v = azElRangeToVector(m.az, m.el, m.range);
            m_measModel->addDetection(record, m_radarPlacement.toCoordinate(v, m.range));
        }
    });
}

// Works as readMeasPackets does, but fills the detection model. A detection brings no count of
// detections, so nDetections stays 0 in its record.
void GuiMgrRadarModel::readDetectionPackets(IPktReader<arlink::detection_packet>* reader, uint32_t id) {
    if (reader == nullptr) {
        return;
    }
    drainPoints(*m_detModel, reader, id, [this](const ByteView& packet) {
        const uint32_t n = ArlinkDetectionFields::count(packet);
        for (uint32_t i = 0; i < n; ++i) {
            const ArlinkDetectionFields d = ArlinkDetectionFields::read(packet, i);
            arlink::meas_data record{};
            record.az = d.az;
            record.el = d.el;
            record.r = d.range;
            record.rcsEst = d.rcsEst;
            record.vradial = d.vradial;
            const Vec3f v = azElRangeToVector(d.az, d.el, d.range);
            m_detModel->addDetection(record, m_radarPlacement.toCoordinate(v, d.range));
        }
    });
}

void GuiMgrRadarModel::readOrvMeasPackets(IPktReader<::measurement_packet_t>* reader, uint32_t id) {
    if (reader == nullptr) {
        return;
    }
    // Each Orvel packet carries a single measurement, so there is no inner loop. Its position is
    // already earth-centred and needs no radar placement.
    drainPoints(*m_measModel, reader, id, [this](const ByteView& packet) {
        const OrvMeasurementFields m = OrvMeasurementFields::read(packet);
        // Returning leaves only this packet out; the drain goes on with the next one.
        if (m.heartbeatId == 0) {
            Log::getInstance().print(DEBUG, UI, "Filtered null heartbeat measurement.");
            return;
        }
        const QGeoCoordinate position =
            ecefToGeoCoordinate(m.positionEcef[0], m.positionEcef[1], m.positionEcef[2]);
        // A position that cannot be turned into a valid coordinate has no place on the map, so the
        // measurement is left out.
        if (!position.isValid()) {
            return;
        }
        measurement_packet_t record{};
        record.rcs = m.rcs;
        record.vradial = m.vradial;
        record.nDetections = m.nDetections;
        m_measModel->addMeasurement(record, position);
    });
}

void GuiMgrRadarModel::readOrvDetectionPackets(IPktReader<::detection_packet_t>* reader, uint32_t id) {
    if (reader == nullptr) {
        return;
    }
    drainPoints(*m_detModel, reader, id, [this](const ByteView& packet) {
        const uint32_t n = OrvDetectionFields::count(packet);
        for (uint32_t i = 0; i < n; ++i) {
            const OrvDetectionFields d = OrvDetectionFields::read(packet, i);
            // This ends the whole packet, whereas an invalid position below skips just one entry.
            // If the third of five detections has id 0, the first two stay and the last three are
            // not read. Later packets of the same drain are still handled.
            if (d.heartbeatId == 0) {
                Log::getInstance().print(DEBUG, UI, "Filtered null heartbeat detection.");
                return;
            }
            const QGeoCoordinate position =
                ecefToGeoCoordinate(d.positionEcef[0], d.positionEcef[1], d.positionEcef[2]);
            if (!position.isValid()) {
                continue;
            }
            measurement_packet_t record{};
            record.rcs = d.rcs;
            record.vradial = d.vradial;
            m_detModel->addMeasurement(record, position);
        }
    });
}

// The live counterpart of the measurement branch in onPlaybackDataInd: the same slots and read
// functions are used, but without asking whether the radar is selected for playback.
void GuiMgrRadarModel::onMeasDataInd() {
    debugEvent("RadarMgrMeasDataInd");
    if (isOrvel()) {
        readOrvMeasPackets(m_orvMeasReader.reader, m_orvMeasReader.id);
    } else {
        readMeasPackets(m_measReader.reader, m_measReader.id);
    }
}

void GuiMgrRadarModel::onDetDataInd() {
    debugEvent("RadarMgrDetDataInd");
    if (isOrvel()) {
        // An empty slot is harmless here, since the read functions return on a null reader and
        // leave the shown points alone.
        readOrvDetectionPackets(m_orvDetReader.reader, m_orvDetReader.id);
    } else {
        readDetectionPackets(m_detReader.reader, m_detReader.id);
    }
}

} // namespace kelda
