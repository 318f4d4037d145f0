#include "arlink/KELDAK_Data_Buffer.h"
#include "arlink/keldak_data_configurator.h"
#include "arlink/packet_framer.h"

#include "fake_packets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <regex>

using namespace arlink;
namespace fake = arlink_fake;
using arlink_test::concat;

namespace {

// A byte stream held in memory, handed out in pieces whose sizes follow a seeded generator. The
// radar may have sent only the stream's first bytes so far: a receive that would wait for the rest
// fails the test.
class memory_source {
public:
    memory_source(fake::bytes stream, std::uint32_t seed, std::size_t maxPiece, std::size_t minPiece = 1)
        : m_stream(std::move(stream)), m_sent(m_stream.size()), m_random(seed), m_minPiece(minPiece),
          m_maxPiece(maxPiece) {}

    std::int64_t receive(std::uint8_t* into, std::size_t count) {
        if (m_at == m_sent) {
            if (m_sent < m_stream.size()) {
                throw std::logic_error("a receive waited for a silent radar");
            }
            return 0;
        }
        std::size_t piece = std::uniform_int_distribution<std::size_t>(m_minPiece, m_maxPiece)(m_random);
        piece = std::min({piece, count, m_sent - m_at});
        std::copy_n(m_stream.begin() + static_cast<std::ptrdiff_t>(m_at), piece, into);
        m_at += piece;
        return static_cast<std::int64_t>(piece);
    }
    std::int64_t receiveQueued(std::uint8_t* into, std::size_t count) {
        return m_at == m_sent ? 0 : receive(into, count);
    }
    bool active() const { return m_active; }
    bool exhausted() const { return m_at == m_stream.size(); }
    void stop() { m_active = false; }
    void sendOnly(std::size_t bytes) { m_sent = bytes; }

private:
    fake::bytes m_stream;
    std::size_t m_at = 0;
    std::size_t m_sent;
    std::mt19937 m_random;
    std::size_t m_minPiece;
    std::size_t m_maxPiece;
    bool m_active = true;
};

const std::string statusTag = "<syststatus>";
constexpr std::uint32_t statusMax = 352;

// Reads packets until the stream ends; Resync failures are skipped as the receive thread does.
// Bytes the framer read ahead count as part of the stream.
std::vector<fake::bytes> readAll(packet_framer& framer, memory_source& source, int* resyncs = nullptr,
                                 std::vector<std::string>* resyncTexts = nullptr) {
    std::vector<fake::bytes> packets;
    while (!source.exhausted() || framer.hasPending()) {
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
            if (resyncTexts) {
                resyncTexts->push_back(text);
            }
        }
    }
    return packets;
}

std::string failureOf(packet_framer& framer, memory_source& source) {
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
        packet_framer framer("<tracktrack>", 54312);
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
    packet_framer framer(statusTag, 1000);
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
        packet_framer framer(statusTag, statusMax);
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
    packet_framer framer(statusTag, statusMax);
    const auto got = readAll(framer, source);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0] == smallest);
    EXPECT_TRUE(got[1] == largest);
}

namespace {

fake::bytes loneHeader(const std::string& tag, std::uint32_t length) {
    fake::bytes header(tag.begin(), tag.end());
    header.resize(tag.size() + 4);
    fake::put_u32(header, tag.size(), length);
    return header;
}

} // namespace

