// Feeds arbitrary bytes, cut into arbitrary pieces, through the data-channel framer of every kind.
// The first input byte picks the kind (its remainder by the number of kinds) and the length of a
// socket schedule (its quotient); the second the largest piece a receive returns; the schedule's
// bytes follow, then the stream. Without a schedule the source offers no receiveQueued, so only the
// bytes waiting in the framer complete a cut packet start; with one it acts as the data socket does
// (socket_source). Inputs may be as long as the largest packet any kind allows, so that whole packets
// of every size are framed.

#include "arlink/KELDAK_Detection.h"
#include "arlink/KELDAK_Measurement.h"
#include "arlink/KELDAK_Rvmap.h"
#include "arlink/KELDAK_Status.h"
#include "arlink/KELDAK_Track.h"
#include "arlink/keldak_data_configurator.h"
#include "arlink/packet_framer.h"

#include "common/FuzzMaxLen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::size_t kLongestSchedule = 255 / arlink::KELDA_DATA_KINDS;

class fuzz_source {
public:
    fuzz_source(const std::uint8_t* data, std::size_t size, std::size_t maxPiece)
        : m_data(data), m_size(size), m_maxPiece(maxPiece) {}
    std::int64_t receive(std::uint8_t* into, std::size_t count) {
        return take(into, std::min({count, m_maxPiece, m_size - m_at}));
    }
    bool active() const { return true; }
    bool exhausted() const { return m_at == m_size; }
    const std::uint8_t* stream() const { return m_data; }
    // The framer has been handed stream()[0, delivered()) and nothing else.
    std::size_t delivered() const { return m_at; }

protected:
    std::int64_t take(std::uint8_t* into, std::size_t n) {
        std::memcpy(into, m_data + m_at, n);
        m_at += n;
        return static_cast<std::int64_t>(n);
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    std::size_t m_maxPiece;
};

// The data socket: the radar's bytes reach it while the framer works, and receiveQueued hands out
// only those already there, from the one stream that receive reads as well. Before every call the
// next schedule byte, taken in turn and round again, says how much more has arrived: its low five
// bits that many bytes, 31 all the rest. Its high three bits shape a receiveQueued: up to 4 all it
// may, 5 one byte, 6 half, rounded up, 7 a failure (-1) that takes nothing, as an interrupted
// receive. A receive returns what has arrived, up to a piece, and waits for a piece when nothing has.
class socket_source : public fuzz_source {
public:
    socket_source(const std::uint8_t* data, std::size_t size, std::size_t maxPiece,
                  const std::uint8_t* schedule, std::size_t scheduleSize)
        : fuzz_source(data, size, maxPiece), m_schedule(schedule), m_scheduleSize(scheduleSize) {}
    std::int64_t receive(std::uint8_t* into, std::size_t count) {
        arrive();
        if (m_arrived == m_at) {
            m_arrived = m_at + std::min({count, m_maxPiece, m_size - m_at});
        }
        return take(into, std::min({count, m_maxPiece, m_arrived - m_at}));
    }
    std::int64_t receiveQueued(std::uint8_t* into, std::size_t count) {
        const unsigned shape = arrive() >> 5;
        const std::size_t queued = std::min(count, m_arrived - m_at);
        switch (shape) {
        case 5:
            return take(into, std::min<std::size_t>(queued, 1));
        case 6:
            return take(into, (queued + 1) / 2);
        case 7:
            return -1;
        default:
            return take(into, queued);
        }
    }

private:
    std::uint8_t arrive() {
        const std::uint8_t step = m_schedule[m_next++ % m_scheduleSize];
        const std::size_t bytes = step & 0x1fu;
        m_arrived = bytes == 0x1f ? m_size : std::min(m_size, m_arrived + bytes);
        return step;
    }

