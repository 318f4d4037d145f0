#include "arlink/KELDAK_Status.h"
#include "arlink/arlink_interface.h"
#include "arlink/data_handler.h"
#include "arlink/keldak_data_configurator.h"

#include "fake_data_port.h"
#include "fake_radar.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

using namespace arlink;
namespace fake = arlink_fake;
namespace fs = std::filesystem;
using arlink_test::eventually;
using arlink_test::read_file;
using arlink_test::temp_folder;
using namespace std::chrono_literals;
using arlink_test::concat;

namespace {

// One data channel of a kind against a fake data port, recording into a temporary folder.
class DataChannel : public ::testing::Test {
protected:
    void open(kelda_data_t kind, std::uint64_t chunkCapacity = 0) {
        m_kind = kind;
        m_port = std::make_unique<fake::fake_data_port>(static_cast<fake::data_kind>(kind));
        const keldak_data_configurator tables;
        m_handler = std::make_unique<data_handler>(
            "127.0.0.1", m_port->port(), tables.getTag(kind), tables.getMaxPacketSize(kind),
            tables.getBufferCapacity(kind), chunkCapacity ? chunkCapacity : tables.getChunkCapacity(kind),
            m_folder.path(), tables.getFilePrefix(kind));
    }
    void collect() {
        m_handler->set_collect(true);
        ASSERT_TRUE(m_port->wait_client(arlink_test::wait_limit));
    }
    // Pops count packets, waiting for each.
    std::vector<fake::bytes> take(std::size_t count) {
        std::vector<fake::bytes> packets;
        while (packets.size() < count && eventually([&] { return m_handler->get_n_buffered() > 0; })) {
            packets.push_back(m_handler->get_data().bytes());
        }
        return packets;
    }

    temp_folder m_folder;
    kelda_data_t m_kind = KELDA_STATUS;
    std::unique_ptr<fake::fake_data_port> m_port;
    std::unique_ptr<data_handler> m_handler;
};

} // namespace

TEST_F(DataChannel, SplitWritesArriveByteIdenticalAndAreRecorded) {
    open(KELDA_TRACK);
    collect();
    m_handler->set_save(true);
    std::vector<fake::bytes> sent;
    for (std::uint32_t i = 0; i < 25; ++i) {
        sent.push_back(fake::make_tracks(i, 1 + i % 5, i % 2 == 0));
        ASSERT_TRUE(m_port->write_split(sent.back(), i, 1 + i * 37 % 300));
    }
    const auto got = take(sent.size());
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_TRUE(got[i] == sent[i]) << i;
    }
    // Switching recording off writes the pending chunk.
    m_handler->set_save(false);
    m_handler.reset();
    EXPECT_TRUE(read_file(m_folder.path() / "track_1.bin") == concat(sent));
}

TEST_F(DataChannel, DamagedStreamResynchronises) {
    open(KELDA_STATUS);
    collect();
    const fake::bytes first = fake::make_status(1, 1);
    fake::bytes damaged = fake::make_status(2, 1);
    damaged[3] ^= 0x20;
    std::vector<fake::bytes> good;
    for (std::uint32_t i = 3; i < 12; ++i) {
        good.push_back(fake::make_status(i, 1));
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m_port->write(first));
    ASSERT_TRUE(m_port->write(damaged));
    ASSERT_TRUE(m_port->write(concat(good)));
    // 352 = 29 tag lengths + 4 bytes: the steps meet a packet start again within three packets.
    const auto got = take(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0] == first);
    EXPECT_NE(std::find(good.begin(), good.end(), got[1]), good.end());
    EXPECT_TRUE(m_handler->get_collect());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a wrong tag is not reported";
}

TEST_F(DataChannel, BadLengthsAreRefusedWithALineAndTheChannelSurvives) {
    open(KELDA_DETECTION);
    collect();
    const std::uint32_t bound = keldak_data_configurator().getMaxPacketSize(KELDA_DETECTION);
    const fake::bytes tag(fake::kind_tag(fake::data_kind::detection).begin(),
                          fake::kind_tag(fake::data_kind::detection).end());
    auto header = [&](std::uint32_t length) {
        fake::bytes bad = tag;
        bad.resize(16);
        fake::put_u32(bad, 12, length);
        return bad;
    };
    testing::internal::CaptureStderr();
    for (const std::uint32_t length : {0u, 15u, bound + 1, 0xFFFFFFFFu}) {
        const fake::bytes good = fake::make_detections(length % 7, 3);
        ASSERT_TRUE(m_port->write(header(length)));
        ASSERT_TRUE(m_port->write(good));
        const auto got = take(1);
        ASSERT_EQ(got.size(), 1u) << length;
        EXPECT_TRUE(got[0] == good) << length;
    }
    // A burst of them gets one line with its count.
    std::vector<fake::bytes> burst(50, header(0xFFFFFFF0u));
    const fake::bytes good = fake::make_detections(9, 2);
    burst.push_back(good);
    ASSERT_TRUE(m_port->write(concat(burst)));
    const auto got = take(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == good);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "data_collector: Resync after bad packet length 0 (1 in this burst)\n"
                      "data_collector: Resync after bad packet length 15 (1 in this burst)\n"
                      "data_collector: Resync after bad packet length " +
                          std::to_string(bound + 1) +
                          " (1 in this burst)\n"
                          "data_collector: Resync after bad packet length 4294967295 (1 in this burst)\n"
                          "data_collector: Resync after bad packet length 4294967280 (50 in this burst)\n");
    EXPECT_TRUE(m_handler->get_collect());
}

