#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelda {

// The bytes of one packet as it sits in its buffer slot, read little-endian field by field. A read that
// would leave the view yields zero, so a short or damaged packet can never reach past its slot.
class ByteView {
public:
    ByteView(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}

    template <typename T> static ByteView of(const T& packet) { return ByteView(&packet, sizeof(T)); }

    size_t size() const { return m_size; }
    bool holds(size_t offset, size_t width) const { return offset <= m_size && width <= m_size - offset; }
    // The part of the view from `offset`, at most `size` bytes long.
    ByteView sub(size_t offset, size_t size) const;

    uint64_t uint(size_t offset, size_t width) const;
    uint32_t u32(size_t offset) const { return uint32_t(uint(offset, 4)); }
    int32_t i32(size_t offset) const { return int32_t(u32(offset)); }
    uint64_t u64(size_t offset) const { return uint(offset, 8); }
    int64_t i64(size_t offset) const { return int64_t(u64(offset)); }
    float f32(size_t offset) const;
    double f64(size_t offset) const;

private:
    const uint8_t* m_data;
    size_t m_size;
};

// Orvel track update; the short form ends at byte 256, before the extended height.
struct OrvTrackFields {
    static constexpr uint32_t SHORT_SIZE = 256;
    static constexpr uint32_t LONG_SIZE = 656;
    static constexpr int SCORES = 7;

    uint32_t length = 0;
    uint32_t format = 0;
    uint32_t state = 0;
    float confidence = 0.0f;
    std::array<float, 3> positionRadar{};
    std::array<double, 3> positionEcef{};
    std::array<float, 3> velocityEcef{};
    float agl = 0.0f; // the height the packet's format names
    float rcs = 0.0f;
    float doca = 0.0f;
    float classProbability = 0.0f;
    uint64_t trackId = 0;
    int64_t timeNs = 0;
    int64_t tcaTimeNs = 0;
    int64_t startTimeNs = 0;
    std::array<float, SCORES> classScores{};

    static bool isValidLength(uint32_t length) { return length == SHORT_SIZE || length == LONG_SIZE; }
    // Reads the fields of a packet whose length is valid; `slot` is the whole buffer slot.
    static OrvTrackFields read(const ByteView& slot);
    bool isUnconfirmed() const { return (state & ~2u) == 1u; }
};

struct OrvKinematicsFields {
    static constexpr size_t SIZE = 96;
    uint64_t updateId = 0;
    std::array<float, 4> orientationXyzw{}; // as sent: x, y, z, w
    std::array<double, 3> positionEcef{};
    static OrvKinematicsFields read(const ByteView& packet);
};

struct OrvMeasurementFields {
    uint64_t heartbeatId = 0;
    float vradial = 0.0f;
    float rcs = 0.0f;
    std::array<double, 3> positionEcef{};
    int32_t nDetections = 0;
    static OrvMeasurementFields read(const ByteView& packet);
};

struct OrvDetectionFields {
    static constexpr size_t HEADER = 40;
    static constexpr size_t RECORD = 176;
    static constexpr uint32_t CAPACITY = 1024;
    float vradial = 0.0f;
    std::array<double, 3> positionEcef{};
    float rcs = 0.0f;
    uint64_t heartbeatId = 0;
    // Records the packet claims, bounded by what its slot holds.
    static uint32_t count(const ByteView& packet);
    static OrvDetectionFields read(const ByteView& packet, uint32_t i);
};

// One arlink track record, standard (128 bytes) or extended (424 bytes, with class scores).
struct ArlinkTrackFields {
    static constexpr size_t HEADER = 40;
    static constexpr size_t STANDARD = 128;
    static constexpr size_t EXTENDED = 424;
    static constexpr uint32_t CAPACITY = 128;
    static constexpr int SCORES = 7;

    uint32_t id = 0;
    uint32_t state = 0;
    float az = 0.0f;
    float el = 0.0f;
    float range = 0.0f;
    std::array<float, 3> position{}; // view order: offsets 28, 24, 20
    std::array<float, 3> velocity{}; // offsets 32, 36, 40
    int64_t tocaMs = 0;
    float doca = 0.0f;
    int64_t timeMs = 0;
    int64_t startMs = 0;
    float confidence = 0.0f;
    float rcs = 0.0f;
    float classProbability = 0.0f;
    bool hasScores = false;
    std::array<float, SCORES> classScores{}; // score 0 never competes

    static ArlinkTrackFields read(const ByteView& record);
    bool isUnconfirmed() const { return state == 1u; }
};

// The record layout of an arlink track packet, once its lengths are known to agree.
struct ArlinkTrackLayout {
    static constexpr uint32_t HEADER_SIZE = 40;
    enum class Verdict { EMPTY, SHORT_HEADER, BAD_SIZE, OK };
    Verdict verdict = Verdict::EMPTY;
    uint32_t length = 0;
    uint32_t trackCnt = 0;
    uint64_t dataSize = 0;
    uint32_t recordSize = 0;

    // Recorded packets carry their records as the radar sent them; live ones are always widened.
    static ArlinkTrackLayout of(const ByteView& packet, bool recorded);
};

struct ArlinkDetectionFields {
    static constexpr size_t HEADER = 44;
    static constexpr size_t RECORD = 64;
    static constexpr uint32_t CAPACITY = 128;
    float az = 0.0f;
    float el = 0.0f;
    float vradial = 0.0f;
    float range = 0.0f;
    float rcsEst = 0.0f;
    static uint32_t count(const ByteView& packet);
    static ArlinkDetectionFields read(const ByteView& packet, uint32_t i);
};

struct ArlinkMeasurementFields {
    static constexpr size_t HEADER = 64;
    static constexpr size_t RECORD = 380;
    static constexpr uint32_t CAPACITY = 256;
    float az = 0.0f;
    float el = 0.0f;
    float range = 0.0f;
    float rcsEst = 0.0f;
    float vradial = 0.0f;
    int32_t nDetections = 0;
    static uint32_t count(const ByteView& packet);
    static ArlinkMeasurementFields read(const ByteView& packet, uint32_t i);
};

// Class codes of the score positions of each family; 8 is no declared class.
uint8_t orvClassOfScore(int position);
uint8_t arlinkClassOfScore(int position);

// Milliseconds of a radar time.
inline int64_t nsToMs(int64_t ns) {
    return ns / 1000000;
}
inline int64_t daysMsToMs(int64_t days, int64_t ms) {
    return days * 86400000LL + ms;
}

} // namespace kelda
