#include "arlink/KELDAK_Data_Buffer.h"
#include "arlink/packet_framer.h"

#include "fake_packets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace arlink;
namespace fake = arlink_fake;
using arlink_test::concat;

namespace {

// A byte stream held in memory, handed out in pieces whose sizes follow a seeded generator.
class memory_source {
public:
    memory_source(fake::bytes stream, std::uint32_t seed, std::size_t maxPiece)
        : m_stream(std::move(stream)), m_random(seed), m_maxPiece(maxPiece) {}

    std::int64_t receive(std::uint8_t* into, std::size_t count) {
        if (m_at == m_stream.size()) {
            return 0;
        }
        std::size_t piece = std::uniform_int_distribution<std::size_t>(1, m_maxPiece)(m_random);
        piece = std::min({piece, count, m_stream.size() - m_at});
        std::copy_n(m_stream.begin() + static_cast<std::ptrdiff_t>(m_at), piece, into);
        m_at += piece;
        return static_cast<std::int64_t>(piece);
    }
    bool active() const { return m_active; }
    bool exhausted() const { return m_at == m_stream.size(); }
    void stop() { m_active = false; }

private:
    fake::bytes m_stream;
    std::size_t m_at = 0;
    std::mt19937 m_random;
    std::size_t m_maxPiece;
    bool m_active = true;
};

const std::string statusTag = "<syststatus>";
constexpr std::uint32_t statusMax = 352;

// Reads packets until the stream ends; Resync failures are skipped as the receive thread does.
std::vector<fake::bytes> readAll(const packet_framer& framer, memory_source& source, int* resyncs = nullptr) {
    std::vector<fake::bytes> packets;
    while (!source.exhausted()) {
        try {
            packets.push_back(framer.getPacket(source).bytes());
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            if (text.find("Resync") == std::string::npos) {
                break;
            }
            if (resyncs) {
                ++*resyncs;
            }
        }
    }
    return packets;
}

std::string failureOf(const packet_framer& framer, memory_source& source) {
    try {
        framer.getPacket(source);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no exception)";
}

} // namespace

TEST(Framer, RandomFragmentationGivesByteIdenticalPackets) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        std::vector<fake::bytes> packets;
        for (int i = 0; i < 30; ++i) {
            const std::size_t size = std::uniform_int_distribution<std::size_t>(16, 54312)(random);
            packets.push_back(fake::framed("<tracktrack>", size, seed * 100 + i));
        }
        const std::size_t maxPiece = seed % 2 ? 7 : 70000;
        memory_source source(concat(packets), seed, maxPiece);
        const packet_framer framer("<tracktrack>", 54312);
        int resyncs = 0;
        const auto got = readAll(framer, source, &resyncs);
        EXPECT_EQ(resyncs, 0) << "seed " << seed;
        ASSERT_EQ(got.size(), packets.size()) << "seed " << seed;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            ASSERT_TRUE(got[i] == packets[i]) << "seed " << seed << " packet " << i;
        }
    }
}

// Bytes that begin no packet are skipped up to the next tag wherever it lies: a stream that starts
// inside a packet, or stray bytes (ending in a cut-off tag or not) between two packets, cost nothing
// but themselves, and no error is raised for them.
TEST(Framer, TheNextPacketIsFoundWhereverStrayBytesEnd) {
    const packet_framer framer(statusTag, 1000);
    const fake::bytes a = fake::framed(statusTag, 48, 1);
    const fake::bytes b = fake::framed(statusTag, 52, 2);
    const fake::bytes c = fake::framed(statusTag, 48, 3);
    const fake::bytes cutTag(statusTag.begin(), statusTag.begin() + 7);
    struct Case {
        const char* what;
        fake::bytes stream;
        std::vector<fake::bytes> packets;
    };
    auto tail = [](const fake::bytes& packet, std::size_t from) {
        return fake::bytes(packet.begin() + static_cast<std::ptrdiff_t>(from), packet.end());
    };
    const Case cases[] = {
        {"starts one tag length into a packet", concat({tail(a, 12), b, c}), {b, c}},
        {"starts 4 bytes into a packet", concat({tail(a, 4), b, c}), {b, c}},
        {"starts 1 byte into a packet", concat({tail(a, 1), b, c}), {b, c}},
        {"stray bytes between packets", concat({a, {0x3C, 0x01, 0x02}, b, c}), {a, b, c}},
        {"a cut-off tag between packets", concat({a, cutTag, b, cutTag, cutTag, c}), {a, b, c}},
    };
    for (const Case& c : cases) {
        for (const std::size_t maxPiece : {std::size_t{1}, std::size_t{5}, std::size_t{500}}) {
            memory_source source(c.stream, static_cast<std::uint32_t>(maxPiece), maxPiece);
            int resyncs = 0;
            const auto got = readAll(framer, source, &resyncs);
            EXPECT_EQ(resyncs, 0) << c.what;
            EXPECT_EQ(got, c.packets) << c.what << ", pieces of up to " << maxPiece;
        }
    }
}

