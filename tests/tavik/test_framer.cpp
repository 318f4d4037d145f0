// The data-port framer and packet queue without sockets: streams cut into chunks in every way,
// damaged streams, full queues, and the packet records' layout.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>

#include "DataPortSupport.h"
#include "packet_queue.h"

using namespace tavik_test;
using fakeorvel::makeHeader;
using fakeorvel::makePacket;

namespace {

// A queue of one kind fed chunk by chunk; after each chunk the stored packets are taken, as the
// loop's delivery does after every read.
class Framer {
public:
    explicit Framer(int kind, uint64_t queueSize = 0) : m_limits(*tavik_kind_limits_of(kind)) {
        EXPECT_EQ(tavik_queue_alloc(&m_q, queueSize ? queueSize : m_limits.queue_size, m_limits.max_size), 0);
        m_batch.resize(m_q.queue_size);
    }
    ~Framer() { tavik_queue_free(&m_q); }
    // Feeds one chunk; returns the packets it completed.
    std::vector<std::string> feed(const std::string& chunk) {
        tavik_frame_source src{"ctx", "kind", "127.0.0.1", 1};
        tavik_frame_bytes(&m_q, m_limits.tag, reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(),
                          &src, &m_stats);
        return take();
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        uint64_t n = tavik_queue_peek(&m_q, m_batch.data());
        for (uint64_t i = 0; i < n; ++i) {
            out.emplace_back(reinterpret_cast<const char*>(m_batch[i]),
                             m_q.len[(m_q.head + i) % m_q.slot_count]);
            EXPECT_EQ(packetLength(m_batch[i]), out.back().size());
        }
        tavik_queue_consume(&m_q);
        return out;
    }
    // Feeds every chunk, collecting what each completes.
    std::vector<std::string> feedAll(const std::vector<std::string>& chunks) {
        std::vector<std::string> all;
        for (const std::string& c : chunks) {
            for (std::string& p : feed(c)) {
                all.push_back(std::move(p));
            }
        }
        return all;
    }
    tavik_packet_queue& queue() { return m_q; }
    const tavik_frame_stats& stats() const { return m_stats; }

private:
    tavik_kind_limits m_limits;
    tavik_packet_queue m_q{};
    tavik_frame_stats m_stats{};
    std::vector<const uint8_t*> m_batch;
};

std::string concat(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) {
        s += p;
    }
    return s;
}

std::vector<std::string> cutAt(const std::string& s, std::vector<size_t> cuts) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t c : cuts) {
        out.push_back(s.substr(from, c - from));
        from = c;
    }
    out.push_back(s.substr(from));
    return out;
}

} // namespace

TEST(TavikPacketRecords, SizesAndTimeStampsSitWhereTheReadersLookForThem) {
    struct Row {
        size_t size, expectedSize, timeOffset, expectedTimeOffset;
    };
    const Row rows[] = {
        {sizeof(status_packet_t), 1224, offsetof(status_packet_t, status_time_ns), 152},
        {sizeof(track_packet_t), 656, offsetof(track_packet_t, time_ns), 184},
        {sizeof(measurement_packet_t), 4232, offsetof(measurement_packet_t, time_ns), 16},
        {sizeof(detection_packet_t), 180264, offsetof(detection_packet_t, time_ns), 32},
        {sizeof(kinematics_packet_t), 96, offsetof(kinematics_packet_t, time_ns), 24},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.size, r.expectedSize);
        EXPECT_EQ(r.timeOffset, r.expectedTimeOffset);
    }
    // The fields the radar views read, at their wire offsets.
    EXPECT_EQ(offsetof(track_packet_t, position_ecef), 56u);
    EXPECT_EQ(offsetof(track_packet_t, track_id), 176u);
    EXPECT_EQ(offsetof(track_packet_t, class_scores), 216u);
    EXPECT_EQ(offsetof(track_packet_t, agl_ext), 256u);
    EXPECT_EQ(offsetof(kinematics_packet_t, orientation), 32u);
    EXPECT_EQ(offsetof(kinematics_packet_t, position_ecef), 48u);
    EXPECT_EQ(offsetof(measurement_packet_t, heartbeat_id), 24u);
    EXPECT_EQ(offsetof(measurement_packet_t, nDetections), 116u);
    EXPECT_EQ(offsetof(detection_packet_t, records), 40u);
    EXPECT_EQ(sizeof(detection_record_t), 176u);
    EXPECT_EQ(offsetof(detection_record_t, heartbeat_id), 144u);
    EXPECT_EQ(offsetof(status_packet_t, mode), 88u);
    EXPECT_EQ(offsetof(status_packet_t, eth_state), 216u);
    EXPECT_EQ(offsetof(status_packet_t, safety_key_position), 356u);
    EXPECT_EQ(offsetof(status_packet_t, fault_text), 1076u);
    EXPECT_EQ(offsetof(status_packet_t, kinematics_disagreement), 1216u);
    // The fake radar's packets carry their time stamp where the records say.
    std::string p = makePacket(TAVIK_TRACKS, 3, 0x0102030405060708);
    track_packet_t track;
    memcpy(&track, p.data(), sizeof track);
    EXPECT_EQ(track.time_ns, 0x0102030405060708);
    EXPECT_EQ(track.length, 656u);
    EXPECT_EQ(track.track_id, 4u);
}

