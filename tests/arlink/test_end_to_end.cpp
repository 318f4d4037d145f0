/*
 * Runs the whole receiving path against a fake radar, from the first command to reading the
 * recordings back. The serial number from the command reply names the device folder, the
 * file_handler hands out a folder per kind, and one data_handler per kind buffers and records its
 * stream there. The files are then cut into packets again by a packet_framer. They may be read
 * only after the handlers are destroyed, since that is when the last chunks are sure to be
 * written.
 */
#include "arlink/KELDAK_Chunk.h"
#include "arlink/KELDAK_Status.h"
#include "arlink/KELDAK_Track.h"
#include "arlink/data_handler.h"
#include "arlink/file_handler.h"
#include "arlink/kelda_interface.h"
#include "arlink/keldak_data_configurator.h"
#include "arlink/packet_framer.h"

#include "fake_radar.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace arlink;
namespace fake = arlink_fake;
namespace fs = std::filesystem;
using arlink_test::eventually;
using namespace std::chrono_literals;

namespace {

// Reads a recorded chunk file back as packets of one kind.
class chunk_source {
public:
    // Keeps only a reference, so the chunk has to outlive the source.
    explicit chunk_source(KELDAK_Chunk& chunk) : m_chunk(chunk) {}
    // Gives what is left when less than count remains: asked for 400 bytes with 100 left, it
    // returns 100, and 0 once the chunk is used up.
    std::int64_t receive(std::uint8_t* into, std::size_t count) {
        const std::size_t n = std::min<std::uint64_t>(count, m_chunk.remaining());
        if (n == 0) {
            return 0;
        }
        std::copy_n(m_chunk.read(n, true), n, into);
        return static_cast<std::int64_t>(n);
    }
    // The end of the data is told by receive returning 0, not here.
    bool active() const { return true; }

private:
    KELDAK_Chunk& m_chunk;
};

} // namespace

TEST(EndToEnd, CommandsAndAllFiveStreamsReceivedAndRecorded) {
    arlink_test::temp_folder temp;
    fake::fake_radar radar;

    kelda_interface commands;
    commands.Connect(radar.address(), radar.command().port(), 1000);
    const auto [status, reply] = commands.Send_Command("GETSERIAL");
    ASSERT_EQ(status, KELDA_OK);
    int serial = 0;
    ASSERT_EQ(std::sscanf(reply.c_str(), "Serial Number: \"%d\"", &serial), 1);
    char device[32];
    // Padding to six digits turns 1234 into KELDA-001234, the folder looked for at the end.
    std::snprintf(device, sizeof device, "KELDA-%06d", serial);
    EXPECT_STREQ(device, "KELDA-001234");

    std::map<kelda_data_t, std::uint16_t> ports;
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        ports[static_cast<kelda_data_t>(i)] = radar.data_port(static_cast<fake::data_kind>(i));
    }
    const keldak_data_configurator tables(ports);
    file_handler tree(temp.path().string(), device);
    tree.newTimestampDirectory();

    std::vector<std::unique_ptr<data_handler>> handlers;
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        const auto kind = static_cast<kelda_data_t>(i);
        handlers.push_back(std::make_unique<data_handler>(
            radar.address(), tables.getPort(kind), tables.getTag(kind), tables.getMaxPacketSize(kind),
            tables.getBufferCapacity(kind), tables.getChunkCapacity(kind), tree.getDataSubdirectory(kind),
            tables.getFilePrefix(kind)));
        handlers.back()->set_collect(true);
        handlers.back()->set_save(true);
    }
    radar.data(fake::data_kind::track).inject(fake::data_fault::split_writes);
    radar.start_streams(200);
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        // Recording is already on for each handler, so these five packets are also what the count
        // of at least five per file rests on.
        EXPECT_TRUE(eventually([&] { return handlers[i]->get_n_buffered() >= 5; })) << "kind " << i;
    }
    radar.stop_streams();

    EXPECT_EQ(commands.Send_Command("SCAN:START").first, KELDA_OK);
    // Taken before collecting is switched off, because that empties the buffers.
    const KELDAK_Status statusView(handlers[KELDA_STATUS]->get_data());
    EXPECT_EQ(std::string(statusView.pod().serialNumber, 4), "1234");
    const KELDAK_Track trackView(handlers[KELDA_TRACK]->get_data());
    EXPECT_TRUE(trackView.receivedExtended());
    EXPECT_FALSE(trackView.extended_data().empty());

    for (auto& handler : handlers) {
        handler->set_save(false);
        handler->set_collect(false);
    }
    handlers.clear(); // every chunk written

    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        const auto kind = static_cast<kelda_data_t>(i);
        const fs::path file = tree.getDataSubdirectory(kind) / (tables.getFilePrefix(kind) + "1.bin");
        ASSERT_TRUE(fs::exists(file)) << file;
        KELDAK_Chunk chunk(0);
        chunk.load(file);
        chunk_source source(chunk);
        packet_framer framer(tables.getTag(kind), tables.getMaxPacketSize(kind));
        std::size_t packets = 0;
        // The framer may hold bytes it has already taken from the chunk, so an empty chunk alone
        // does not mean that the last packet has been returned.
        while (chunk.remaining() > 0 || framer.hasPending()) {
            ASSERT_NO_THROW(framer.getPacket(source)) << file;
            ++packets;
        }
        EXPECT_GE(packets, 5u) << file;
    }
    EXPECT_TRUE(fs::is_directory(temp.path() / "KELDA-001234" / "log_files"));
    EXPECT_EQ(radar.command().received(), (std::vector<std::string>{"GETSERIAL", "SCAN:START"}));
}