// A header of believable length whose body never came costs its own bytes only, wherever its
// claimed end falls: inside the next packet's tag or length field, at its end, or far beyond the
// stream.
TEST(Framer, ALoneBelievableHeaderCostsOnlyItself) {
    constexpr std::uint32_t bound = 64 * 1024;
    const fake::bytes a = fake::framed(statusTag, 352, 11);
    const fake::bytes b = fake::framed(statusTag, 352, 12);
    const fake::bytes c = fake::framed(statusTag, 400, 13);
    const fake::bytes d = fake::framed(statusTag, 352, 14);
    const std::uint32_t ends[] = {17,   21,   28, 30, 32, 116, 16 + 352, 16 + 352 + 7, 16 + 352 + 13,
                                  5000, bound};
    for (const std::uint32_t length : ends) {
        for (const std::size_t maxPiece :
             {std::size_t{1}, std::size_t{5}, std::size_t{500}, std::size_t{70000}}) {
            packet_framer framer(statusTag, bound);
            memory_source source(concat({a, loneHeader(statusTag, length), b, c, d}), length, maxPiece);
            int resyncs = 0;
            const auto got = readAll(framer, source, &resyncs);
            EXPECT_EQ(resyncs, 1) << "claimed " << length << ", pieces of up to " << maxPiece;
            EXPECT_EQ(got, (std::vector<fake::bytes>{a, b, c, d}))
                << "claimed " << length << ", pieces of up to " << maxPiece;
        }
    }
}

// Packets that hold a packet start only in part, or whose body meets its claimed end exactly,
// arrive whole; a body that holds a whole believable packet start is taken as damage. The second
// bound lets the longest packet outgrow the room a body is first given.
TEST(Framer, WholePacketsStayWholeAndAnInnerPacketStartCuts) {
    for (const std::uint32_t bound : {2000u, 300000u}) {
        auto with = [](fake::bytes packet, std::size_t at, const fake::bytes& inside) {
            std::copy(inside.begin(), inside.end(), packet.begin() + static_cast<std::ptrdiff_t>(at));
            return packet;
        };
        const fake::bytes tagOnly(statusTag.begin(), statusTag.end());
        const fake::bytes cutTag(statusTag.begin(), statusTag.begin() + 5);
        const fake::bytes longest = fake::framed(statusTag, bound, 21);
        const fake::bytes next = fake::framed(statusTag, 352, 22);
        const fake::bytes impossible =
            with(fake::framed(statusTag, 352, 23), 100, loneHeader(statusTag, bound + 1));
        const fake::bytes endsInCutTag = with(fake::framed(statusTag, 352, 24), 352 - 5, cutTag);
        const fake::bytes endsInTag = with(fake::framed(statusTag, 352, 25), 352 - 12, tagOnly);
        const fake::bytes believable =
            with(fake::framed(statusTag, 352, 26), 100, loneHeader(statusTag, 252));
        struct Case {
            const char* what;
            fake::bytes stream;
            std::vector<fake::bytes> packets;
            // At most one for each lone header, fewer when a run of them is in hand at once, and
            // at least one for any damage.
            int resyncs;
        };
        const Case cases[] = {
            {"the longest packet of the kind", concat({longest, next, longest}), {longest, next, longest}, 0},
            {"the longest packet after a lone header claiming the bound",
             concat({loneHeader(statusTag, bound), longest, next}),
             {longest, next},
             1},
            {"a tag with an impossible length inside a body",
             concat({impossible, next}),
             {impossible, next},
             0},
            {"a body ending in a cut-off tag", concat({endsInCutTag, next}), {endsInCutTag, next}, 0},
            {"a body ending in a cut-off tag at the end of the stream", endsInCutTag, {endsInCutTag}, 0},
            {"a body ending in a whole tag", concat({endsInTag, next}), {endsInTag, next}, 0},
            {"two lone headers in a row",
             concat({loneHeader(statusTag, 900), loneHeader(statusTag, 40), next}),
             {next},
             2},
            {"a whole packet start inside a body",
             concat({believable, next}),
             {fake::bytes(believable.begin() + 100, believable.end()), next},
             1},
        };
        for (const Case& c : cases) {
            for (const std::size_t maxPiece : {std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
                packet_framer framer(statusTag, bound);
                memory_source source(c.stream, static_cast<std::uint32_t>(maxPiece), maxPiece);
                int resyncs = 0;
                const auto got = readAll(framer, source, &resyncs);
                EXPECT_TRUE(resyncs <= c.resyncs && (resyncs > 0) == (c.resyncs > 0))
                    << resyncs << " resyncs: " << c.what << ", pieces of up to " << maxPiece << ", bound "
                    << bound;
                EXPECT_EQ(got, c.packets)
                    << c.what << ", pieces of up to " << maxPiece << ", bound " << bound;
            }
        }
    }
}

// Random packets of every kind, lone headers of random believable lengths between them, random
// pieces: every packet arrives once, in order, and each lone header costs one resync.
TEST(Framer, LoneHeadersAmongRandomPacketsOfEveryKind) {
    struct Kind {
        std::string tag;
        std::uint32_t bound;
        std::size_t largest;
    };
    const Kind kinds[] = {{"<syststatus>", 64 * 1024, 400},
                          {"<rangevelocitym>", 2048 * 1024, 524396},
                          {"<detections>", 256 * 1024, 8236},
                          {"<tracktrack>", 512 * 1024, 54312},
                          {"<measurements23>", 512 * 1024, 97344}};
    for (const Kind& kind : kinds) {
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            std::mt19937 random(seed);
            auto draw = [&](std::size_t low, std::size_t high) {
                return std::uniform_int_distribution<std::size_t>(low, high)(random);
            };
            const std::size_t header = kind.tag.size() + 4;
            std::vector<fake::bytes> pieces;
            std::vector<fake::bytes> packets;
            int lone = 0;
            const int count = kind.largest > 100000 ? 6 : 40;
            for (int i = 0; i < count; ++i) {
                if (draw(0, 2) == 0) {
                    const std::size_t claim =
                        draw(0, 1) ? draw(header + 1, header + 1000) : draw(header + 1, kind.bound);
                    pieces.push_back(loneHeader(kind.tag, static_cast<std::uint32_t>(claim)));
                    ++lone;
                }
                packets.push_back(fake::framed(kind.tag, draw(header, kind.largest), seed * 1000 + i));
                pieces.push_back(packets.back());
            }
            packet_framer framer(kind.tag, kind.bound);
            memory_source source(concat(pieces), seed,
                                 seed % 2 ? (kind.largest > 100000 ? 997 : 13) : 100000);
            int resyncs = 0;
            const auto got = readAll(framer, source, &resyncs);
            EXPECT_EQ(resyncs, lone) << kind.tag << " seed " << seed;
            EXPECT_TRUE(got == packets)
                << kind.tag << " seed " << seed << ": " << got.size() << " of " << packets.size();
        }
    }
}

