// How the radar view turns track packets of both families into tails and label rows.

#include "models/radarview/GuiMgrRadarModel.h"

#include "arlink/track_packet.h"
#include "common/Log.h"
#include "config/Config.h"
#include "models/guimgr/GuiMgrModel.h"
#include "models/radarinfo/RadarInfo.h"
#include "tavik.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace kelda {

namespace {
constexpr float PI_F = 3.14159265f;
constexpr double RAD_TO_DEG = 180.0 / 3.14159265358979323846;

// Takes its two limits in either order, so between(5, 10, -10) is true. A NaN value is never
// between them.
bool between(float value, float a, float b) {
    return std::min(a, b) <= value && value <= std::max(a, b);
}

// Whether a track lies inside a zone; every bound counts as inside.
bool isInside(const ZoneData& z, const TrackMetaData& r) {
    // The speed is the length of the velocity vector, so the zone's velocity limits apply whatever
    // the direction of travel.
    const double speed = std::sqrt(double(r.velX) * double(r.velX) + double(r.velY) * double(r.velY) +
                                   double(r.velZ) * double(r.velZ));
    // Only the azimuth limits may be given in either order. For the other ranges a minimum above
    // its maximum matches nothing, and a NaN in any tested field puts the track outside.
    return between(r.az, float(z.azMin), float(z.azMax)) && float(z.elMin) <= r.el &&
           r.el <= float(z.elMax) && float(z.rangeMin) <= r.range && r.range <= float(z.rangeMax) &&
           double(z.velocityMinFloat) <= speed && speed <= double(z.velocityMaxFloat) &&
           float(z.rcsMin) <= r.rcs && r.rcs <= float(z.rcsMax);
}

// The RAII half of the busy bracket: the flag is cleared and a waiting removal woken however a drain ends.
class BusyBracket {
public:
    // Keeps references, so the mutex, the condition and the flag must outlive the bracket.
    BusyBracket(std::mutex& mutex, std::condition_variable& cond, bool& busy)
        : m_mutex(mutex), m_cond(cond), m_busy(busy) {
        // The mutex is held just to set the flag, not for the whole drain. removeZoneMask holds it
        // while the rows shift, so a drain that starts at that moment waits here until the removal
        // is done.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_busy = true;
    }
    ~BusyBracket() {
        {
            // The inner scope releases the mutex before the notification, so the woken thread can
            // take it at once.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
        }
        m_cond.notify_one();
    }
    // A copy would clear the flag in its own destructor, perhaps while the drain is still running.
    BusyBracket(const BusyBracket&) = delete;
    BusyBracket& operator=(const BusyBracket&) = delete;

private:
    std::mutex& m_mutex;
    std::condition_variable& m_cond;
    bool& m_busy;
};
} // namespace

// Adds a point and records which row it wrote and which row it freed, for one notification after
// the batch. First and last follow the order of writing, not of size: rows 7, 8, 2 leave 7 and 2,
// so a range can end on a lower row than it began.
void GuiMgrRadarModel::TrackBatch::addPoint(TrackModel& model, const TrackPoint& point) {
    // -1 means "no row". Both values keep it unless the model reports a row, and the tests below
    // then leave the range unchanged.
    int32_t row = -1;
    int32_t freed = -1;
    model.addPoint(point, row, freed);
    if (row >= 0) {
        if (firstWritten < 0) {
            firstWritten = row;
        }
        lastWritten = row;
    }
    if (freed >= 0) {
        if (firstFreed < 0) {
            firstFreed = freed;
        }
        lastFreed = freed;
    }
}

// Reads the configuration on each call, so a changed mode counts from the next packet. It gates
// both the CBIT report and the radar filter.
bool GuiMgrRadarModel::isEngineeringMode() const {
    return Config::getInstance()->application.appMode == QLatin1String("engineering");
}

int32_t GuiMgrRadarModel::metaDataMask() const {
    return m_guiMgrModel ? m_guiMgrModel->getMetaDataMask() : 0;
}

