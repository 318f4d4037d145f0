#pragma once

#include "arlink/KELDAK_Data.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace arlink {

template <typename Source, typename = void> struct offers_queued_receive : std::false_type {};
template <typename Source>
struct offers_queued_receive<Source, std::void_t<decltype(std::declval<Source&>().receiveQueued(
                                         std::declval<std::uint8_t*>(), std::size_t{}))>> : std::true_type {};

// Cuts the packets of one data kind off a byte stream: tag, little-endian 32-bit total length,
// body. Bytes that do not begin with the tag are skipped up to the next place where the tag
// begins, wherever that lies, so stray bytes cost no packet that follows them.
//
// Damage costs only the damaged bytes; it ends the read with an error whose text holds "Resync",
// and the next read goes on from the first byte that could begin a packet:
// - a length below the header or above the kind's bound costs the tag's first byte;
// - a header whose length is believable but whose body never came (a lone header followed by
//   the next packets) costs the bytes before the next packet start found inside that body. A start
//   is the tag followed by a believable length. A body that happens to hold its own kind's tag and
//   a believable length is cut there as well: radar data that does so is not expected.
//   A run of lone headers is walked from start to start through the bytes already received and
//   ends in one resync, at the first start whose claimed body, as far as it has been received,
//   holds no further start (often the whole packet after the run). A run arriving in pieces may
//   thus cost a resync for each piece, never more than one for each lone header.
// A packet is handed on when its last byte arrives. One whose last bytes begin a packet start that
// the claimed end cuts in two is completed only from bytes already received; the source is never
// waited for. A lone header whose claimed end cuts the next header, with the rest of that header
// not yet arrived, is thus handed on as a packet, and only that next packet is lost.
//
// Bytes read beyond the packet in hand wait in the framer for the next read (hasPending), so the
// caller must read again before waiting for the source; reset() forgets them for a new stream.
//
// A Source offers std::int64_t receive(std::uint8_t* into, std::size_t count), returning the
// bytes received and 0 when the peer has closed, and bool active(), which ends a read early
// when it turns false. It may offer std::int64_t receiveQueued(std::uint8_t* into, std::size_t
// count), which never waits and returns up to count of the bytes already received (0 when there
// are none); without it only the bytes waiting in the framer complete a cut packet start.
class packet_framer {
public:
    packet_framer(std::string tag, std::uint32_t maxPacket) : m_tag(std::move(tag)), m_maxPacket(maxPacket) {}

    const std::string& tag() const { return m_tag; }
    std::uint32_t maxPacket() const { return m_maxPacket; }
    std::size_t headerSize() const { return m_tag.size() + 4; }
    bool hasPending() const { return m_pendingAt < m_pending.size(); }
    void reset() {
        m_pending.clear();
        m_pendingAt = 0;
    }

    template <typename Source> KELDAK_Data getPacket(Source& source) {
        KELDAK_Data packet(m_tag.size());
        getPacketTag(source, packet);
        const std::uint32_t length = getPacketSize(source, packet);
        const std::size_t cut = readBody(source, packet, length);
        if (cut != kNoStart) {
            throw resyncAfterLoneHeaders(cut, length);
        }
        return packet;
    }

    bool isBadLength(std::uint32_t length) const { return length < headerSize() || length > m_maxPacket; }

private:
    template <typename Source> void getPacketTag(Source& source, KELDAK_Data& packet) {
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
        const auto first = static_cast<std::uint8_t>(m_tag.front());
        for (std::size_t offset = 0; offset < size; ++offset) {
            // Only where the tag's first byte lies can the tag begin.
            const void* hit = std::memchr(bytes + offset, first, size - offset);
            if (hit == nullptr) {
                break;
            }
            offset = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
            if (matchesTag(bytes + offset, size - offset)) {
                return offset;
            }
        }
        return size;
    }

    template <typename Source> std::uint32_t getPacketSize(Source& source, KELDAK_Data& packet) {
        readBytesToKELDAKData(source, packet, 4);
        const std::uint32_t length = readLittleEndian32(packet, m_tag.size());
        if (isBadLength(length)) {
            // A packet may begin inside the refused length field.
            putBack(packet.data() + 1, packet.data() + packet.size());
            throw std::runtime_error("data_collector: Resync after bad packet length " +
                                     std::to_string(length));
        }
        return length;
    }

