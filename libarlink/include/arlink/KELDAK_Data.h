#pragma once

#include "arlink/arlink_export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace arlink {

// One raw packet as received: tag, length field and body. Moved, not copied, along the receive path.
class ARLINK_API KELDAK_Data {
public:
    KELDAK_Data() = default;
    explicit KELDAK_Data(std::size_t reserve) { m_bytes.reserve(reserve); }
    KELDAK_Data(KELDAK_Data&& other) noexcept : m_bytes(std::move(other.m_bytes)) { other.m_bytes.clear(); }
    KELDAK_Data& operator=(KELDAK_Data&& other) noexcept {
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
        return *this;
    }
    KELDAK_Data(const KELDAK_Data&) = default;
    KELDAK_Data& operator=(const KELDAK_Data&) = default;

    void push(const std::uint8_t* bytes, std::size_t n) {
        if (n != 0) {
            m_bytes.insert(m_bytes.end(), bytes, bytes + n);
        }
    }
    void push(const std::vector<std::uint8_t>& bytes) { push(bytes.data(), bytes.size()); }
    // Grows by n zero bytes and returns where they start, for a socket read to fill.
    std::uint8_t* copyInto(std::size_t n) {
        const std::size_t old = m_bytes.size();
        m_bytes.resize(old + n);
        return m_bytes.data() + old;
    }
    void shrink(std::size_t n) { m_bytes.resize(n < m_bytes.size() ? n : m_bytes.size()); }

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    const std::uint8_t* data() const { return m_bytes.data(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Little-endian 32-bit field of a raw packet; 0 when the packet is too short to hold it.
ARLINK_API std::uint32_t readLittleEndian32(const KELDAK_Data& packet, std::size_t offset);
ARLINK_API void writeLittleEndian32(KELDAK_Data& packet, std::size_t offset, std::uint32_t value);

} // namespace arlink
