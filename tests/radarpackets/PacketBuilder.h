#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kelda::test {

// A zeroed buffer slot written field by field, little-endian, as a radar would put the packet on the wire.
class PacketBuilder {
public:
    explicit PacketBuilder(size_t slotSize) : m_bytes(slotSize, 0) {}

    PacketBuilder& tag(const char* text) {
        std::memcpy(m_bytes.data(), text, std::strlen(text));
        return *this;
    }
    PacketBuilder& u32(size_t offset, uint32_t v) { return uint(offset, v, 4); }
    PacketBuilder& i32(size_t offset, int32_t v) { return uint(offset, uint32_t(v), 4); }
    PacketBuilder& u64(size_t offset, uint64_t v) { return uint(offset, v, 8); }
    PacketBuilder& i64(size_t offset, int64_t v) { return uint(offset, uint64_t(v), 8); }
    PacketBuilder& f32(size_t offset, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return uint(offset, bits, 4);
    }
    PacketBuilder& f64(size_t offset, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return uint(offset, bits, 8);
    }

    const uint8_t* data() const { return m_bytes.data(); }
    size_t size() const { return m_bytes.size(); }
    // The slot as the buffer's record type, for code that takes the typed packet.
    template <typename T> const T& as() const { return *reinterpret_cast<const T*>(m_bytes.data()); }

private:
    PacketBuilder& uint(size_t offset, uint64_t v, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            m_bytes.at(offset + i) = uint8_t(v >> (8 * i));
        }
        return *this;
    }
    std::vector<uint8_t> m_bytes;
};

// Earth-centred coordinates of a WGS-84 position, to write packets from places on the map.
inline std::array<double, 3> geodeticToEcef(double latDeg, double lonDeg, double h) {
    const double a = 6378137.0;
    const double e2 = 6.69437999014e-3;
    const double lat = latDeg * M_PI / 180.0;
    const double lon = lonDeg * M_PI / 180.0;
    const double n = a / std::sqrt(1.0 - e2 * std::sin(lat) * std::sin(lat));
    return {(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
            (n * (1.0 - e2) + h) * std::sin(lat)};
}

} // namespace kelda::test