void GuiMgrRadarModel::onTrackReadTimeout() {
    debugEvent("TrackReadTimeout");
    // Trims before reading and independently of any packets, so tails keep shrinking while a radar
    // is silent.
    trimTrackTails(QDateTime::currentMSecsSinceEpoch());
    if (isOrvel()) {
        readOrvTrackPackets(m_orvTrackReader.reader, m_orvTrackReader.id);
    } else {
        readTrackPackets(m_trackReader.reader, m_trackReader.id);
    }
}

void GuiMgrRadarModel::readOrvTrackPackets(IPktReader<::track_packet_t>* reader, uint32_t id) {
    // Taken before anything else, so removeZoneMask cannot shift rows while the callbacks below
    // hold row numbers. The early return ends the bracket as well.
    BusyBracket bracket(m_packetMutex, m_packetCond, m_zoneMaskBusy);
    if (reader == nullptr) {
        return;
    }
    // One batch spans the whole drain, since a packet of this family carries a single track. The
    // views then get one notification per range instead of one per track.
    TrackBatch batch;
    reader->read(id, [this, &batch](const ::track_packet_t& packet) {
        onTrackPacket(ByteView::of(packet), batch);
        return true;
    });
    if (batch.firstFreed >= 0) {
        m_trackModel->notifyRange(batch.firstFreed, batch.lastFreed);
    }
    if (batch.firstWritten >= 0) {
        m_trackModel->notifyRange(batch.firstWritten, batch.lastWritten);
    }
    // Passes false because a drain holds just the tracks that happened to arrive since the last
    // one, so a missing track may still exist. The arlink path passes true.
    m_trackMetaModel->updateAutoHidden(batch.acceptedIds, batch.filteredIds, false);
    m_zoneMaskModel->updateAlerted(batch.alertedRows);
}

void GuiMgrRadarModel::readTrackPackets(IPktReader<arlink::track_packet_extended>* reader, uint32_t id) {
    BusyBracket bracket(m_packetMutex, m_packetCond, m_zoneMaskBusy);
    if (reader == nullptr) {
        return;
    }
    // No batch is shared here: each packet lists many tracks and is completed, notifications
    // included, before the next one.
    reader->read(id, [this](const arlink::track_packet_extended& packet) {
        onArlinkTrackPacket(ByteView::of(packet));
        return true;
    });
}

// Tells whether the packet really carries class scores. Comparing with the first score is enough,
// as any difference shows up against it. Two non-finite scores count as equal, but a finite one
// beside a NaN counts as distinct: seven zeros give false, and one 0.9 among zeros gives true.
bool GuiMgrRadarModel::hasDistinctScores(const OrvTrackFields& t) {
    const float s0 = t.classScores[0];
    for (int i = 1; i < OrvTrackFields::SCORES; ++i) {
        const float s = t.classScores[size_t(i)];
        const bool neitherFinite = !std::isfinite(s) && !std::isfinite(s0);
        const bool equal = neitherFinite || std::fabs(s - s0) <= std::numeric_limits<float>::epsilon();
        if (!equal) {
            return true;
        }
    }
    return false;
}