    const std::uint8_t* m_schedule;
    std::size_t m_scheduleSize;
    std::size_t m_next = 0;
    // Received by the socket, not yet by the framer: stream()[m_at, m_arrived).
    std::size_t m_arrived = 0;
};

template <typename Source>
void check(const arlink::KELDAK_Data& packet, const arlink::packet_framer& framer, const Source& source,
           std::size_t& matched) {
    // A framed packet is exactly as long as its length field says, within the kind's bounds.
    const std::string& tag = framer.tag();
    const std::uint32_t length = arlink::readLittleEndian32(packet, tag.size());
    if (packet.size() != length || framer.isBadLength(length) ||
        std::memcmp(packet.data(), tag.data(), tag.size()) != 0) {
        std::abort();
    }
    // It is bytes the source handed out, unchanged and after the packet before: the framer invents,
    // repeats and reorders nothing, and whatever it put back or read ahead came back in place. Its
    // first match lies no later than where it was cut from, so `matched` never passes a packet.
    const std::uint8_t* from = source.stream() + matched;
    const void* found = memmem(from, source.delivered() - matched, packet.data(), length);
    if (found == nullptr) {
        std::abort();
    }
    matched += static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - from) + length;
    // No whole packet start lies inside it: a header of believable length whose body never came ends
    // at the next start, which is framed in its own right.
    const std::size_t header = framer.headerSize();
    const auto first = static_cast<std::uint8_t>(tag.front());
    for (std::size_t at = header; at + header <= length; ++at) {
        const void* hit = std::memchr(packet.data() + at, first, length - header + 1 - at);
        if (hit == nullptr) {
            break;
        }
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - packet.data());
        if (std::memcmp(packet.data() + at, tag.data(), tag.size()) == 0 &&
            !framer.isBadLength(arlink::readLittleEndian32(packet, at + tag.size()))) {
            std::abort();
        }
    }
}

template <typename Source>
void frameAll(arlink::kelda_data_t kind, arlink::packet_framer& framer, Source& source) {
    // Where the stream bytes matched to packets so far end.
    std::size_t matched = 0;
    // Bytes the framer read ahead are still to be framed.
    while (!source.exhausted() || framer.hasPending()) {
        try {
            arlink::KELDAK_Data packet = framer.getPacket(source);
            check(packet, framer, source, matched);
            // The typed views read counts and offsets from the packet: they must stay inside it.
            switch (kind) {
            case arlink::KELDA_STATUS:
                (void)arlink::KELDAK_Status(std::move(packet)).pod();
                break;
            case arlink::KELDA_DETECTION:
                (void)arlink::KELDAK_Detection(std::move(packet)).pod();
                break;
            case arlink::KELDA_TRACK: {
                const arlink::KELDAK_Track view(std::move(packet));
                (void)view.pod();
                (void)view.pod_extended();
                break;
            }
            case arlink::KELDA_MEAS:
                (void)arlink::KELDAK_Measurement(std::move(packet)).measurements();
                break;
            case arlink::KELDA_RVMAP: {
                const arlink::KELDAK_Rvmap view(std::move(packet));
                (void)view.map();
                // The record is half a megabyte (off the stack): copying it for every short packet
                // made this kind the slowest by far, and a short packet's copy runs the same code as
                // the status record's. Only a packet that holds the whole record is copied.
                if (view.raw().size() >= sizeof(arlink::rvmap_packet)) {
                    static auto record = std::make_unique<arlink::rvmap_packet>();
                    *record = view.pod();
                }
                break;
            }
            default:
                break;
            }
        } catch (const std::runtime_error&) {
            // A bad length or the end of the input: the framer has moved on, as the receive thread does.
        }
    }
}

} // namespace

// Every resync and the end of every input throw, and before each throw the sanitizer clears the
// shadow of the whole stack in use, some 600 KB under libFuzzer's own frames. Above 64 KB of shadow
// it does so by remapping it, and the page faults that follow took most of the run; clearing up to
// 256 KB in place is cheaper by far. A run's own ASAN_OPTIONS still decide.
extern "C" const char* __asan_default_options() {
    return "clear_shadow_mmap_threshold=262144";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const arlink::keldak_data_configurator tables;
    std::uint32_t largest = 0;
    for (int kind = 0; kind < arlink::KELDA_DATA_KINDS; ++kind) {
        largest = std::max(largest, tables.getMaxPacketSize(static_cast<arlink::kelda_data_t>(kind)));
    }
    // The kind and piece bytes, the longest schedule, a packet of the largest size, and the start of
    // the next one.
    kelda_fuzz::defaultMaxLen(argc, argv, 2 + kLongestSchedule + std::size_t(largest) + 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto kind = static_cast<arlink::kelda_data_t>(data[0] % arlink::KELDA_DATA_KINDS);
    const std::size_t schedule = data[0] / arlink::KELDA_DATA_KINDS;
    const std::size_t maxPiece = 1 + data[1];
    if (size < 2 + schedule) {
        return 0;
    }
    const arlink::keldak_data_configurator tables;
    arlink::packet_framer framer(tables.getTag(kind), tables.getMaxPacketSize(kind));
    const std::uint8_t* stream = data + 2 + schedule;
    const std::size_t streamSize = size - 2 - schedule;
    if (schedule == 0) {
        fuzz_source source(stream, streamSize, maxPiece);
        frameAll(kind, framer, source);
    } else {
        socket_source source(stream, streamSize, maxPiece, data + 2, schedule);
        frameAll(kind, framer, source);
    }
    return 0;
}
