// Packet queues and the data-port framer.

#include "packet_queue.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#include "tavik_log.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAVIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIK_ASAN 1
#endif
#endif

#ifdef TAVIK_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

const tavik_kind_limits kLimits[] = {
    {TAVIK_TRACKS, "<tracks>", 750, sizeof(track_packet_t)},
    {TAVIK_DETECTIONS, "<detect>", 500, sizeof(detection_packet_t)},
    {TAVIK_BEAMS, "<beams!>", 500, 288},
    {TAVIK_MEASUREMENTS, "<measur>", 500, sizeof(measurement_packet_t)},
    {TAVIK_COOKIES, "<cookie>", 100, 6887096},
    {TAVIK_STATUS, "<status>", 10, sizeof(status_packet_t)},
    {TAVIK_KINEMATICS, "<kinems>", 20, sizeof(kinematics_packet_t)},
};

// The tag scan restarts a failed candidate at the mismatching byte, which is exact only because a
// tag's first character appears nowhere else in it.
constexpr bool firstCharIsUnique(const char* tag) {
    for (int i = 1; i < TAVIK_TAG_SIZE; ++i) {
        if (tag[i] == tag[0]) {
            return false;
        }
    }
    return true;
}
static_assert(firstCharIsUnique("<tracks>") && firstCharIsUnique("<detect>") &&
                  firstCharIsUnique("<beams!>") && firstCharIsUnique("<measur>") &&
                  firstCharIsUnique("<cookie>") && firstCharIsUnique("<status>") &&
                  firstCharIsUnique("<kinems>"),
              "tag scan needs tags whose first character is unique");

#ifdef TAVIK_ASAN
// Poisoned bytes after every slot, so that a write past a slot is caught in the sanitizer build.
constexpr uint64_t kGuard = 64;
#else
constexpr uint64_t kGuard = 0;
#endif

uint64_t slotStride(uint64_t max_size) {
    return (max_size + 7) / 8 * 8 + kGuard;
}