// Takes one orvel track through length check, decimation, record building, user filter and zones,
// in that order. A track that fails a step leaves no point and no record; one that passes them all
// is added to both models.
void GuiMgrRadarModel::onTrackPacket(const ByteView& packet, TrackBatch& batch) {
    Log& log = Log::getInstance();
    const QByteArray name = getId().toLocal8Bit();
    const uint32_t length = packet.u32(8);
    // Must precede OrvTrackFields::read, which cuts its view to this same length field without
    // judging it.
    if (!OrvTrackFields::isValidLength(length)) {
        log.print(WARN, UI, "%s: invalid packet size(%d); expected packet size(%d or %d)", name.constData(),
                  int(length), int(OrvTrackFields::SHORT_SIZE), int(OrvTrackFields::LONG_SIZE));
        return;
    }
    const OrvTrackFields t = OrvTrackFields::read(packet);
    const uint32_t id = uint32_t(t.trackId);
    // Track ID 0 is dropped first, so the short circuit keeps it from ever reaching markDecimated.
    if (t.trackId == 0 || !m_trackMetaModel->markDecimated(id)) {
        log.print(DEBUG, UI, "Decimated Track with ID: %d", int(id));
        return;
    }
    if (!m_useClassScores && m_radarInfo && m_radarInfo->m_capabilityOption.m_classScoresOption &&
        hasDistinctScores(t)) {
        // Nothing here switches this back. The first track with differing scores moves this and
        // later tracks from the single class probability to the scores, even those whose own
        // scores are equal.
        m_useClassScores = true;
    }
    TrackMetaData record;
    if (!buildOrvTrackMetaData(t, record)) {
        log.print(WARN, UI, "%s: track with ID %d has no position", name.constData(), int(id));
        return;
    }
    if (isTrackFiltered(record, t.isUnconfirmed())) {
        log.print(DEBUG, UI, "Filtered Track with ID: %d", int(id));
        // Remembered so that updateAutoHidden can tell a track the user filtered out from one that
        // was accepted.
        batch.filteredIds.insert(id);
        return;
    }
    const std::set<int32_t> rows = findZones(record);
    // One row can mean a masking zone or a single alert zone, so the type has to be checked.
    // Several rows are alert zones without exception, because findZones returns a masking zone
    // alone.
    if (rows.size() == 1) {
        const ZoneData* zone = m_zoneMaskModel->zoneAt(*rows.begin());
        if (zone && zone->maskType != uint8_t(ZoneMaskModel::ZoneMaskType::ALERT)) {
            // An unnamed zone is logged by its index, for example "M3".
            const QString zoneName =
                zone->name.isEmpty() ? QStringLiteral("M%1").arg(zone->maskIndex) : zone->name;
            log.print(DEBUG, UI, "Zone %s Masked Track with ID: %d", zoneName.toLocal8Bit().constData(),
                      int(id));
            // A masked track enters neither the accepted nor the filtered IDs.
            return;
        }
    }
    if (!rows.empty()) {
        log.print(DEBUG, UI, "Track(ID: %d) is in %d alert zones!", int(id), int(rows.size()));
        batch.alertedRows.insert(rows.begin(), rows.end());
    }
    batch.addPoint(*m_trackModel, buildTrackPoint(record));
    m_trackMetaModel->addOrUpdate(record);
    batch.acceptedIds.insert(id);
}

void GuiMgrRadarModel::onArlinkTrackPacket(const ByteView& packet) {
    Log& log = Log::getInstance();
    const QByteArray name = getId().toLocal8Bit();
    const ArlinkTrackLayout layout = ArlinkTrackLayout::of(packet, isPlaybackRadarSelected());
    switch (layout.verdict) {
    case ArlinkTrackLayout::Verdict::EMPTY:
        return;
    case ArlinkTrackLayout::Verdict::SHORT_HEADER:
        log.print(WARN, UI, "%s: track pkt size(%d) < header size(%d)", name.constData(), int(layout.length),
                  int(ArlinkTrackLayout::HEADER_SIZE));
        return;
    case ArlinkTrackLayout::Verdict::BAD_SIZE:
        log.print(WARN, UI, "%s: invalid total data size(%lld) with nTracks(%u)", name.constData(),
                  static_cast<long long>(layout.dataSize), layout.trackCnt);
        return;
    case ArlinkTrackLayout::Verdict::OK:
        break;
    }
    // A fresh batch per packet, because the accepted IDs must describe exactly this packet when
    // missing tracks are hidden below.
    TrackBatch batch;
    for (uint32_t i = 0; i < layout.trackCnt; ++i) {
        // Each record gets a view of its own size, from which read() learns whether class scores
        // are present. The offsets stay inside the packet because the verdict was OK.
        const ArlinkTrackFields t = ArlinkTrackFields::read(
            packet.sub(ArlinkTrackLayout::HEADER_SIZE + size_t(i) * layout.recordSize, layout.recordSize));
        const TrackMetaData record = buildTrackMetaData(t);
        if (isTrackFiltered(record, t.isUnconfirmed())) {
            log.print(DEBUG, UI, "Filtered Track with ID: %d", int(t.id));
            batch.filteredIds.insert(t.id);
            continue;
        }
        batch.addPoint(*m_trackModel, buildTrackPoint(record));
        // Masking zones are not consulted on this path: a track inside one is still drawn and
        // recorded.
        const std::set<int32_t> rows = findAlertZones(record);
        if (!rows.empty()) {
            log.print(DEBUG, UI, "Track(ID: %d) is in %d alert zones!", int(t.id), int(rows.size()));
            batch.alertedRows.insert(rows.begin(), rows.end());
        }
        m_trackMetaModel->addOrUpdate(record);
        batch.acceptedIds.insert(t.id);
    }
    if (batch.firstFreed >= 0) {
        m_trackModel->notifyRange(batch.firstFreed, batch.lastFreed);
    }
    if (batch.firstWritten >= 0) {
        m_trackModel->notifyRange(batch.firstWritten, batch.lastWritten);
    }
    // The packet is the radar's whole picture: a track missing from it is hidden.
    m_trackMetaModel->updateAutoHidden(batch.acceptedIds, batch.filteredIds, true);
    m_zoneMaskModel->updateAlerted(batch.alertedRows);
}

