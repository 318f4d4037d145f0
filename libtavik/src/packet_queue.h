#pragma once
// Packet queues of the data ports and the framer that cuts a data port's byte stream into them.
// Neither touches a socket, so both are driven directly by the tests, the benchmark and the fuzzer.

#include <stddef.h>
#include <stdint.h>

#include "tavik_internal.h"

// Slots and largest accepted packet (header included) of each data kind.
struct tavik_kind_limits {
    int kind;
    const char* tag;
    uint64_t queue_size;
    uint64_t max_size;
};
// Null for a value that is not one data kind bit.
const tavik_kind_limits* tavik_kind_limits_of(int kind);

// Reserves queue_size slots of max_size bytes, all reading as zero, and the per-slot arrays; the
// slots commit memory only as packets are written to them. 0, or -1 with nothing kept.
int tavik_queue_alloc(tavik_packet_queue* q, uint64_t queue_size, uint64_t max_size);
// Releases what tavik_queue_alloc reserved, with any partial packet; safe on a freed queue.
void tavik_queue_free(tavik_packet_queue* q);

// Who is sending, for the framer's log lines.
struct tavik_frame_source {
    const char* context;
    const char* kind;
    const char* host;
    int port;
};

struct tavik_frame_stats {
    uint64_t completed; // packets that became whole
    uint64_t dropped;   // stored packets overwritten because the queue was full
    uint64_t refused;   // headers whose length cannot be a packet of this kind
};

// Cuts n bytes of the stream into the queue. A partial header or packet is kept for the next call.
// Bytes before a tag are skipped and reported when the tag is found; a header whose length is below
// the header size or above the slot size is refused and the search resumes one byte after its tag.
// A new packet on a full queue takes the slot of the oldest one.
void tavik_frame_bytes(tavik_packet_queue* q, const char* tag, const uint8_t* data, size_t n,
                       const tavik_frame_source* source, tavik_frame_stats* stats);

// The stored packets, oldest first, into out (room for queue_size pointers); returns their count.
uint64_t tavik_queue_peek(const tavik_packet_queue* q, const uint8_t** out);
// Forgets the stored packets after they were handed on; a packet still arriving stays.
void tavik_queue_consume(tavik_packet_queue* q);