// A radar may send more than a record holds: such a packet is received whole, recorded as it came,
// and its record is copied from its start.
TEST_F(DataChannel, PacketLongerThanItsRecordIsReceivedWhole) {
    open(KELDA_STATUS);
    collect();
    m_handler->set_save(true);
    const fake::bytes longer = fake::framed("<syststatus>", 400, 5);
    const fake::bytes next = fake::make_status(6, 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m_port->write(concat({longer, next})));
    auto got = take(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0] == longer);
    EXPECT_TRUE(got[1] == next);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_TRUE(m_port->write(longer));
    ASSERT_TRUE(eventually([&] { return m_handler->get_n_buffered() == 1; }));
    const status_packet record = KELDAK_Status(m_handler->get_data()).pod();
    EXPECT_EQ(std::memcmp(&record, longer.data(), sizeof record), 0);
    m_handler->set_save(false);
    m_handler.reset();
    EXPECT_TRUE(read_file(m_folder.path() / "systat_1.bin") == concat({longer, next, longer}));
}

// A header of believable length with no body costs its own bytes, with a line, even when the
// packets after it are the last for a while; the longest packet of the kind still passes whole.
TEST_F(DataChannel, ALoneBelievableHeaderCostsItsOwnBytesAndTheLongestPacketPasses) {
    open(KELDA_TRACK);
    collect();
    const std::uint32_t bound = keldak_data_configurator().getMaxPacketSize(KELDA_TRACK);
    const std::string& tag = fake::kind_tag(fake::data_kind::track);
    auto lone = [&](std::uint32_t length) {
        fake::bytes header(tag.begin(), tag.end());
        header.resize(16);
        fake::put_u32(header, 12, length);
        return header;
    };
    const fake::bytes longest = fake::framed(tag, bound, 3);
    const fake::bytes a = fake::make_tracks(1, 2, true);
    const fake::bytes b = fake::make_tracks(2, 3, false);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m_port->write(concat({lone(bound), longest, a, lone(100), b})));
    const auto got = take(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0] == longest);
    EXPECT_TRUE(got[1] == a);
    EXPECT_TRUE(got[2] == b);
    EXPECT_TRUE(m_handler->get_collect());
    m_handler->set_collect(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "data_collector: Resync at a packet start 16 bytes into a packet of length " +
                  std::to_string(bound) +
                  " (1 in this burst)\n"
                  "data_collector: Resync at a packet start 16 bytes into a packet of length 100 (1 in this "
                  "burst)\n");
}

// A packet whose last bytes begin a packet start of its kind reaches the buffer while the radar
// sends nothing after it, and the recording holds it when collection stops.
TEST_F(DataChannel, APacketEndingLikeAPacketStartArrivesWhileTheRadarIsSilent) {
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        const auto kind = static_cast<fake::data_kind>(i);
        SCOPED_TRACE(fake::kind_name(kind));
        open(static_cast<kelda_data_t>(i), 64 * 1024 * 1024);
        collect();
        m_handler->set_save(true);
        std::vector<fake::bytes> sent;
        const std::size_t header = fake::kind_tag(kind).size() + 4;
        for (std::size_t cut = 1; cut < header; ++cut) {
            sent.push_back(arlink_test::ending_like_a_start(
                fake::make_packet(kind, static_cast<std::uint32_t>(cut)), fake::kind_tag(kind), cut));
            ASSERT_TRUE(m_port->write(sent.back()));
            const auto got = take(1);
            ASSERT_EQ(got.size(), 1u) << "last " << cut << " bytes";
            EXPECT_TRUE(got[0] == sent.back()) << "last " << cut << " bytes";
        }
        m_handler->set_collect(false);
        m_handler->set_save(false);
        m_handler.reset();
        const keldak_data_configurator tables;
        EXPECT_TRUE(read_file(m_folder.path() / (tables.getFilePrefix(static_cast<kelda_data_t>(i)) +
                                                 "1.bin")) == concat(sent));
    }
}