// Fills the record from Earth-centred and radar-frame values. On false the record is incomplete
// and must be dropped, as the position is tested before anything else is set.
bool GuiMgrRadarModel::buildOrvTrackMetaData(const OrvTrackFields& t, TrackMetaData& r) const {
    r.position = ecefToGeoCoordinate(t.positionEcef[0], t.positionEcef[1], t.positionEcef[2]);
    if (!r.position.isValid()) {
        return false;
    }
    r.radarIdx = int32_t(m_instanceNo);
    r.metaDataMask = metaDataMask();
    r.id = uint32_t(t.trackId);
    const float x = t.positionRadar[0];
    const float y = t.positionRadar[1];
    const float z = t.positionRadar[2];
    // In the radar frame z points ahead, x sideways and y up. For x = 3, y = 5, z = 4 the azimuth
    // is atan2(3, 4) = 36.9 degrees, the horizontal distance is 5, so the elevation is 45 degrees,
    // and the range is the root of 50, about 7.07.
    r.az = std::atan2(x, z) * 180.0f / PI_F;
    r.el = std::atan2(y, std::sqrt(x * x + z * z)) * 180.0f / PI_F;
    r.range = std::sqrt(x * x + y * y + z * z);
    r.velX = t.velocityEcef[0];
    r.velY = t.velocityEcef[1];
    r.velZ = t.velocityEcef[2];
    const int64_t toca = nsToMs(t.tcaTimeNs) - nsToMs(t.timeNs);
    // Stored without its sign, so a closest approach already past looks the same as one equally
    // far ahead.
    r.toca = toca < 0 ? -toca : toca;
    r.doca = t.doca;
    r.time = nsToMs(t.timeNs);
    r.startTime = nsToMs(t.startTimeNs);
    r.confidence = t.confidence;
    r.rcs = t.rcs;
    r.agl = t.agl;
    if (m_useClassScores) {
        // The strict comparison keeps the lower position when two scores tie.
        int best = 0;
        for (int i = 1; i < OrvTrackFields::SCORES; ++i) {
            if (t.classScores[size_t(i)] > t.classScores[size_t(best)]) {
                best = i;
            }
        }
        r.trackClass = orvClassOfScore(best);
        r.pClass = t.classScores[size_t(best)];
    } else {
        r.trackClass = 0;
        r.pClass = t.classProbability;
    }
    // The threshold is a percentage, and the small tolerance absorbs rounding. At a threshold of
    // 80, a probability of 0.7996 still shows its class colour, while 0.799 gets the extra colour
    // NUM_TRACK_CLASSES. The class itself is kept either way.
    r.trackColor = (r.pClass - float(m_classDeclarationThreshold) / 100.0f >= -0.0005f)
                       ? r.trackClass
                       : uint8_t(GuiMgrModel::NUM_TRACK_CLASSES);
    const double vx = double(t.velocityEcef[0]);
    const double vy = double(t.velocityEcef[1]);
    const double vz = double(t.velocityEcef[2]);
    const double speed = std::sqrt(vx * vx + vy * vy + vz * vz);
    // The heading is the azimuth to a point one unit ahead along the velocity. A zero or
    // non-finite speed has no direction and would break the division, so the heading then keeps
    // its default.
    if (speed > 0.0 && std::isfinite(speed)) {
        const QGeoCoordinate ahead = ecefToGeoCoordinate(
            t.positionEcef[0] + vx / speed, t.positionEcef[1] + vy / speed, t.positionEcef[2] + vz / speed);
        r.heading = ahead.isValid() ? r.position.azimuthTo(ahead) : 0.0;
    }
    // The bearing starts from the position reported by the kinematics once it is known, otherwise
    // from the configured placement. Without a valid radar position it is 0.
    const KinematicPlacement kinem = kinematicPlacement();
    const QGeoCoordinate radar = kinem.isKnown() ? m_kinemGeoPosition : m_radarPlacement.position;
    r.bearing = radar.isValid() ? radar.azimuthTo(r.position) : 0.0;
    r.showAgl = true;
    return true;
}

