// Feeds arbitrary bytes, cut into arbitrary pieces, through the data-channel framer of every kind.
// The first input byte picks the kind and the second the largest piece a receive returns. Inputs may
// be as long as the largest packet any kind allows, so that whole packets of every size are framed.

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

class fuzz_source {
public:
    fuzz_source(const std::uint8_t* data, std::size_t size, std::size_t maxPiece)
        : m_data(data), m_size(size), m_maxPiece(maxPiece) {}
    std::int64_t receive(std::uint8_t* into, std::size_t count) {
        const std::size_t piece = std::min({count, m_maxPiece, m_size - m_at});
        if (piece == 0) {
            return 0;
        }
        std::memcpy(into, m_data + m_at, piece);
        m_at += piece;
        return static_cast<std::int64_t>(piece);
    }
    bool active() const { return true; }
    bool exhausted() const { return m_at == m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    std::size_t m_maxPiece;
};

void check(const arlink::KELDAK_Data& packet, const arlink::packet_framer& framer) {
    // A framed packet is exactly as long as its length field says, within the kind's bounds.
    const std::uint32_t length = arlink::readLittleEndian32(packet, framer.tag().size());
    if (packet.size() != length || framer.isBadLength(length) ||
        std::memcmp(packet.data(), framer.tag().data(), framer.tag().size()) != 0) {
        std::abort();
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
    // The kind and piece bytes, a packet of the largest size, and the start of the next one.
    kelda_fuzz::defaultMaxLen(argc, argv, 2 + std::size_t(largest) + 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto kind = static_cast<arlink::kelda_data_t>(data[0] % arlink::KELDA_DATA_KINDS);
    const std::size_t maxPiece = 1 + data[1];
    const arlink::keldak_data_configurator tables;
    arlink::packet_framer framer(tables.getTag(kind), tables.getMaxPacketSize(kind));
    fuzz_source source(data + 2, size - 2, maxPiece);
    // Bytes the framer read ahead are still to be framed.
    while (!source.exhausted() || framer.hasPending()) {
        try {
            arlink::KELDAK_Data packet = framer.getPacket(source);
            check(packet, framer);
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
    return 0;
}