TEST_F(DataChannel, SwitchingOffMidPacketReturnsAtOnceQuietlyAndEmptiesTheBuffer) {
    open(KELDA_RVMAP);
    collect();
    ASSERT_TRUE(m_port->write(fake::make_rvmap(1)));
    ASSERT_TRUE(eventually([&] { return m_handler->get_n_buffered() == 1; }));
    fake::bytes half = fake::make_rvmap(2);
    half.resize(half.size() / 2);
    ASSERT_TRUE(m_port->write(half));
    std::this_thread::sleep_for(50ms); // let the receive thread block inside the packet
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    m_handler->set_collect(false);
    // Waiting for the rest of the packet would never end: the radar does not send it.
    EXPECT_LT(arlink_test::seconds_since(start), arlink_test::no_hang_s);
    EXPECT_FALSE(m_handler->get_collect());
    EXPECT_EQ(m_handler->get_n_buffered(), 0u);
    EXPECT_TRUE(m_port->wait_client_gone(arlink_test::wait_limit));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(DataChannel, RadarClosingTheConnectionIsReportedAndLeavesTheChannelIdle) {
    open(KELDA_MEAS);
    collect();
    testing::internal::CaptureStderr();
    fake::bytes half = fake::make_measurements(1, 2);
    half.resize(100);
    ASSERT_TRUE(m_port->write(half));
    m_port->close_client();
    ASSERT_TRUE(eventually([&] { return !m_handler->get_collect(); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Exception thrown while collecting data:\n"
              "data_collector: Received 0 bytes while trying to get packet\n"
              "Closing data port.\n");
    EXPECT_EQ(m_handler->get_n_buffered(), 0u);

    // Collecting again opens a new connection.
    collect();
    EXPECT_EQ(m_port->connections(), 2u);
    const fake::bytes packet = fake::make_measurements(2, 2);
    ASSERT_TRUE(m_port->write(packet));
    const auto got = take(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == packet);
}

TEST_F(DataChannel, CollectTwiceConnectsOnceAndAFailedConnectLeavesItOff) {
    open(KELDA_STATUS);
    collect();
    m_handler->set_collect(true);
    std::this_thread::sleep_for(50ms); // a second connection would have been accepted by now
    EXPECT_EQ(m_port->connections(), 1u);

    const keldak_data_configurator tables;
    data_handler nowhere("127.0.0.1", arlink_test::closed_port(), tables.getTag(KELDA_STATUS),
                         tables.getMaxPacketSize(KELDA_STATUS), 100, 1760000, m_folder.path(), "systat_");
    EXPECT_THROW(nowhere.set_collect(true), std::runtime_error);
    EXPECT_FALSE(nowhere.get_collect());
}

TEST_F(DataChannel, FolderChangeWhileRecordingSplitsTheFiles) {
    open(KELDA_STATUS);
    collect();
    m_handler->set_save(true);
    EXPECT_TRUE(m_handler->get_save());
    const fake::bytes a = fake::make_status(1, 7), b = fake::make_status(2, 7);
    ASSERT_TRUE(m_port->write(a));
    ASSERT_EQ(take(1).size(), 1u);
    const fs::path next = m_folder.path() / "next";
    fs::create_directory(next);
    m_handler->update_output_directory(next);
    ASSERT_TRUE(m_port->write(b));
    ASSERT_EQ(take(1).size(), 1u);
    m_handler->force_save();
    m_handler.reset();
    EXPECT_TRUE(read_file(m_folder.path() / "systat_1.bin") == a);
    EXPECT_TRUE(read_file(next / "systat_1.bin") == b);
    EXPECT_FALSE(fs::exists(next / "systat_2.bin"));
}

TEST_F(DataChannel, StreamedFaultsFromTheFakeRadar) {
    open(KELDA_TRACK);
    collect();
    m_handler->set_buffer_capacity(1000);
    testing::internal::CaptureStderr();
    m_port->inject(fake::data_fault::split_writes);
    m_port->start_stream(0);
    ASSERT_TRUE(eventually([&] { return m_handler->get_n_buffered() >= 20; }));
    m_port->inject(fake::data_fault::wrong_tag);
    m_port->inject(fake::data_fault::bad_length_large);
    m_port->inject(fake::data_fault::bad_length_small);
    const std::uint64_t before = m_port->packets_sent();
    ASSERT_TRUE(eventually([&] { return m_port->packets_sent() > before + 40; }));
    // Each fault throws the stream off its packet starts; it must find them again.
    m_handler->flush_buffer();
    ASSERT_TRUE(eventually([&] { return m_handler->get_n_buffered() >= 10; }));
    m_port->inject(fake::data_fault::silence);
    EXPECT_TRUE(m_handler->get_collect());
    // Whatever got through is whole: its tag, and as many bytes as its length field says.
    while (m_handler->get_n_buffered() > 0) {
        const fake::bytes packet = m_handler->get_data().bytes();
        ASSERT_GE(packet.size(), 40u);
        EXPECT_TRUE(
            std::equal(packet.begin(), packet.begin() + 12, fake::kind_tag(fake::data_kind::track).begin()));
        EXPECT_EQ(fake::get_u32(packet, 12), packet.size());
    }
    m_handler->set_collect(false);
    testing::internal::GetCapturedStderr();
}

namespace {

// What one kind's consumer saw: the radar time of every packet in arrival order and the longest
// wait between two of them while the radar was sending.
struct arrivals {
    std::vector<std::uint64_t> times;
    std::chrono::steady_clock::duration longestGap{};
    std::chrono::steady_clock::time_point last;
};

} // namespace

// All five kinds stream at once with stray bytes (now and then ending in a cut-off tag), a lone
// header of impossible length or one of believable length (ending inside the next packets or far
// beyond them) before about one packet in five, half the seeds also in small pieces.
// Each kind's packets arrive in order, each exactly once, none missing, and none held up while the radar
// sends: the arrivals never pause for long. A packet held beyond the sending shows as one missing.
TEST(DataSoak, GarbageAndLoneHeadersBetweenPacketsCostNoPacketAndDeliverNoneTwice) {
    using clock = std::chrono::steady_clock;
    const double rates[fake::data_kind_count] = {100, 5, 100, 100, 100}; // the maps are 0.5 MB each
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        arlink_test::temp_folder temp;
        fake::fake_radar radar;
        std::map<kelda_data_t, std::uint16_t> ports;
        for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
            ports[static_cast<kelda_data_t>(i)] = radar.data_port(static_cast<fake::data_kind>(i));
        }
        arlink_interface radio(ports);
        radio.connect(radar.address(), radar.command().port(), temp.path().string(), 1000);
        arrivals seen[fake::data_kind_count];
        for (int i = 0; i < fake::data_kind_count; ++i) {
            const auto kind = static_cast<fake::data_kind>(i);
            // Room for every packet the radar may send while a loaded machine holds this thread up: a
            // full buffer gives its oldest packets up, which would count against the framer here.
            radio.getDataHandler(static_cast<kelda_data_t>(i)).set_buffer_capacity(100000);
            radio.set_collect(static_cast<kelda_data_t>(i), true);
            ASSERT_TRUE(radar.data(kind).wait_client(arlink_test::wait_limit));
            radar.data(kind).inject_garbage(seed * 8 + static_cast<std::uint32_t>(i), 5);
            if (seed % 2 == 0 && kind != fake::data_kind::rvmap) {
                radar.data(kind).inject(fake::data_fault::split_writes);
            }
        }
        testing::internal::CaptureStderr();
        const auto start = clock::now();
        for (int i = 0; i < fake::data_kind_count; ++i) {
            seen[i].last = start;
            radar.data(static_cast<fake::data_kind>(i)).start_stream(rates[i]);
        }
        auto drain = [&](bool streaming) {
            for (int i = 0; i < fake::data_kind_count; ++i) {
                const auto kind = static_cast<kelda_data_t>(i);
                while (radio.get_n_buffered(kind) > 0) {
                    const fake::bytes packet = radio.get_data(kind).bytes();
                    seen[i].times.push_back(fake::packet_time(static_cast<fake::data_kind>(i), packet));
                    const auto now = clock::now();
                    if (streaming) {
                        seen[i].longestGap = std::max(seen[i].longestGap, now - seen[i].last);
                    }
                    seen[i].last = now;
                }
            }
        };
        while (clock::now() - start < 700ms) {
            drain(true);
            std::this_thread::sleep_for(2ms);
        }
        radar.stop_streams();
        auto allIn = [&] {
            drain(false);
            for (int i = 0; i < fake::data_kind_count; ++i) {
                if (seen[i].times.size() < radar.data(static_cast<fake::data_kind>(i)).packets_sent()) {
                    return false;
                }
            }
            return true;
        };
        eventually(allIn);
        testing::internal::GetCapturedStderr();
        for (int i = 0; i < fake::data_kind_count; ++i) {
            const auto kind = static_cast<fake::data_kind>(i);
            SCOPED_TRACE(fake::kind_name(kind));
            const std::vector<std::uint64_t>& times = seen[i].times;
            EXPECT_EQ(times.size(), radar.data(kind).packets_sent());
            EXPECT_TRUE(std::adjacent_find(times.begin(), times.end(), std::greater_equal<>()) == times.end())
                << "a packet out of order or twice";
            // The radar sends for 0.7 s, so a pause this long is a hang, not a busy machine.
            EXPECT_LT(seen[i].longestGap, 5s);
        }
    }
}
