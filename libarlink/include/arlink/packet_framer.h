#pragma once

#include "arlink/KELDAK_Data.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace arlink {

// Cuts the packets of one data kind off a byte stream: tag, little-endian 32-bit total length,
// body. Bytes that do not begin with the tag are skipped up to the next place where the tag
// begins, wherever that lies, so stray bytes cost no packet that follows them. A length below the
// header or above the kind's bound costs the header: the read ends with an error whose text holds
// "Resync", and the next read starts at the following byte.
//
// A Source offers std::int64_t receive(std::uint8_t* into, std::size_t count), returning the
// bytes received and 0 when the peer has closed, and bool active(), which ends a read early
// when it turns false.
class packet_framer {
public:
    packet_framer(std::string tag, std::uint32_t maxPacket) : m_tag(std::move(tag)), m_maxPacket(maxPacket) {}

    const std::string& tag() const { return m_tag; }
    std::uint32_t maxPacket() const { return m_maxPacket; }
    std::size_t headerSize() const { return m_tag.size() + 4; }

    template <typename Source> KELDAK_Data getPacket(Source& source) const {
        KELDAK_Data packet(m_tag.size());
        getPacketTag(source, packet);
        const std::uint32_t length = getPacketSize(source, packet);
        readBytesToKELDAKData(source, packet, length - headerSize());
        return packet;
    }

    bool isBadLength(std::uint32_t length) const { return length < headerSize() || length > m_maxPacket; }

private:
    template <typename Source> void getPacketTag(Source& source, KELDAK_Data& packet) const {
        readBytesToKELDAKData(source, packet, m_tag.size());
        for (std::size_t skip = tagStartAfter(packet); skip != 0; skip = tagStartAfter(packet)) {
            std::vector<std::uint8_t>& window = packet.bytes();
            window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(skip));
            readBytesToKELDAKData(source, packet, skip);
        }
    }

    // 0 when the window (one tag length) holds the tag; else the first offset from which the rest of
    // the window could still begin the tag, or the whole window when no such offset exists.
    std::size_t tagStartAfter(const KELDAK_Data& window) const {
        const std::uint8_t* bytes = window.data();
        const std::size_t size = m_tag.size();
        for (std::size_t offset = 0; offset < size; ++offset) {
            if (std::equal(bytes + offset, bytes + size, m_tag.begin(), [](std::uint8_t got, char expected) {
                    return got == static_cast<std::uint8_t>(expected);
                })) {
                return offset;
            }
        }
        return size;
    }

    template <typename Source> std::uint32_t getPacketSize(Source& source, KELDAK_Data& packet) const {
        readBytesToKELDAKData(source, packet, 4);
        const std::uint32_t length = readLittleEndian32(packet, m_tag.size());
        if (isBadLength(length)) {
            throw std::runtime_error("data_collector: Resync after bad packet length " +
                                     std::to_string(length));
        }
        return length;
    }

    template <typename Source>
    void readBytesToKELDAKData(Source& source, KELDAK_Data& packet, std::size_t n) const {
        const std::size_t start = packet.size();
        std::uint8_t* into = packet.copyInto(n);
        std::size_t got = 0;
        while (got < n) {
            if (!source.active()) {
                throw std::runtime_error("data_collector: Collection stopped");
            }
            const std::int64_t count = source.receive(into + got, n - got);
            if (count <= 0) {
                if (!source.active()) {
                    throw std::runtime_error("data_collector: Collection stopped");
                }
                packet.shrink(start + got);
                throw std::runtime_error("data_collector: Received 0 bytes while trying to get packet");
            }
            got += static_cast<std::size_t>(count);
        }
    }

    std::string m_tag;
    std::uint32_t m_maxPacket;
};

} // namespace arlink
