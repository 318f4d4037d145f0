/*
 * Exercises arlink_plus as a caller sees it, through integer codes, caller-owned buffers and
 * callbacks, and then the copying of packets into fixed records. The Facade tests talk to a fake
 * command port, while the RecordCopy tests build their packets in memory and need no connection.
 * Outputs are filled with a stale pattern first, so that bytes left alone can be told from bytes
 * set to zero. After connect_async the command channel belongs to the command thread, and the
 * blocking calls are refused until disconnect gives it back; state shared with callbacks is
 * therefore guarded by a mutex or atomic.
 */
#include "arlink/KELDAK_Track.h"
#include "arlink/arlink_plus.h"
#include "arlink/record_copy.h"

#include "fake_command_port.h"
#include "fake_packets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

using namespace arlink;
namespace fake = arlink_fake;
using arlink_test::eventually;
using namespace std::chrono_literals;
using arlink_test::all_zero;
using arlink_test::stale;
using arlink_test::stale_record;
using arlink_test::untouched;

namespace {

class Facade : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so temp exists by the time cwd moves
    // into it. Swapping the two would use a path that has not been made.
    Facade() : cwd(temp.path()) { radar.set_serial(1234); }
    arlink_test::temp_folder temp;
    arlink_test::cwd_guard cwd;
    fake::fake_command_port radar;
    arlink_plus plus; // last: its command thread ends first
};

} // namespace

// The kind of answer depends on the call: -1 from the queries that return a count, 3 from the data
// and folder operations, 21 from the blocking command calls, 0 as the generation of a refused
// asynchronous call, and false from the switches.
TEST_F(Facade, OperationsBeforeConnectingAnswerTheirFailureCodes) {
    const auto kind = KELDA_TRACK;
    EXPECT_EQ(plus.get_n_buffered(kind), -1);
    EXPECT_EQ(plus.get_failed_writes(kind), -1);
    EXPECT_EQ(plus.get_buffer_length(kind), -1);
    EXPECT_EQ(plus.set_buffer_length(kind, 10), 3);
    EXPECT_EQ(plus.flush_buffer(kind), 3);
    EXPECT_EQ(plus.set_chunk(false), 3);
    EXPECT_EQ(plus.set_save(kind, true), 3);
    EXPECT_FALSE(plus.get_save(kind));
    EXPECT_EQ(plus.set_collect(kind, true), 3);
    EXPECT_FALSE(plus.get_collect(kind));
    EXPECT_EQ(plus.new_folder(), 3);
    EXPECT_EQ(plus.save_folder(), 3);
    EXPECT_EQ(plus.send_command("PING", nullptr, 0, nullptr), 21);
    EXPECT_EQ(plus.send_blob("x", 1), 21);
    int received = -5;
    EXPECT_EQ(plus.receive_async(nullptr, 0, &received), 21);
    // A refused call leaves its output arguments alone, so the starting value of -5 must survive.
    EXPECT_EQ(received, -5);
    EXPECT_EQ(plus.send_command_async("PING", nullptr, 0, [](auto...) {}), 0u);
    // Disconnecting with nothing connected counts as success.
    EXPECT_EQ(plus.disconnect(), 0);

    char folder[64];
    std::memset(folder, stale, sizeof folder);
    EXPECT_EQ(plus.get_folder(folder, sizeof folder), 3);
    EXPECT_TRUE(untouched(folder));

    auto status = stale_record<status_packet>();
    EXPECT_EQ(plus.get_status(status.get()), 3);
    EXPECT_TRUE(untouched(*status));
    auto tracks = stale_record<track_packet>();
    EXPECT_EQ(plus.get_track(tracks.get()), 3);
    EXPECT_TRUE(untouched(*tracks));
    auto rvmap = stale_record<rvmap_packet>();
    EXPECT_EQ(plus.get_rvmap(rvmap.get()), 3);
    EXPECT_TRUE(untouched(*rvmap));
    EXPECT_EQ(plus.get_status(nullptr), 3);

    // Outside the five data kinds, yet answered like a kind that is not connected.
    EXPECT_EQ(plus.get_n_buffered(static_cast<kelda_data_t>(9)), -1);
    EXPECT_EQ(plus.connect(nullptr, radar.port(), ".", 500), 21);
    // A TCP port has 16 bits, so 70000 must be refused rather than cut down to another port.
    EXPECT_EQ(plus.connect("127.0.0.1", 70000, ".", 500), 21);
    EXPECT_EQ(plus.connect_async(
                  "127.0.0.1", radar.port(), nullptr, [](auto...) {}, "", 500),
              0u);
    EXPECT_EQ(plus.set_dataSource((temp.path() / "missing").c_str()), -1);
    EXPECT_EQ(plus.set_dataSource(nullptr), 0);
}