    // Completes the body and returns kNoStart, or, where a packet start cuts it, returns that start's
    // offset, the bytes from there on waiting for the next read.
    template <typename Source>
    std::size_t readBody(Source& source, KELDAK_Data& packet, std::uint32_t length) {
        const std::size_t header = headerSize();
        std::size_t have = packet.size();
        // Every packet start before this offset has been looked at. None can begin inside a header
        // with a believable length: its last byte is 0, which no tag holds.
        std::size_t scanned = header;
        if (hasPending()) {
            // Waiting bytes are searched where they lie before any is copied, so that a run of lone
            // headers costs each only its own bytes.
            const std::uint8_t* waiting = m_pending.data() + m_pendingAt;
            const std::size_t take = std::min<std::size_t>(m_pending.size() - m_pendingAt, length - have);
            const std::size_t start = findPacketStart(waiting, 0, take);
            if (start != kNoStart) {
                m_pendingAt += start;
                return have + start;
            }
            packet.push(waiting, take);
            m_pendingAt += take;
            if (!hasPending()) {
                reset();
            }
            have += take;
            scanned = std::max(scanned, have + 1 - std::min(have, header));
        }
        while (have < length) {
            if (packet.size() == have) {
                // The body grows with what arrives, doubling, rather than to the claimed length at
                // once: a lone header claiming megabytes costs only the bytes that follow it.
                packet.copyInto(std::min<std::size_t>(length - have, std::max(have, kFirstBodyRoom)));
            }
            have += receiveSome(source, packet, have, packet.size() - have);
            const std::size_t start = findPacketStart(packet.data(), scanned, have);
            if (start != kNoStart) {
                putBack(packet.data() + start, packet.data() + have);
                return start;
            }
            scanned = std::max(scanned, have + 1 - std::min(have, header));
        }
        // A packet start that the claimed end cuts in two: the rest of its header decides, if it has
        // been received. The source is not waited for, or a packet that merely ends like a tag's
        // start would be held until the next packet, and lost at a stop.
        const std::uint8_t* bytes = packet.data();
        for (std::size_t start = scanned; start < length; ++start) {
            const std::size_t held = length - start;
            if (!matchesTag(bytes + start, std::min(held, m_tag.size())) ||
                !receivedAhead(source, header - held)) {
                continue;
            }
            std::vector<std::uint8_t> candidate(bytes + start, bytes + length);
            const std::uint8_t* after = m_pending.data() + m_pendingAt;
            candidate.insert(candidate.end(), after, after + (header - held));
            if (matchesTag(candidate.data(), m_tag.size()) && believable(candidate.data())) {
                putBack(bytes + start, bytes + length);
                return start;
            }
        }
        return kNoStart;
    }

    // A packet claiming `claimed` bytes was cut `cut` bytes in, at the start now waiting first. Every
    // start from there whose read would be cut again, as the bytes in hand already show, is a lone
    // header as well and is skipped here, without a read and a resync each: a run costs about its
    // bytes and is reported once.
    std::runtime_error resyncAfterLoneHeaders(std::size_t cut, std::uint32_t claimed) {
        std::string text = "data_collector: Resync at a packet start " + std::to_string(cut) +
                           " bytes into a packet of length " + std::to_string(claimed);
        std::size_t loneHeaders = 1;
        std::size_t dropped = cut;
        for (std::size_t next = nextStartInHand(); next != kNoStart; next = nextStartInHand()) {
            m_pendingAt += next;
            ++loneHeaders;
            dropped += next;
        }
        if (loneHeaders > 1) {
            text += "; a run of " + std::to_string(loneHeaders) + " lone headers, " +
                    std::to_string(dropped) + " bytes, dropped";
        }
        return std::runtime_error(text);
    }

    // The offset from the packet start waiting first to where its read would be cut by the next
    // packet start, found in the bytes in hand alone, or kNoStart. A start is found inside the claimed
    // body, or cut by its end with the rest of its header already here.
    std::size_t nextStartInHand() const {
        const std::uint8_t* start = m_pending.data() + m_pendingAt;
        const std::size_t header = headerSize();
        const std::size_t reach = std::size_t{claimedLength(start)} + header - 1;
        return findPacketStart(start, header, std::min(m_pending.size() - m_pendingAt, reach));
    }