// A run of lone headers between packets, whatever each claims (ending inside the next header, at its
// end, inside the next packets or far beyond), costs no packet, neither the one that ends it nor
// the one right after, and its resyncs report exactly its bytes. In hand at once, it is one resync.
TEST(Framer, ARunOfLoneHeadersCostsExactlyItsBytesAndOneResyncWhenInHand) {
    constexpr std::uint32_t bound = 64 * 1024;
    const fake::bytes a = fake::framed(statusTag, 352, 41);
    const fake::bytes b = fake::framed(statusTag, 400, 42);
    const fake::bytes c = fake::framed(statusTag, 352, 43);
    // The first claims the bound, so that its body room takes in all the rest with one receive.
    const std::uint32_t claims[] = {bound, 17, 20, 31, 32, 33, 100, 5000};
    std::vector<fake::bytes> run;
    for (std::size_t i = 0; i < 300; ++i) {
        run.push_back(loneHeader(statusTag, claims[i % std::size(claims)]));
    }
    const fake::bytes stream = concat({a, concat(run), b, c});
    const std::regex ofRun(", (\\d+) bytes, dropped$");
    const std::regex ofOne("start (\\d+) bytes into a packet of length \\d+$");
    auto droppedBy = [&](const std::string& text) {
        std::smatch number;
        EXPECT_TRUE(std::regex_search(text, number, ofRun) || std::regex_search(text, number, ofOne)) << text;
        return number.empty() ? 0 : std::stoul(number[1]);
    };
    struct Pieces {
        std::size_t smallest;
        std::size_t largest;
    };
    for (const Pieces pieces :
         {Pieces{1, 1}, Pieces{1, 7}, Pieces{1, 500}, Pieces{1, 70000}, Pieces{70000, 70000}}) {
        SCOPED_TRACE("pieces of " + std::to_string(pieces.smallest) + " to " +
                     std::to_string(pieces.largest));
        packet_framer framer(statusTag, bound);
        memory_source source(stream, static_cast<std::uint32_t>(pieces.largest), pieces.largest,
                             pieces.smallest);
        std::vector<std::string> texts;
        EXPECT_EQ(readAll(framer, source, nullptr, &texts), (std::vector<fake::bytes>{a, b, c}));
        std::size_t dropped = 0;
        for (const std::string& text : texts) {
            dropped += droppedBy(text);
        }
        EXPECT_EQ(dropped, 300u * 16);
        EXPECT_TRUE(!texts.empty() && texts.size() <= 300) << texts.size() << " resyncs";
        if (pieces.smallest >= stream.size()) {
            EXPECT_EQ(texts,
                      std::vector<std::string>{"data_collector: Resync at a packet start 16 bytes into a "
                                               "packet of length 65536; a run of 300 lone headers, 4800 "
                                               "bytes, dropped"});
        }
    }
}