TEST_F(Facade, TextBuffersAreCutToTheirLengthAndReportWhatTheyNeed) {
    ASSERT_EQ(plus.connect("127.0.0.1", radar.port(), temp.path().c_str(), 1000), 0);
    struct row {
        int length;
        std::string copied; // "(none)": the buffer is left as it was
    };
    for (const row& r :
         {row{16, "127.0.0.1"}, row{4, "127"}, row{1, ""}, row{0, "(none)"}, row{-3, "(none)"}}) {
        char buffer[32];
        std::memset(buffer, stale, sizeof buffer);
        int required = 0;
        EXPECT_EQ(plus.get_IP(buffer, r.length, &required), 0);
        EXPECT_EQ(required, 10);
        if (r.copied == "(none)") {
            EXPECT_TRUE(untouched(buffer)) << r.length;
        } else {
            EXPECT_STREQ(buffer, r.copied.c_str());
            // The first byte after the terminator: it must stay stale even when the buffer has
            // room left, so the rest is not filled with zeros either.
            EXPECT_EQ(static_cast<std::uint8_t>(buffer[r.copied.size() + 1]), stale)
                << "written past the end";
        }
    }

    radar.set_reply("INFO", fake::reply_script::whole("abcdef\r\nOK\r\n"));
    for (const row& r : {row{64, "abcdef\r\nOK\r\n"}, row{4, "abc"}, row{1, ""}, row{0, "(none)"}}) {
        char reply[64];
        std::memset(reply, stale, sizeof reply);
        // Starts as something other than the expected KELDA_OK, so the check below proves that the
        // call wrote it.
        kelda_command_status_t status = KELDA_UE;
        int required = 0;
        EXPECT_EQ(plus.send_command("INFO", reply, r.length, &status, &required), 0);
        EXPECT_EQ(status, KELDA_OK);
        // Six letters, two line ends of two bytes and OK make 12, and the terminator makes 13.
        EXPECT_EQ(required, 13);
        if (r.copied == "(none)") {
            EXPECT_TRUE(untouched(reply));
        } else {
            EXPECT_STREQ(reply, r.copied.c_str());
            EXPECT_EQ(static_cast<std::uint8_t>(reply[r.copied.size() + 1]), stale);
        }
    }

    char version[8];
    char built[4];
    int versionRequired = 0;
    int builtRequired = 0;
    plus.version(version, sizeof version, built, sizeof built, &versionRequired, &builtRequired);
    EXPECT_STREQ(version, "11.2.1");
    EXPECT_EQ(std::strlen(built), 3u);
    // The version needs six characters and a terminator and fits into its 8 bytes. The build text
    // needs 21 and is cut to three characters, each output being cut on its own.
    EXPECT_EQ(versionRequired, 7);
    EXPECT_EQ(builtRequired, 21);

    char folder[8];
    int required = 0;
    ASSERT_EQ(plus.new_folder(), 0);
    std::memset(folder, stale, sizeof folder);
    // Unlike the other texts a path is refused when it does not fit, since a shortened one would
    // name another place. The needed size is still reported, and the second call succeeds with
    // exactly that many bytes.
    EXPECT_EQ(plus.get_folder(folder, sizeof folder, &required), 3) << "a path is never cut";
    EXPECT_TRUE(untouched(folder));
    std::vector<char> whole(static_cast<std::size_t>(required));
    EXPECT_EQ(plus.get_folder(whole.data(), required), 0);
    EXPECT_TRUE(std::filesystem::is_directory(whole.data()));
}