TEST(TavikFramer, AnyChunkingOfAValidStreamGivesEveryPacketOnceInOrder) {
    // Mixed kinds of packets of one port: full and short track packets and a header-only one.
    std::vector<std::string> packets;
    for (uint64_t seq = 0; seq < 60; ++seq) {
        size_t length = seq % 7 == 3 ? 256 : (seq % 11 == 5 ? 12 : 0);
        packets.push_back(makePacket(TAVIK_TRACKS, seq, static_cast<int64_t>(seq) * 1000, length));
    }
    const std::string stream = concat(packets);
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> chunks;
        size_t pos = 0;
        // Small chunks split headers everywhere; large ones hold several packets.
        size_t maxChunk = round % 3 == 0 ? 13 : (round % 3 == 1 ? 700 : 5000);
        while (pos < stream.size()) {
            size_t n = std::uniform_int_distribution<size_t>(1, maxChunk)(rng);
            n = std::min(n, stream.size() - pos);
            chunks.push_back(stream.substr(pos, n));
            pos += n;
        }
        Framer f(TAVIK_TRACKS);
        ASSERT_EQ(f.feedAll(chunks), packets) << "round " << round;
        EXPECT_EQ(f.stats().dropped, 0u);
        EXPECT_EQ(f.stats().refused, 0u);
        EXPECT_EQ(f.queue().skipped, 0u);
    }
}

TEST(TavikFramer, HeadersSplitAtEveryOffsetAreJoined) {
    const std::string a = makePacket(TAVIK_TRACKS, 1, 11);
    const std::string b = makePacket(TAVIK_TRACKS, 2, 22);
    for (size_t cut = 1; cut <= 11; ++cut) {
        Framer f(TAVIK_TRACKS);
        // The second packet's header is cut after `cut` bytes.
        std::vector<std::string> chunks = cutAt(a + b, {a.size() + cut});
        EXPECT_EQ(f.feed(chunks[0]), std::vector<std::string>{a}) << cut;
        EXPECT_EQ(f.feed(chunks[1]), std::vector<std::string>{b}) << cut;
    }
    // A header arriving as 3 + 4 + 5 bytes, then its body.
    Framer f(TAVIK_TRACKS);
    EXPECT_EQ(f.feedAll(cutAt(a, {3, 7, 12})), std::vector<std::string>{a});
}

TEST(TavikFramer, APacketLargerThanManyChunksArrivesIntactAndTheNextStartsCleanly) {
    const std::string big = makePacket(TAVIK_DETECTIONS, 5, 55);
    const std::string next = makePacket(TAVIK_DETECTIONS, 6, 66, 40 + 176);
    std::string stream = big + next;
    std::vector<size_t> cuts = {10};
    for (size_t at = 4096; at < stream.size(); at += 4096) {
        cuts.push_back(at);
    }
    Framer f(TAVIK_DETECTIONS);
    EXPECT_EQ(f.feedAll(cutAt(stream, cuts)), (std::vector<std::string>{big, next}));
}