    // The first offset in [from, have) where a whole header with a believable length begins, or
    // kNoStart. A tag whose length field has not arrived yet is looked at again after the next
    // receive.
    std::size_t findPacketStart(const std::uint8_t* bytes, std::size_t from, std::size_t have) const {
        const std::size_t header = headerSize();
        const auto first = static_cast<std::uint8_t>(m_tag.front());
        for (std::size_t at = from; at + header <= have; ++at) {
            const void* hit = std::memchr(bytes + at, first, have - header + 1 - at);
            if (hit == nullptr) {
                return kNoStart;
            }
            at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
            if (matchesTag(bytes + at, m_tag.size()) && believable(bytes + at)) {
                return at;
            }
        }
        return kNoStart;
    }

    bool matchesTag(const std::uint8_t* bytes, std::size_t n) const {
        return std::memcmp(bytes, m_tag.data(), n) == 0;
    }

    std::uint32_t claimedLength(const std::uint8_t* header) const {
        const std::uint8_t* field = header + m_tag.size();
        return std::uint32_t(field[0]) | std::uint32_t(field[1]) << 8 | std::uint32_t(field[2]) << 16 |
               std::uint32_t(field[3]) << 24;
    }

    bool believable(const std::uint8_t* header) const { return !isBadLength(claimedLength(header)); }

    // Bytes put back were mostly just taken from the waiting ones and fit in the room they left;
    // only otherwise do the waiting bytes move.
    void putBack(const std::uint8_t* begin, const std::uint8_t* end) {
        const auto n = static_cast<std::size_t>(end - begin);
        if (n <= m_pendingAt) {
            m_pendingAt -= n;
            std::copy(begin, end, m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingAt));
            return;
        }
        std::vector<std::uint8_t> joined;
        joined.reserve(n + m_pending.size() - m_pendingAt);
        joined.insert(joined.end(), begin, end);
        joined.insert(joined.end(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingAt),
                      m_pending.end());
        m_pending.swap(joined);
        m_pendingAt = 0;
    }

    // At least one byte into packet at offset `at`, at most n, the waiting bytes first.
    template <typename Source>
    std::size_t receiveSome(Source& source, KELDAK_Data& packet, std::size_t at, std::size_t n) {
        if (!source.active()) {
            packet.shrink(at);
            throw std::runtime_error("data_collector: Collection stopped");
        }
        if (hasPending()) {
            const std::size_t take = std::min(n, m_pending.size() - m_pendingAt);
            std::memcpy(packet.bytes().data() + at, m_pending.data() + m_pendingAt, take);
            m_pendingAt += take;
            if (!hasPending()) {
                reset();
            }
            return take;
        }
        const std::int64_t count = source.receive(packet.bytes().data() + at, n);
        if (count <= 0) {
            packet.shrink(at);
            if (!source.active()) {
                throw std::runtime_error("data_collector: Collection stopped");
            }
            throw std::runtime_error("data_collector: Received 0 bytes while trying to get packet");
        }
        return static_cast<std::size_t>(count);
    }

    // True when at least n bytes wait in the framer, after adding what the source has already
    // received, without waiting for more.
    template <typename Source> bool receivedAhead(Source& source, std::size_t n) {
        if constexpr (offers_queued_receive<Source>::value) {
            while (m_pending.size() - m_pendingAt < n) {
                const std::size_t old = m_pending.size();
                const std::size_t missing = n - (old - m_pendingAt);
                m_pending.resize(old + missing);
                const std::int64_t count = source.receiveQueued(m_pending.data() + old, missing);
                m_pending.resize(old + static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
                if (count <= 0) {
                    break;
                }
            }
        }
        return m_pending.size() - m_pendingAt >= n;
    }

    template <typename Source>
    void readBytesToKELDAKData(Source& source, KELDAK_Data& packet, std::size_t n) {
        std::size_t have = packet.size();
        const std::size_t end = have + n;
        packet.copyInto(n);
        while (have < end) {
            have += receiveSome(source, packet, have, end - have);
        }
    }

    static constexpr std::size_t kFirstBodyRoom = 64 * 1024;
    static constexpr std::size_t kNoStart = static_cast<std::size_t>(-1);

    std::string m_tag;
    std::uint32_t m_maxPacket;
    // Bytes received beyond the packet in hand, from m_pendingAt on; the room before it is reused
    // for bytes put back.
    std::vector<std::uint8_t> m_pending;
    std::size_t m_pendingAt = 0;
};

} // namespace arlink