TEST_F(Facade, ReceiveAsyncCountsEverythingAndCopiesWhatFits) {
    ASSERT_EQ(plus.connect("127.0.0.1", radar.port(), temp.path().c_str(), 1000), 0);
    radar.send_unsolicited("0123456789");
    char buffer[8];
    std::memset(buffer, stale, sizeof buffer);
    int received = 0;
    ASSERT_TRUE(eventually([&] {
        int got = 0;
        // A return of 0 with no bytes means that nothing has arrived yet, so the poll goes on
        // until the count is above zero.
        return plus.receive_async(buffer, 4, &got) == 0 && (received = got) > 0;
    }));
    // The count tells what came in, not what was copied: ten bytes received, four stored. The copy
    // gets no terminator, which is why the fifth byte stays stale.
    EXPECT_EQ(received, 10);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(static_cast<std::uint8_t>(buffer[4]), stale);
}

TEST_F(Facade, CommandChannelBelongsToTheCommandThreadWhileItRuns) {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> connects;
    // Runs on the command thread, so the list is touched only under the lock.
    const auto onConnect = [&](tcp_status_t status, std::uint64_t) {
        std::lock_guard<std::mutex> guard(lock);
        connects.push_back(status);
        changed.notify_all();
    };
    const std::uint64_t generation =
        plus.connect_async("127.0.0.1", radar.port(), temp.path().c_str(), onConnect, "", 1000);
    // 0 is the answer for a refused request; an accepted one gets a generation that later requests
    // exceed.
    ASSERT_NE(generation, 0u);
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, arlink_test::wait_limit, [&] { return !connects.empty(); }));
        EXPECT_EQ(connects[0], TCP_SUCCESS);
    }
    EXPECT_EQ(plus.connect_async("127.0.0.1", radar.port(), temp.path().c_str(), onConnect, "", 1000), 0u);
    EXPECT_EQ(plus.send_command("PING", nullptr, 0, nullptr), 21);
    EXPECT_EQ(plus.send_blob("x", 1), 21);
    EXPECT_EQ(plus.receive_async(nullptr, 0, nullptr), 21);
    EXPECT_EQ(plus.reconnect(), 21);
    EXPECT_EQ(plus.connect("127.0.0.1", radar.port(), temp.path().c_str(), 1000), 21);
    // GETSERIAL comes from connecting. Nothing else in the list shows that the refused calls sent
    // nothing to the radar.
    EXPECT_EQ(radar.received(), std::vector<std::string>{"GETSERIAL"});

    radar.set_reply("INFO", fake::reply_script::whole("abcdef\r\nOK\r\n"));
    // The facade writes here from the command thread, so the buffer has to live until the callback
    // has run. Its five bytes take abcd and the terminator out of the 13 needed.
    char reply[5];
    int done = 0;
    tcp_status_t result = TCP_FAILURE;
    int required = 0;
    const std::uint64_t command = plus.send_command_async(
        "INFO", reply, sizeof reply,
        [&](tcp_status_t status, char* text, kelda_command_status_t code, std::uint64_t gen, int need) {
            std::lock_guard<std::mutex> guard(lock);
            // The callback is handed the caller's own buffer, not a copy.
            EXPECT_EQ(text, reply);
            EXPECT_EQ(code, KELDA_OK);
            EXPECT_GT(gen, generation);
            result = status;
            required = need;
            ++done;
            changed.notify_all();
        });
    ASSERT_NE(command, 0u);
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, arlink_test::wait_limit, [&] { return done == 1; }));
    }
    EXPECT_EQ(result, TCP_SUCCESS);
    EXPECT_STREQ(reply, "abcd");
    EXPECT_EQ(required, 13);

    // Hands the channel back to the caller's thread, after which the blocking connect and
    // send_command work again on the same object.
    EXPECT_EQ(plus.disconnect(), 0);
    EXPECT_EQ(plus.connect("127.0.0.1", radar.port(), temp.path().c_str(), 1000), 0);
    EXPECT_EQ(plus.send_command("PING", nullptr, 0, nullptr), 0);
    // Leaves time for a stray callback from the refused connect_async before the count is checked.
    std::this_thread::sleep_for(20ms);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(connects.size(), 1u) << "a refused connect never calls back";
}

