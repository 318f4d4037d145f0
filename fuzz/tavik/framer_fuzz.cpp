// libFuzzer harness for the data-port framer: any byte stream, cut into chunks of any sizes, into
// the queue of any data kind, with delivery after some chunks and not after others.
//
// Input layout: the first byte picks the kind and a small queue (so full queues are reached), then
// repeatedly one byte whose low 7 bits give the chunk length and whose top bit says whether the
// stored packets are taken after it, followed by that many bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "packet_queue.h"

namespace {

using tavik_fuzz::check;

const int kKinds[] = {TAVIK_TRACKS,  TAVIK_DETECTIONS, TAVIK_BEAMS,     TAVIK_MEASUREMENTS,
                      TAVIK_COOKIES, TAVIK_STATUS,     TAVIK_KINEMATICS};

uint32_t lengthOf(const uint8_t* p) {
    return static_cast<uint32_t>(p[8]) | static_cast<uint32_t>(p[9]) << 8 |
           static_cast<uint32_t>(p[10]) << 16 | static_cast<uint32_t>(p[11]) << 24;
}

// Every stored packet starts with the tag, carries a length its slot can hold, and is followed by
// zeros up to the end of the slot.
void checkStored(const tavik_packet_queue& q, const tavik_kind_limits& limits,
                 std::vector<const uint8_t*>& batch) {
    uint64_t n = tavik_queue_peek(&q, batch.data());
    check(n <= q.queue_size);
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t* p = batch[i];
        check(memcmp(p, limits.tag, TAVIK_TAG_SIZE) == 0);
        uint32_t len = lengthOf(p);
        check(len >= TAVIK_PACKET_HEADER_SIZE && len <= limits.max_size);
        check(q.len[(q.head + i) % q.slot_count] == len);
        // Small kinds only: scanning a cookie slot's 6.9 MB per packet would starve the fuzzer. One
        // memcmp, not a loop of byte compares that the coverage build instruments one by one.
        static const uint8_t zeros[4232] = {};
        if (limits.max_size <= sizeof zeros) {
            check(memcmp(p + len, zeros, limits.max_size - len) == 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const tavik_kind_limits& limits = *tavik_kind_limits_of(kKinds[data[0] % 7]);
    uint64_t queueSize = 1 + (data[0] >> 3) % 4;
    tavik_packet_queue q{};
    check(tavik_queue_alloc(&q, queueSize, limits.max_size) == 0);
    std::vector<const uint8_t*> batch(queueSize);
    tavik_frame_source source{"fuzz", "kind", "127.0.0.1", 1};
    tavik_frame_stats stats{};
    uint64_t delivered = 0;
    size_t pos = 1;
    while (pos < size) {
        size_t n = data[pos] & 0x7f;
        bool take = (data[pos] & 0x80) != 0;
        ++pos;
        n = n < size - pos ? n : size - pos;
        tavik_frame_bytes(&q, limits.tag, data + pos, n, &source, &stats);
        pos += n;
        checkStored(q, limits, batch);
        if (take) {
            delivered += q.stored;
            tavik_queue_consume(&q);
        }
    }
    // Every packet that became whole was delivered, dropped or is still stored.
    check(stats.completed == delivered + stats.dropped + q.stored);
    tavik_queue_free(&q);
    return 0;
}