// A packet whose last bytes begin a packet start of its kind is handed on as soon as its last byte
// is in, though the radar sends nothing after it; whether the next packet was already there or came
// later, it follows whole.
TEST(Framer, APacketEndingLikeAPacketStartIsHandedOnWithoutWaiting) {
    const keldak_data_configurator tables;
    for (int kind = 0; kind < KELDA_DATA_KINDS; ++kind) {
        const std::string tag = tables.getTag(static_cast<kelda_data_t>(kind));
        packet_framer framer(tag, tables.getMaxPacketSize(static_cast<kelda_data_t>(kind)));
        for (std::size_t cut = 1; cut < framer.headerSize(); ++cut) {
            const auto seed = static_cast<std::uint32_t>(cut);
            const fake::bytes packet =
                arlink_test::ending_like_a_start(fake::framed(tag, 400, seed), tag, cut);
            const fake::bytes next = fake::framed(tag, 300, seed + 100);
            for (const bool silent : {true, false}) {
                for (const std::size_t maxPiece : {std::size_t{1}, std::size_t{5}, std::size_t{1000}}) {
                    SCOPED_TRACE(tag + ", last " + std::to_string(cut) + " bytes, pieces of up to " +
                                 std::to_string(maxPiece) + (silent ? ", radar silent after it" : ""));
                    memory_source source(concat({packet, next}), seed, maxPiece);
                    if (silent) {
                        source.sendOnly(packet.size());
                    }
                    EXPECT_TRUE(framer.getPacket(source).bytes() == packet);
                    source.sendOnly(packet.size() + next.size());
                    EXPECT_TRUE(framer.getPacket(source).bytes() == next);
                    EXPECT_FALSE(framer.hasPending());
                }
            }
        }
    }
}

// The price of not waiting: a lone header whose claimed end cuts the next packet's header, sent
// just before the radar falls silent, is handed on as a packet, and the packet it cut is lost.
TEST(Framer, ALoneHeaderCuttingAHeaderBeforeSilenceCostsThePacketItCuts) {
    const fake::bytes b = fake::framed(statusTag, 352, 31);
    const fake::bytes c = fake::framed(statusTag, 352, 32);
    const fake::bytes lone = loneHeader(statusTag, 16 + 5);
    memory_source source(concat({lone, b, c}), 1, 100);
    source.sendOnly(lone.size() + 5);
    packet_framer framer(statusTag, statusMax);
    EXPECT_TRUE(framer.getPacket(source).bytes() == concat({lone, fake::bytes(b.begin(), b.begin() + 5)}));
    source.sendOnly(lone.size() + b.size() + c.size());
    EXPECT_EQ(readAll(framer, source), std::vector<fake::bytes>{c});
}

TEST(Framer, EndOfStreamAndStopMidPacket) {
    packet_framer framer(statusTag, statusMax);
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