TEST_F(Facade, CallbacksGetTheFailureCodeForDisconnectAndMayDestroyTheFacade) {
    // -1 stands for a callback that has not answered yet, a value that disconnect is not expected
    // to give.
    std::atomic<int> fromConnect{-1};
    ASSERT_NE(plus.connect_async(
                  "127.0.0.1", radar.port(), temp.path().c_str(),
                  [&](tcp_status_t, std::uint64_t) { fromConnect = plus.disconnect(); }, "", 1000),
              0u);
    ASSERT_TRUE(eventually([&] { return fromConnect.load() != -1; }));
    // The callback runs on the command thread, where disconnect is refused. The connection
    // survives the refusal, as the command sent next is accepted.
    EXPECT_EQ(fromConnect.load(), TCP_FAILURE);

    std::atomic<int> fromCommand{-1};
    char reply[16];
    ASSERT_NE(plus.send_command_async("PING", reply, sizeof reply,
                                      [&](tcp_status_t, char*, kelda_command_status_t, std::uint64_t, int) {
                                          fromCommand = plus.disconnect();
                                      }),
              0u);
    ASSERT_TRUE(eventually([&] { return fromCommand.load() != -1; }));
    EXPECT_EQ(fromCommand.load(), TCP_FAILURE);
    EXPECT_EQ(plus.disconnect(), 0) << "the caller's thread may";

    // A port of its own, so that the wait at the end sees the closing of this facade's connection
    // and no other.
    fake::fake_command_port other;
    auto owned = std::make_unique<arlink_plus>();
    std::atomic<bool> destroyed{false};
    ASSERT_NE(owned->connect_async(
                  "127.0.0.1", other.port(), temp.path().c_str(),
                  [&](tcp_status_t, std::uint64_t) {
                      // Destroys the facade from inside its own callback. The flag is set only
                      // after reset returns, so a destructor that waited for its own thread would
                      // leave it false and fail the test.
                      owned.reset();
                      destroyed = true;
                  },
                  "", 1000),
              0u);
    ASSERT_TRUE(eventually([&] { return destroyed.load(); }));
    EXPECT_TRUE(other.wait_closed_by_client(arlink_test::wait_limit));
}

TEST_F(Facade, LogPasswordsAreHiddenInTheCommandLog) {
    // The null entry is skipped and does not end the list: root-pw behind it must be hidden as
    // well.
    const char* passwords[] = {"eng-pw", nullptr, "root-pw"};
    // Set before connecting, so the passwords are known before anything can be logged.
    plus.set_log_passwords(passwords, 3);
    ASSERT_EQ(plus.connect("127.0.0.1", radar.port(), temp.path().c_str(), 1000), 0);
    EXPECT_EQ(plus.send_command("LOGIN eng-pw", nullptr, 0, nullptr), 0);
    EXPECT_EQ(plus.send_command("SU root-pw,", nullptr, 0, nullptr), 0);
    plus.log_action("note root-pw");
    // Also adds an entry to the log, the one looked for in the last check.
    plus.set_dataSource(nullptr);
    const auto logs = arlink_test::files_in(temp.path() / "KELDA-001234" / "log_files");
    ASSERT_EQ(logs.size(), 1u);
    const std::string text = arlink_test::read_text(logs.front());
    // Both passwords end in -pw, so one search covers the two of them.
    EXPECT_EQ(text.find("-pw"), std::string::npos) << text;
    EXPECT_NE(text.find("LOGIN **** "), std::string::npos);
    EXPECT_NE(text.find("SU ****, "), std::string::npos);
    EXPECT_NE(text.find("note ****"), std::string::npos);
    EXPECT_NE(text.find("Data soruce set to KELDA Radar."), std::string::npos);
}