TEST(TavikFramer, GarbageBeforeATagIsSkippedAndReported) {
    struct Case {
        const char* name;
        std::string before; // bytes ahead of the packet, maybe in a read of their own
        bool ownRead;
        int offset;
    };
    const Case cases[] = {
        {"five bytes", "abcde", false, 5},
        {"tag start repeated", "<<<", false, 3},
        {"abandoned partial tag", "<trac<t", false, 7},
        {"tag prefix of another kind", "<status>", false, 8},
        {"partial tag ending the previous read", "<tra", true, 4},
        {"garbage of its own read", std::string(100, '\0'), true, 100},
    };
    const std::string packet = makePacket(TAVIK_TRACKS, 9, 99);
    for (const Case& c : cases) {
        LogCapture log;
        Framer f(TAVIK_TRACKS);
        std::vector<std::string> got = c.ownRead ? f.feedAll({c.before, packet}) : f.feed(c.before + packet);
        EXPECT_EQ(got, std::vector<std::string>{packet}) << c.name;
        EXPECT_TRUE(log.contains("ctx: tcp://127.0.0.1:1 data desynchronization, offset of " +
                                 std::to_string(c.offset) + " bytes"))
            << c.name;
    }
    // A read with no tag at all is dropped without a word.
    LogCapture log;
    Framer f(TAVIK_TRACKS);
    EXPECT_TRUE(f.feed("no tag in here").empty());
    EXPECT_TRUE(log.lines("WARN ").empty());
}

TEST(TavikFramer, LengthsThatCannotBeAPacketAreRefusedAndTheStreamResynchronises) {
    const std::string good = makePacket(TAVIK_KINEMATICS, 1, 10);
    const uint64_t max = sizeof(kinematics_packet_t);
    for (uint32_t bad : {0u, 1u, 11u, static_cast<uint32_t>(max + 1), 0x7fffffffu, 0xffffffffu}) {
        LogCapture log;
        Framer f(TAVIK_KINEMATICS);
        // The refused header is followed by what would have been its body, then a good packet.
        std::string stream = makeHeader(TAVIK_KINEMATICS, bad) + std::string(40, 'x') + good;
        for (size_t cut : {size_t(0), size_t(9), size_t(30)}) {
            Framer g(TAVIK_KINEMATICS);
            EXPECT_EQ(g.feedAll(cut ? cutAt(stream, {cut}) : std::vector<std::string>{stream}),
                      std::vector<std::string>{good})
                << bad << " cut " << cut;
            EXPECT_EQ(g.stats().refused, 1u);
        }
        f.feed(stream);
        EXPECT_TRUE(log.contains("packet length " + std::to_string(bad) + " outside 12 to 96 bytes")) << bad;
        EXPECT_TRUE(log.contains("offset of 52 bytes")) << bad;
    }
    // A tag may begin inside a refused header's length bytes: the search resumes one byte after
    // the refused tag, not after the whole header.
    std::string inner = good;
    std::string refused = "<kinems>" + inner.substr(0, 4);
    Framer f(TAVIK_KINEMATICS);
    EXPECT_EQ(f.feed(refused + inner.substr(4)), std::vector<std::string>{inner});
    EXPECT_EQ(f.stats().refused, 1u);
}

TEST(TavikFramer, AHeaderOnlyPacketIsDeliveredWithItsTwelveBytes) {
    Framer f(TAVIK_STATUS);
    std::string header = makeHeader(TAVIK_STATUS, 12);
    EXPECT_EQ(f.feed(header + header), (std::vector<std::string>{header, header}));
}

TEST(TavikFramer, AFullQueueDropsItsOldestPacketsAndCountsThem) {
    std::vector<std::string> packets;
    for (uint64_t seq = 0; seq < 12; ++seq) {
        packets.push_back(makePacket(TAVIK_STATUS, seq, 0));
    }
    Framer f(TAVIK_STATUS);
    std::vector<std::string> got = f.feed(concat(packets));
    EXPECT_EQ(f.stats().dropped, 2u);
    EXPECT_EQ(got, std::vector<std::string>(packets.begin() + 2, packets.end()));
    // A packet cut in two on a full queue takes the oldest slot once, and the count stays exact.
    Framer g(TAVIK_STATUS, 3);
    std::string stream = concat(std::vector<std::string>(packets.begin(), packets.begin() + 5));
    std::vector<std::string> chunks = cutAt(stream, {3 * 1224 + 500});
    EXPECT_TRUE(g.feed(chunks[0]).size() == 3u);
    EXPECT_EQ(g.stats().dropped, 0u);
    // After delivery the queue has room again: nothing more is dropped.
    EXPECT_EQ(g.feed(chunks[1]), std::vector<std::string>(packets.begin() + 3, packets.begin() + 5));
    EXPECT_EQ(g.stats().dropped, 0u);
    // Without delivery in between, the partial packet's slot is the oldest packet's.
    Framer h(TAVIK_STATUS, 3);
    tavik_frame_source src{"ctx", "status", "127.0.0.1", 1};
    tavik_frame_stats stats{};
    for (const std::string& c : chunks) {
        tavik_frame_bytes(&h.queue(), "<status>", reinterpret_cast<const uint8_t*>(c.data()), c.size(), &src,
                          &stats);
    }
    EXPECT_EQ(stats.dropped, 2u);
    EXPECT_EQ(h.take(), std::vector<std::string>(packets.begin() + 2, packets.begin() + 5));
}