TEST(Framer, EveryBadLengthIsRefusedAndTheStreamGoesOn) {
    const std::uint32_t badLengths[] = {0, 1, 15, statusMax + 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (const std::uint32_t length : badLengths) {
        fake::bytes bad(statusTag.begin(), statusTag.end());
        bad.resize(16);
        fake::put_u32(bad, 12, length);
        const fake::bytes good = fake::framed(statusTag, 352, length);
        memory_source source(concat({bad, good}), length, 9);
        const packet_framer framer(statusTag, statusMax);
        const std::string failure = failureOf(framer, source);
        EXPECT_NE(failure.find("Resync"), std::string::npos) << length << ": " << failure;
        const auto got = readAll(framer, source);
        ASSERT_EQ(got.size(), 1u) << length;
        EXPECT_TRUE(got[0] == good) << length;
    }
    // The bounds themselves are packets: an empty body and the largest packet of the kind.
    const fake::bytes smallest = fake::framed(statusTag, 16, 1);
    const fake::bytes largest = fake::framed(statusTag, statusMax, 2);
    memory_source source(concat({smallest, largest}), 3, 11);
    const auto got = readAll(packet_framer(statusTag, statusMax), source);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0] == smallest);
    EXPECT_TRUE(got[1] == largest);
}

TEST(Framer, EndOfStreamAndStopMidPacket) {
    const packet_framer framer(statusTag, statusMax);
    fake::bytes half = fake::framed(statusTag, 352, 5);
    half.resize(200);
    memory_source closed(half, 1, 50);
    EXPECT_EQ(failureOf(framer, closed), "data_collector: Received 0 bytes while trying to get packet");

    memory_source stopped(fake::framed(statusTag, 352, 6), 1, 50);
    stopped.stop();
    EXPECT_EQ(failureOf(framer, stopped), "data_collector: Collection stopped");
}

TEST(PacketBuffer, FullBufferDropsTheOldest) {
    KELDAK_Data_Buffer buffer(100);
    for (std::uint8_t i = 1; i <= 101; ++i) {
        KELDAK_Data packet;
        packet.push(&i, 1);
        buffer.push(std::move(packet));
    }
    ASSERT_EQ(buffer.size(), 100u);
    EXPECT_EQ(buffer.pop().bytes().front(), 2);

    // Lowering the capacity removes nothing at once; later pushes keep the length.
    buffer.set_capacity(10);
    EXPECT_EQ(buffer.get_capacity(), 10u);
    EXPECT_EQ(buffer.size(), 99u);
    std::uint8_t next = 200;
    KELDAK_Data packet;
    packet.push(&next, 1);
    buffer.push(std::move(packet));
    EXPECT_EQ(buffer.size(), 99u);
    EXPECT_EQ(buffer.pop().bytes().front(), 4);

    buffer.flush();
    EXPECT_EQ(buffer.size(), 0u);
    try {
        buffer.pop();
        FAIL() << "expected an exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Pop called on empty buffer!");
    }
}

TEST(PacketBuffer, CapacityZeroKeepsNothingAndNeverPopsAnEmptyQueue) {
    KELDAK_Data_Buffer buffer(0);
    buffer.push(KELDAK_Data(4));
    EXPECT_EQ(buffer.size(), 0u);
    buffer.set_capacity(1);
    std::uint8_t one = 1, two = 2;
    KELDAK_Data first, second;
    first.push(&one, 1);
    second.push(&two, 1);
    buffer.push(std::move(first));
    buffer.push(std::move(second));
    ASSERT_EQ(buffer.size(), 1u);
    EXPECT_EQ(buffer.pop().bytes().front(), 2);
}