namespace {

KELDAK_Data packetOf(const fake::bytes& bytes) {
    KELDAK_Data packet;
    packet.push(bytes);
    return packet;
}

} // namespace

// The copy stops at the smallest of packet size, length field and record size, which is 352 here.
// A 400-byte packet gives 352 bytes, and a 352-byte packet whose length field says 100 gives 100.
// A packet of 10 bytes ends before its length field at offset 12, so nothing is copied.
TEST(RecordCopy, CopiesNoMoreThanLengthPacketAndRecordAndZeroesTheRest) {
    struct row {
        std::size_t packetSize;
        std::uint32_t lengthField;
        std::size_t copied;
    };
    for (const row& r : {row{352, 352, 352}, row{352, 400, 352}, row{400, 400, 352}, row{300, 300, 300},
                         row{352, 100, 100}, row{352, 0, 0}, row{10, 10, 0}}) {
        fake::bytes bytes = fake::framed("<syststatus>", r.packetSize, 7);
        if (bytes.size() >= 16) {
            fake::put_u32(bytes, 12, r.lengthField);
        }
        auto record = stale_record<status_packet>();
        copy_packet_record(packetOf(bytes), 12, record.get(), sizeof(status_packet));
        const auto* out = reinterpret_cast<const std::uint8_t*>(record.get());
        EXPECT_TRUE(std::equal(out, out + r.copied, bytes.begin())) << r.packetSize << "/" << r.lengthField;
        // The record started out stale, so zeros here must have been written by the copy and no
        // old content of the caller's memory is left.
        EXPECT_TRUE(all_zero(out + r.copied, sizeof(status_packet) - r.copied))
            << r.packetSize << "/" << r.lengthField;
    }
}

namespace {

// A track packet byte by byte: header fields as given, records numbered from 1 in their first word.
fake::bytes trackPacket(std::size_t size, std::uint32_t lengthField, std::uint32_t nTracks, bool extended,
                        std::size_t stride) {
    // The frame needs 16 bytes for tag and length, so a shorter packet is built at that size and
    // then cut. Each field below is written only if the packet reaches past its end.
    fake::bytes bytes = fake::framed("<tracktrack>", std::max<std::size_t>(size, 16), 3);
    bytes.resize(size);
    if (size >= 16) {
        fake::put_u32(bytes, 12, lengthField);
    }
    if (size >= 20) {
        fake::put_u32(bytes, 16, nTracks);
    }
    if (size >= 40) {
        fake::put_u32(bytes, 36, extended ? 1 : 0);
    }
    // Only records that fit whole are numbered, and a stride of 0 means none. With stride 424 and
    // a size of 888 the ids go to offsets 40 and 464; a third record would end at 1312.
    for (std::size_t i = 0; size >= 40 && stride != 0 && 40 + stride * (i + 1) <= size; ++i) {
        fake::put_u32(bytes, 40 + stride * i, static_cast<std::uint32_t>(i + 1));
    }
    return bytes;
}

} // namespace