TEST(TavikFramer, AShortPacketLeavesNoStaleBytesOfALongerOneInItsSlot) {
    // One packet queued plus the one arriving: two slots, used in turn.
    Framer f(TAVIK_TRACKS, 1);
    const std::string shortPacket = makePacket(TAVIK_TRACKS, 3, 3, 256);
    f.feed(makePacket(TAVIK_TRACKS, 1, 1));
    f.feed(makePacket(TAVIK_TRACKS, 2, 2));
    // Cut so the short packet completes in a later read than its header.
    tavik_frame_source src{"ctx", "tracks", "127.0.0.1", 1};
    tavik_frame_stats stats{};
    for (const std::string& c : cutAt(shortPacket, {100})) {
        tavik_frame_bytes(&f.queue(), "<tracks>", reinterpret_cast<const uint8_t*>(c.data()), c.size(), &src,
                          &stats);
    }
    const uint8_t* slot = nullptr;
    ASSERT_EQ(tavik_queue_peek(&f.queue(), &slot), 1u);
    ASSERT_EQ(slot, f.queue().slots[0]);
    // A reader that copies the whole record sees the short packet and zeros, nothing older.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot), sizeof(track_packet_t)),
              shortPacket + std::string(sizeof(track_packet_t) - 256, '\0'));
}

TEST(TavikFramer, QueuesCommitNoMemoryForSlotsNeverFilled) {
    // Every kind's queue at once: about 790 MB of slots reserved.
    std::vector<tavik_packet_queue> queues(fakeorvel::dataKinds().size());
    long before = residentKb();
    size_t i = 0;
    for (const fakeorvel::DataKindInfo& k : fakeorvel::dataKinds()) {
        const tavik_kind_limits* l = tavik_kind_limits_of(k.bit);
        ASSERT_EQ(tavik_queue_alloc(&queues[i++], l->queue_size, l->max_size), 0);
    }
    long grown = residentKb() - before;
    EXPECT_LT(grown, 16 * 1024) << "resident memory grew by " << grown << " kB";
    // A small cookie packet commits its own pages, not its 6.9 MB slot.
    tavik_frame_source src{"ctx", "cookies", "127.0.0.1", 1};
    tavik_frame_stats stats{};
    std::string cookie = makePacket(TAVIK_COOKIES, 1, 0, 1000);
    tavik_packet_queue& cookies = queues[4];
    for (int n = 0; n < 100; ++n) {
        tavik_frame_bytes(&cookies, "<cookie>", reinterpret_cast<const uint8_t*>(cookie.data()),
                          cookie.size(), &src, &stats);
    }
    EXPECT_EQ(cookies.stored, 100u);
    EXPECT_LT(residentKb() - before, 24 * 1024);
    // A steady stream delivered after every read keeps to the first slot and never touches the
    // others.
    tavik_packet_queue& detections = queues[1];
    std::string detection = makePacket(TAVIK_DETECTIONS, 1, 0);
    for (int n = 0; n < 1000; ++n) {
        tavik_frame_bytes(&detections, "<detect>", reinterpret_cast<const uint8_t*>(detection.data()),
                          detection.size(), &src, &stats);
        tavik_queue_consume(&detections);
    }
    for (uint64_t slot = 1; slot < detections.slot_count; ++slot) {
        ASSERT_EQ(detections.extent[slot], 0u) << slot;
    }
    for (tavik_packet_queue& q : queues) {
        tavik_queue_free(&q);
    }
}