// The arlink counterpart of buildOrvTrackMetaData. Angles and range come ready from the packet,
// while the geographic position is worked out from the radar's placement; there is no failure
// result.
TrackMetaData GuiMgrRadarModel::buildTrackMetaData(const ArlinkTrackFields& t) const {
    TrackMetaData r;
    r.radarIdx = int32_t(m_instanceNo);
    r.metaDataMask = metaDataMask();
    r.id = t.id;
    r.az = t.az;
    r.el = t.el;
    r.range = t.range;
    r.velX = t.velocity[0];
    r.velY = t.velocity[1];
    r.velZ = t.velocity[2];
    r.toca = t.tocaMs;
    r.doca = t.doca;
    r.time = t.timeMs;
    r.startTime = t.startMs;
    r.confidence = t.confidence;
    r.rcs = t.rcs;
    r.position = m_radarPlacement.toCoordinate(t.position, t.range);
    // This is the height above the radar, not above the ground: a track at 150 with the radar at
    // 120 gives 30. showAgl is set to false below, whereas the orvel path takes its value from the
    // packet and sets it to true.
    r.agl = float(r.position.altitude() - m_radarPlacement.position.altitude());
    if (m_radarInfo && m_radarInfo->m_capabilityOption.m_classScoresOption && t.hasScores) {
        // Starts at 1 because position 0 is no candidate here; arlinkClassOfScore also counts from
        // position 1.
        int best = 1;
        for (int i = 2; i < ArlinkTrackFields::SCORES; ++i) {
            if (t.classScores[size_t(i)] > t.classScores[size_t(best)]) {
                best = i;
            }
        }
        r.trackClass = arlinkClassOfScore(best);
        r.pClass = t.classScores[size_t(best)];
    } else {
        r.trackClass = 0;
        r.pClass = t.classProbability;
    }
    r.trackColor = (r.pClass - float(m_classDeclarationThreshold) / 100.0f >= -0.0005f)
                       ? r.trackClass
                       : uint8_t(GuiMgrModel::NUM_TRACK_CLASSES);
    // The velocity goes into the rotation with its components reversed, the same order in which
    // ArlinkTrackFields::read already stores the position.
    const Vec3f n = rotate(m_radarPlacement.rotation, Vec3f{t.velocity[2], t.velocity[1], t.velocity[0]});
    // Turns the angle round to count clockwise. An angle of 90 gives 270, and -90 gives 450, which
    // wraps to 90. The result lies above 0 and up to 360, so an angle of 0 yields 360, not 0.
    double heading = 360.0 - std::atan2(double(n[2]), double(n[0])) * RAD_TO_DEG;
    if (heading > 360.0) {
        heading -= 360.0;
    }
    r.heading = heading;
    r.bearing = m_radarPlacement.position.isValid() ? m_radarPlacement.position.azimuthTo(r.position) : 0.0;
    r.showAgl = false;
    return r;
}