TEST(RecordCopy, MalformedTrackPacketsAreClampedAndTheirCountsRewritten) {
    struct row {
        const char* what;
        std::size_t size;
        std::uint32_t lengthField;
        std::uint32_t nTracks;
        bool extended;
        std::size_t stride;
        // The count expected in both output records. A packet claiming 200 tracks gives 128, the
        // record's capacity, and one claiming five with 848 bytes of extended records gives two,
        // as 848 is 2 * 424.
        std::uint32_t held;
    };
    const row rows[] = {
        {"three extended", 40 + 3 * 424, 40 + 3 * 424, 3, true, 424, 3},
        {"three standard", 40 + 3 * 128, 40 + 3 * 128, 3, false, 128, 3},
        {"length below 40", 30, 30, 4, false, 0, 0},
        {"header only, length small", 40, 20, 5, false, 0, 0},
        {"count over 128, standard", 40 + 200 * 128, 40 + 200 * 128, 200, false, 128, 128},
        {"count over 128, extended", 40 + 130 * 424, 40 + 130 * 424, 130, true, 424, 128},
        {"count beyond the packet", 40 + 2 * 424, 40 + 2 * 424, 5, true, 424, 2},
        {"huge count, short packet", 40 + 128, 40 + 128, 0xFFFFFFFFu, false, 128, 0},
        {"length beyond the packet", 40 + 424, 40 + 10 * 424, 10, true, 424, 1},
    };
    for (const row& r : rows) {
        const fake::bytes bytes = trackPacket(r.size, r.lengthField, r.nTracks, r.extended, r.stride);
        const KELDAK_Track track(packetOf(bytes));
        auto standard = stale_record<track_packet>();
        auto extended = stale_record<track_packet_extended>();
        // One packet is copied into both forms, whichever it was sent in, and the two must agree
        // on the count.
        copy_track_record(track, *standard);
        copy_track_record(track, *extended);
        // The unary plus passes the value itself, so the macro does not bind a reference to the
        // field.
        EXPECT_EQ(+standard->nTracks, r.held) << r.what;
        EXPECT_EQ(+extended->nTracks, r.held) << r.what;
        for (std::uint32_t i = 0; i < r.held; ++i) {
            // Ids count from 1 in packet order, so a record read with the wrong stride or put into
            // the wrong slot shows up here.
            EXPECT_EQ(+standard->tracks[i].id, i + 1) << r.what;
            EXPECT_EQ(+extended->tracks[i].id, i + 1) << r.what;
        }
        // Covers the slots from the first unused one to the end; with 128 held that is zero bytes.
        EXPECT_TRUE(all_zero(&standard->tracks[r.held], (max_tracks - r.held) * sizeof(track_data)))
            << r.what;
        EXPECT_TRUE(all_zero(&extended->tracks[r.held], (max_tracks - r.held) * sizeof(track_data_extended)))
            << r.what;
        if (!r.extended) {
            // The length is rewritten to match the reduced count: 200 claimed tracks become 40 +
            // 128 * 128 = 16424 bytes.
            EXPECT_EQ(+standard->length, 40 + 128 * r.held) << r.what;
        }
    }
}

TEST(RecordCopy, StandardFormOfExtendedRecordsTakesTheirFirst128Bytes) {
    const fake::bytes bytes = fake::make_tracks(1, 3, true);
    const KELDAK_Track track(packetOf(bytes));
    auto record = stale_record<track_packet>();
    copy_track_record(track, *record);
    const auto* out = reinterpret_cast<const std::uint8_t*>(record.get());
    EXPECT_TRUE(std::equal(out + 16, out + 40, bytes.begin() + 16));
    for (int i = 0; i < 3; ++i) {
        // The source advances by 424 bytes and the target by 128, so the second record moves from
        // offset 464 to 168 and the last 296 bytes of each extended record are dropped.
        EXPECT_TRUE(std::equal(out + 40 + 128 * i, out + 40 + 128 * (i + 1), bytes.begin() + 40 + 424 * i));
    }
    // Three standard records end at byte 424, and everything after that has to be zero.
    EXPECT_TRUE(all_zero(out + 40 + 3 * 128, sizeof(track_packet) - 40 - 3 * 128));
}