// Anonymous pages read as zero and are committed on first write; the kernel keeps them lazily.
uint8_t* reserveZeroed(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

// The guard after each slot is poisoned while the queue lives. Only the guards are unpoisoned on
// release: clearing the shadow of the whole region would write an eighth of its size every time.
void setGuards(const tavik_packet_queue* q, bool poisoned) {
#ifdef TAVIK_ASAN
    uint64_t stride = slotStride(q->max_size);
    for (uint64_t i = 0; i < q->slot_count; ++i) {
        uint8_t* guard = q->slots[i] + q->max_size;
        if (poisoned) {
            ASAN_POISON_MEMORY_REGION(guard, stride - q->max_size);
        } else {
            ASAN_UNPOISON_MEMORY_REGION(guard, stride - q->max_size);
        }
    }
#else
    (void)q;
    (void)poisoned;
#endif
}

uint32_t readLe32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

int clampInt(uint64_t v) {
    return v > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

void noteWritten(tavik_packet_queue* q, uint64_t slot, uint64_t end) {
    if (q->extent[slot] < end) {
        q->extent[slot] = end;
    }
}

uint64_t arrivingSlot(const tavik_packet_queue* q) {
    return (q->head + q->stored) % q->slot_count;
}

// A whole packet joins the queue; on a full queue the oldest packet makes way for it.
void completePacket(tavik_packet_queue* q, uint64_t slot, tavik_frame_stats* stats) {
    uint64_t len = q->len[slot];
    if (q->extent[slot] > len) {
        memset(q->slots[slot] + len, 0, q->extent[slot] - len);
    }
    q->extent[slot] = len;
    if (q->stored == q->queue_size) {
        q->head = (q->head + 1) % q->slot_count;
        stats->dropped++;
    } else {
        q->stored++;
    }
    q->packet_size = 0;
    stats->completed++;
}

void beginPacket(tavik_packet_queue* q, uint32_t length, tavik_frame_stats* stats) {
    uint64_t slot = arrivingSlot(q);
    memcpy(q->slots[slot], q->header, TAVIK_PACKET_HEADER_SIZE);
    noteWritten(q, slot, TAVIK_PACKET_HEADER_SIZE);
    q->len[slot] = length;
    q->packet_size = length;
    q->split_bytes = length - TAVIK_PACKET_HEADER_SIZE;
    if (q->split_bytes == 0) {
        completePacket(q, slot, stats);
    }
}

void frame(tavik_packet_queue* q, const char* tag, const uint8_t* data, size_t n,
           const tavik_frame_source* src, tavik_frame_stats* stats) {
    size_t pos = 0;
    while (pos < n) {
        if (q->split_bytes > 0) {
            uint64_t slot = arrivingSlot(q);
            size_t k = q->split_bytes < n - pos ? q->split_bytes : n - pos;
            uint64_t offset = q->len[slot] - q->split_bytes;
            memcpy(q->slots[slot] + offset, data + pos, k);
            noteWritten(q, slot, offset + k);
            q->split_bytes -= static_cast<uint32_t>(k);
            pos += k;
            if (q->split_bytes == 0) {
                completePacket(q, slot, stats);
            }
            continue;
        }
        uint32_t hp = q->header_progress;
        if (hp == 0 && n - pos >= TAVIK_PACKET_HEADER_SIZE && memcmp(data + pos, tag, TAVIK_TAG_SIZE) == 0) {
            // The common case of a stream in step: a whole header right where the last packet ended.
            memcpy(q->header, data + pos, TAVIK_PACKET_HEADER_SIZE);
            pos += TAVIK_PACKET_HEADER_SIZE;
            hp = TAVIK_PACKET_HEADER_SIZE;
        } else if (hp == 0) {
            const void* found = memchr(data + pos, static_cast<unsigned char>(tag[0]), n - pos);
            if (found == nullptr) {
                q->skipped += n - pos;
                return;
            }
            size_t at = static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
            q->skipped += at - pos;
            pos = at + 1;
            q->header[0] = static_cast<uint8_t>(tag[0]);
            q->header_progress = 1;
            continue;
        }
        if (hp < TAVIK_TAG_SIZE) {
            // A candidate continues only with the very next byte; on a mismatch its bytes count as
            // skipped and that byte is looked at afresh.
            while (hp < TAVIK_TAG_SIZE && pos < n && data[pos] == static_cast<uint8_t>(tag[hp])) {
                q->header[hp++] = data[pos++];
            }
            if (hp < TAVIK_TAG_SIZE && pos < n) {
                q->skipped += hp;
                hp = 0;
            }
            q->header_progress = hp;
            continue;
        }
        while (hp < TAVIK_PACKET_HEADER_SIZE && pos < n) {
            q->header[hp++] = data[pos++];
        }
        if (hp < TAVIK_PACKET_HEADER_SIZE) {
            q->header_progress = hp;
            return;
        }
        q->header_progress = 0;
        uint32_t length = readLe32(q->header + TAVIK_TAG_SIZE);
        if (length < TAVIK_PACKET_HEADER_SIZE || length > q->max_size) {
            stats->refused++;
            TAVIK_WARN(
                "%s: %s port (tcp://%s:%d) packet length %u outside %d to %llu bytes, resynchronising.",
                src->context, src->kind, src->host, src->port, length, TAVIK_PACKET_HEADER_SIZE,
                static_cast<unsigned long long>(q->max_size));
            // Skip the tag's first byte and search the rest of the header again: a tag may start
            // among its length bytes. Eleven bytes cannot complete a header, so this goes no deeper.
            uint8_t rest[TAVIK_PACKET_HEADER_SIZE - 1];
            memcpy(rest, q->header + 1, sizeof rest);
            q->skipped += 1;
            frame(q, tag, rest, sizeof rest, src, stats);
            continue;
        }
        if (q->skipped > 0) {
            TAVIK_WARN("%s: tcp://%s:%d data desynchronization, offset of %d bytes", src->context, src->host,
                       src->port, clampInt(q->skipped));
            q->skipped = 0;
        }
        beginPacket(q, length, stats);
    }
}

} // namespace

const tavik_kind_limits* tavik_kind_limits_of(int kind) {
    for (const tavik_kind_limits& l : kLimits) {
        if (l.kind == kind) {
            return &l;
        }
    }
    return nullptr;
}

int tavik_queue_alloc(tavik_packet_queue* q, uint64_t queue_size, uint64_t max_size) {
    tavik_queue_free(q);
    if (queue_size == 0 || max_size < TAVIK_PACKET_HEADER_SIZE || max_size > UINT32_MAX) {
        return -1;
    }
    uint64_t stride = slotStride(max_size);
    uint64_t slots = queue_size + 1;
    if (slots > SIZE_MAX / stride) {
        return -1;
    }
    q->region_size = static_cast<size_t>(slots * stride);
    q->region = reserveZeroed(q->region_size);
    q->slots = static_cast<uint8_t**>(calloc(slots, sizeof(uint8_t*)));
    q->len = static_cast<uint64_t*>(calloc(slots, sizeof(uint64_t)));
    q->extent = static_cast<uint64_t*>(calloc(slots, sizeof(uint64_t)));
    if (q->region == nullptr || q->slots == nullptr || q->len == nullptr || q->extent == nullptr) {
        tavik_queue_free(q);
        return -1;
    }
    for (uint64_t i = 0; i < slots; ++i) {
        q->slots[i] = q->region + i * stride;
    }
    q->queue_size = queue_size;
    q->slot_count = slots;
    q->max_size = max_size;
    setGuards(q, true);
    return 0;
}

void tavik_queue_free(tavik_packet_queue* q) {
    if (q->region != nullptr) {
        if (q->slots != nullptr) {
            setGuards(q, false);
        }
        munmap(q->region, q->region_size);
    }
    free(q->slots);
    free(q->len);
    free(q->extent);
    q->region = nullptr;
    q->region_size = 0;
    q->slots = nullptr;
    q->len = nullptr;
    q->extent = nullptr;
    q->stored = 0;
    q->head = 0;
    q->packet_size = 0;
    q->split_bytes = 0;
    q->header_progress = 0;
    q->skipped = 0;
    q->queue_size = 0;
    q->slot_count = 0;
    q->max_size = 0;
}

void tavik_frame_bytes(tavik_packet_queue* q, const char* tag, const uint8_t* data, size_t n,
                       const tavik_frame_source* source, tavik_frame_stats* stats) {
    if (q->slots == nullptr || data == nullptr) {
        return;
    }
    frame(q, tag, data, n, source, stats);
}

uint64_t tavik_queue_peek(const tavik_packet_queue* q, const uint8_t** out) {
    for (uint64_t i = 0; i < q->stored; ++i) {
        out[i] = q->slots[(q->head + i) % q->slot_count];
    }
    return q->stored;
}

void tavik_queue_consume(tavik_packet_queue* q) {
    if (q->slot_count > 0) {
        q->head = (q->head + q->stored) % q->slot_count;
    }
    q->stored = 0;
    // With nothing arriving, the next packet goes to the first slot again: a steady stream keeps
    // reusing the few slots one delivery needs instead of touching, and committing, every slot.
    if (q->split_bytes == 0) {
        q->head = 0;
    }
}