// Returns true when any active filter rejects the track. Both families use it, and trackColor must
// be set already because the class filter reads it.
bool GuiMgrRadarModel::isTrackFiltered(const TrackMetaData& r, bool unconfirmed) const {
    // The confidence is rounded before the comparison: with a minimum of 80, a value of 79.6
    // passes and 79.4 is filtered out.
    if (m_filterConfSelected && double(m_trackFilterConf) > std::round(double(r.confidence))) {
        return true;
    }
    if (m_filterVelSelected) {
        // The limits are compared squared, so a negative minimum acts as its absolute value.
        const double lo = double(m_trackFilterVelMin);
        const double hi = double(m_trackFilterVelMax);
        const double s = double(r.velX) * double(r.velX) + double(r.velY) * double(r.velY) +
                         double(r.velZ) * double(r.velZ);
        if (lo * lo > s || s > hi * hi) {
            return true;
        }
    }
    if (m_filterAglSelected && (m_trackFilterAglMin > double(r.agl) || double(r.agl) > m_trackFilterAglMax)) {
        return true;
    }
    if (m_filterRcsSelected && (m_trackFilterRcsMin > r.rcs || r.rcs > m_trackFilterRcsMax)) {
        return true;
    }
    if (m_filterUnconfirmedSelected && unconfirmed) {
        return true;
    }
    // Tests the colour and not the class, so tracks below the declaration threshold have a mask
    // bit of their own. A colour above 31 has no bit in the mask; it counts as hidden and the
    // shift is skipped.
    const bool classHidden = r.trackColor > 31 || ((m_classSelectionMask >> r.trackColor) & 1u) == 0;
    // In engineering mode a cleared radar filter hides this radar's tracks altogether; in other
    // modes that setting has no effect.
    return (isEngineeringMode() && !m_filterRadarSelected) || classHidden;
}

// Collects the enabled alert zones around a track, unless a masking zone also contains it. With an
// alert zone in row 0 and a masking zone in row 2 the result is {2}: the alert rows found so far
// are dropped. Between two masking zones the lower row wins.
std::set<int32_t> GuiMgrRadarModel::findZones(const TrackMetaData& record) const {
    std::set<int32_t> rows;
    for (int32_t row = 0; row < m_zoneMaskModel->count(); ++row) {
        const ZoneData* z = m_zoneMaskModel->zoneAt(row);
        if (!z || !z->enabled || !isInside(*z, record)) {
            continue;
        }
        if (z->maskType == uint8_t(ZoneMaskModel::ZoneMaskType::ALERT)) {
            rows.insert(row);
        } else {
            return {row};
        }
    }
    return rows;
}

// Skips masking zones instead of letting them win, so each returned row is an alert zone.
std::set<int32_t> GuiMgrRadarModel::findAlertZones(const TrackMetaData& record) const {
    std::set<int32_t> rows;
    for (int32_t row = 0; row < m_zoneMaskModel->count(); ++row) {
        const ZoneData* z = m_zoneMaskModel->zoneAt(row);
        if (z && z->enabled && z->maskType == uint8_t(ZoneMaskModel::ZoneMaskType::ALERT) &&
            isInside(*z, record)) {
            rows.insert(row);
        }
    }
    return rows;
}

TrackPoint GuiMgrRadarModel::buildTrackPoint(const TrackMetaData& record) const {
    TrackPoint p;
    p.latitude = record.position.latitude();
    p.longitude = record.position.longitude();
    p.altitude = record.position.altitude();
    // Points carry the time of display, from the playback clock or the system clock, and not the
    // time stamped in the packet.
    p.time = isPlaybackRadarSelected() ? m_playbackTime.getTotalMs() : QDateTime::currentMSecsSinceEpoch();
    p.id = record.id;
    // The point's class is the display colour, so an undeclared track is drawn as undeclared.
    p.trackClass = record.trackColor;
    p.isInUse = true;
    return p;
}

void GuiMgrRadarModel::trimTrackTails(int64_t nowMs) {
    // Keeps at least the last second, so a trail length of 0 does not remove points the moment
    // they are added.
    m_trackModel->removeOlderThan(nowMs - std::max<int64_t>(m_trackTrailMs, 1000));
}

void GuiMgrRadarModel::applyMetaDataMask() {
    // Updates the records already in the model; new ones get the mask when they are built.
    m_trackMetaModel->setMetaDataMask(metaDataMask());
}

} // namespace kelda
