/*
 * Reads radar packets by fixed byte offsets through a bounded view instead of casting them to
 * structs. A view assembles numbers from little-endian bytes and yields zero for a field it does
 * not hold, so the readers need no error result of their own. For packets with a list of records,
 * the caller asks for the count first and then reads indices below it. Arlink track packets need
 * ArlinkTrackLayout::of first, since their record size varies and is known only from its result.
 */
#include "models/radarview/PacketFields.h"

#include <algorithm>

namespace kelda {

namespace {

// Records a packet claims in its count at `countOffset`, bounded by the capacity and by what its
// slot holds.
template <typename Fields> uint32_t recordCount(const ByteView& packet, size_t countOffset) {
    // The size test prevents an unsigned wrap when the slot is smaller than the header. The
    // division drops a partial last record: 234 bytes of records at 100 each count as 2.
    const size_t fits =
        packet.size() < Fields::HEADER ? 0 : (packet.size() - Fields::HEADER) / Fields::RECORD;
    return uint32_t(std::min<uint64_t>({packet.u32(countOffset), Fields::CAPACITY, fits}));
}

// Expects an index below the matching count. Past the end the view comes back short or empty, and
// its fields read as zero.
template <typename Fields> ByteView recordAt(const ByteView& packet, uint32_t i) {
    return packet.sub(Fields::HEADER + Fields::RECORD * size_t(i), Fields::RECORD);
}

} // namespace

// Clips instead of failing: on a view of 10 bytes, sub(8, 4) holds 2. The offset is tested first
// so that the subtraction below cannot wrap.
ByteView ByteView::sub(size_t offset, size_t size) const {
    if (offset >= m_size) {
        return ByteView(m_data, 0);
    }
    return ByteView(m_data + offset, std::min(size, m_size - offset));
}

uint64_t ByteView::uint(size_t offset, size_t width) const {
    if (!holds(offset, width)) {
        return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        // The lowest byte comes first, so the bytes 34 12 (hex) give 0x1234. Working byte by byte
        // makes the result independent of the host's byte order and of alignment.
        value |= uint64_t(m_data[offset + i]) << (8 * i);
    }
    return value;
}

float ByteView::f32(size_t offset) const {
    const uint32_t bits = u32(offset);
    float value;
    // Copying the bits is the defined way to reinterpret them; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ByteView::f64(size_t offset) const {
    const uint64_t bits = u64(offset);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Trusts the length field, so callers check it with isValidLength beforehand.
OrvTrackFields OrvTrackFields::read(const ByteView& slot) {
    OrvTrackFields t;
    t.length = slot.u32(8);
    // Only what the packet itself holds: a short packet leaves older bytes in the rest of the slot.
    const ByteView p = slot.sub(0, t.length);
    t.format = p.u32(16);
    t.state = p.u32(20);
    t.confidence = p.f32(28);
    for (size_t i = 0; i < 3; ++i) {
        t.positionRadar[i] = p.f32(32 + 4 * i);
        t.positionEcef[i] = p.f64(56 + 8 * i);
        t.velocityEcef[i] = p.f32(80 + 4 * i);
    }
    // The extended height lies beyond a short packet: such a packet keeps its standard height.
    t.agl = (t.format == 1 && p.holds(256, 4)) ? p.f32(256) : p.f32(100);
    t.rcs = p.f32(116);
    t.doca = p.f32(120);
    t.classProbability = p.f32(128);
    t.trackId = p.u64(176);
    t.timeNs = p.i64(184);
    t.tcaTimeNs = p.i64(200);
    t.startTimeNs = p.i64(208);
    // Scores beyond the packet's length read as zero, and equal scores are what hasDistinctScores
    // takes as "no scores".
    for (int i = 0; i < SCORES; ++i) {
        t.classScores[size_t(i)] = p.f32(216 + 4 * size_t(i));
    }
    return t;
}

OrvKinematicsFields OrvKinematicsFields::read(const ByteView& packet) {
    OrvKinematicsFields k;
    k.updateId = packet.u64(16);
    for (size_t i = 0; i < 4; ++i) {
        k.orientationXyzw[i] = packet.f32(32 + 4 * i);
    }
    for (size_t i = 0; i < 3; ++i) {
        k.positionEcef[i] = packet.f64(48 + 8 * i);
    }
    return k;
}

OrvMeasurementFields OrvMeasurementFields::read(const ByteView& packet) {
    OrvMeasurementFields m;
    m.heartbeatId = packet.u64(24);
    m.vradial = packet.f32(52);
    m.rcs = packet.f32(64);
    for (size_t i = 0; i < 3; ++i) {
        m.positionEcef[i] = packet.f64(80 + 8 * i);
    }
    m.nDetections = packet.i32(116);
    return m;
}

uint32_t OrvDetectionFields::count(const ByteView& packet) {
    return recordCount<OrvDetectionFields>(packet, 12);
}

OrvDetectionFields OrvDetectionFields::read(const ByteView& packet, uint32_t i) {
    const ByteView r = recordAt<OrvDetectionFields>(packet, i);
    OrvDetectionFields d;
    d.vradial = r.f32(20);
    for (size_t k = 0; k < 3; ++k) {
        d.positionEcef[k] = r.f64(32 + 8 * k);
    }
    d.rcs = r.f32(84);
    d.heartbeatId = r.u64(144);
    return d;
}

ArlinkTrackFields ArlinkTrackFields::read(const ByteView& record) {
    ArlinkTrackFields t;
    t.id = record.u32(0);
    t.state = record.u32(4);
    t.az = record.f32(8);
    t.el = record.f32(12);
    t.range = record.f32(16);
    // Stored in reverse of the packet's order, ready for toCoordinate. The velocity below keeps
    // the packet's order and is reversed later, in buildTrackMetaData.
    t.position = {record.f32(28), record.f32(24), record.f32(20)};
    t.velocity = {record.f32(32), record.f32(36), record.f32(40)};
    // Read as signed, unlike the two timestamps below.
    t.tocaMs = daysMsToMs(record.i32(68), record.i32(72));
    t.doca = record.f32(76);
    t.timeMs = daysMsToMs(record.u32(84), record.u32(88));
    t.startMs = daysMsToMs(record.u32(100), record.u32(104));
    t.confidence = record.f32(108);
    t.rcs = record.f32(116);
    t.classProbability = record.f32(124);
    // The view's size decides: a standard record ends before the scores, and classScores then
    // keeps its defaults.
    t.hasScores = record.size() >= EXTENDED;
    if (t.hasScores) {
        for (int i = 0; i < SCORES; ++i) {
            t.classScores[size_t(i)] = record.f32(128 + 4 * size_t(i));
        }
    }
    return t;
}

// Decides whether a packet's records can be cut out, and at what size. The caller may use
// recordSize only when the verdict is OK.
ArlinkTrackLayout ArlinkTrackLayout::of(const ByteView& packet, bool recorded) {
    ArlinkTrackLayout l;
    l.length = packet.u32(12);
    l.trackCnt = packet.u32(16);
    // Returning here leaves the default verdict, and it also keeps the division by trackCnt below
    // from dividing by zero.
    if (l.trackCnt == 0) {
        return l;
    }
    if (l.length < HEADER_SIZE) {
        l.verdict = Verdict::SHORT_HEADER;
        return l;
    }
    // A recorded packet may hold either record size, so the size is derived from its length; a
    // live one is taken to hold extended records. The header check above keeps the subtraction
    // from wrapping.
    l.dataSize =
        recorded ? uint64_t(l.length) - HEADER_SIZE : uint64_t(l.trackCnt) * ArlinkTrackFields::EXTENDED;
    l.recordSize = uint32_t(std::min<uint64_t>(l.dataSize / l.trackCnt, UINT32_MAX));
    // With 3 tracks, a payload of 3 standard records divides evenly; one byte more leaves a
    // remainder and the packet is refused.
    const bool wholeRecords = l.dataSize % l.trackCnt == 0;
    const bool knownSize =
        l.recordSize == ArlinkTrackFields::STANDARD || l.recordSize == ArlinkTrackFields::EXTENDED;
    // Every record must lie inside both the packet and its slot.
    const bool fits = l.trackCnt <= ArlinkTrackFields::CAPACITY &&
                      uint64_t(HEADER_SIZE) + l.dataSize <= packet.size() &&
                      (!recorded || uint64_t(l.length) <= packet.size());
    l.verdict = (wholeRecords && knownSize && fits) ? Verdict::OK : Verdict::BAD_SIZE;
    return l;
}

uint32_t ArlinkDetectionFields::count(const ByteView& packet) {
    return recordCount<ArlinkDetectionFields>(packet, 16);
}

ArlinkDetectionFields ArlinkDetectionFields::read(const ByteView& packet, uint32_t i) {
    const ByteView r = recordAt<ArlinkDetectionFields>(packet, i);
    ArlinkDetectionFields d;
    d.az = r.f32(20);
    d.el = r.f32(24);
    d.vradial = r.f32(28);
    d.range = r.f32(32);
    d.rcsEst = r.f32(44);
    return d;
}

uint32_t ArlinkMeasurementFields::count(const ByteView& packet) {
    return recordCount<ArlinkMeasurementFields>(packet, 20);
}

ArlinkMeasurementFields ArlinkMeasurementFields::read(const ByteView& packet, uint32_t i) {
    const ByteView r = recordAt<ArlinkMeasurementFields>(packet, i);
    ArlinkMeasurementFields m;
    m.az = r.f32(12);
    m.el = r.f32(16);
    m.range = r.f32(20);
    m.rcsEst = r.f32(24);
    m.vradial = r.f32(28);
    m.nDetections = r.i32(32);
    return m;
}

// Maps a score's position, 0 to 6, to a class number: position 2 gives 7. Any other position gives
// 8.
uint8_t orvClassOfScore(int position) {
    static constexpr std::array<uint8_t, 7> map{4, 5, 7, 3, 2, 1, 6};
    return (position >= 0 && position < int(map.size())) ? map[size_t(position)] : 8;
}

// Positions count from 1 here, so 1 gives 0 and 2 gives 4. Position 0 becomes index -1 and falls
// through to 8.
uint8_t arlinkClassOfScore(int position) {
    static constexpr std::array<uint8_t, 6> map{0, 4, 5, 7, 6, 3};
    const int i = position - 1;
    return (i >= 0 && i < int(map.size())) ? map[size_t(i)] : 8;
}

} // namespace kelda
