/*
 * Checks that a recording read through arlink_reader comes back byte for byte, and what the reader
 * does with damaged, missing or misnumbered files. The fixture builds the folder tree with
 * file_handler and keeps sample packets; tests then fill the sub-folders, through
 * KELDAK_Data_Saver or with hand-written chunk files, before a reader opens them. Reading follows
 * one pattern: ask isEmpty for a kind, then take a packet with get_data, until the numbered files
 * of that kind are used up.
 */
#include "arlink/KELDAK_Data_Saver.h"
#include "arlink/arlink_reader.h"
#include "arlink/file_handler.h"

#include "fake_packets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace arlink;
namespace fake = arlink_fake;
namespace fs = std::filesystem;
using arlink_test::message_of;

namespace {

// Joins the packets into one chunk file. cutLast drops bytes from the end of the joined data, so
// it must not exceed the total size, or the unsigned subtraction wraps. The stream is a temporary
// and closes with its statement, so the file is complete on return.
void writeFile(const fs::path& file, const std::vector<fake::bytes>& packets, std::size_t cutLast = 0) {
    fake::bytes all = arlink_test::concat(packets);
    all.resize(all.size() - cutLast);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(all.data()), all.size());
}

fake::bytes track(std::uint32_t sequence) {
    return fake::make_tracks(sequence, 1 + sequence % 3, sequence % 2 == 0);
}

// A packet of size zero, which the reader returns for damage at the very end, would appear here as
// an empty element, so comparisons with the result notice it.
std::vector<fake::bytes> readAll(arlink_reader& reader, kelda_data_t kind) {
    std::vector<fake::bytes> packets;
    while (!reader.isEmpty(kind)) {
        packets.push_back(reader.get_data(kind).bytes());
    }
    return packets;
}

class Reader : public ::testing::Test {
protected:
    Reader() {
        file_handler tree(temp.path().string(), "KELDA-001234");
        // Must come before getDataDirectory: this call creates the recording folder with its
        // sub-folders, while the constructor makes the log folder alone.
        tree.newUserDataDirectory("rec");
        folder = tree.getDataDirectory();
        // Made once: the packets carry the time of their making.
        for (std::uint32_t i = 0; i <= 40; ++i) {
            t.push_back(track(i));
        }
    }
    fs::path tracks() const { return folder / "tracks"; }

    arlink_test::temp_folder temp;
    fs::path folder;
    std::vector<fake::bytes> t;
};

} // namespace

TEST_F(Reader, ReadsARecordingBackAcrossChunkBoundaries) {
    std::vector<fake::bytes> sent;
    {
        // Small chunks: the packets spread over several files, some filling a chunk exactly.
        KELDAK_Data_Saver saver(3000, tracks(), "track_");
        for (std::uint32_t i = 0; i < 40; ++i) {
            sent.push_back(track(i));
            KELDAK_Data packet;
            packet.push(sent.back());
            saver.push(packet);
        }
    }
    // The saver's destructor has written the last chunk by now. Files are numbered from 1, so a
    // third file means the reader has to cross at least two boundaries.
    ASSERT_TRUE(fs::exists(tracks() / "track_3.bin"));
    arlink_reader reader(folder);
    EXPECT_EQ(readAll(reader, KELDA_TRACK), sent);
    EXPECT_TRUE(reader.isEmpty(KELDA_TRACK)) << "at the end as soon as the last packet is out";
    EXPECT_EQ(message_of<std::exception>([&] { reader.get_data(KELDA_TRACK); }),
              "Data folder has been read to end!");
    EXPECT_EQ(message_of<std::exception>([&] { reader.seek(KELDA_TRACK); }),
              "Data folder has been read to end!");
}

TEST_F(Reader, AGapInTheFileNumbersEndsTheKind) {
    writeFile(tracks() / "track_1.bin", {t[1], t[2]});
    writeFile(tracks() / "track_3.bin", {t[3]});
    arlink_reader reader(folder.string());
    // With track_2.bin absent the reader stops after track_1.bin and does not look for higher
    // numbers, so t[3] stays unread.
    EXPECT_EQ(readAll(reader, KELDA_TRACK), (std::vector<fake::bytes>{t[1], t[2]}));
    EXPECT_EQ(message_of<std::exception>([&] { reader.get_data(KELDA_TRACK); }),
              "Data folder has been read to end!");
}

TEST_F(Reader, DamagedPacketsCostTheRestOfTheirFile) {
    fake::bytes wrongTag = t[2];
    wrongTag[1] = 'X';
    fake::bytes shortLength = t[5];
    fake::put_u32(shortLength, 12, 10); // below tag and length field
    fake::bytes hugeLength = t[7];
    fake::put_u32(hugeLength, 12, 0xFFFFFFF0u);
    writeFile(tracks() / "track_1.bin", {t[1], wrongTag, t[3]});
    writeFile(tracks() / "track_2.bin", {t[4], t[40]}, 100); // ends inside its second packet
    writeFile(tracks() / "track_3.bin", {shortLength, t[6]});
    writeFile(tracks() / "track_4.bin", {hugeLength, t[8]});
    writeFile(tracks() / "track_5.bin", {});
    writeFile(tracks() / "track_6.bin", {t[9]});
    arlink_reader reader(folder);
    // File 1 yields t[1] and loses t[3] behind the bad tag, file 2 yields t[4] before the cut
    // packet, and files 3 and 4 yield nothing because their first length is unusable. The empty
    // file 5 is stepped over, and t[9] still arrives. No empty packet appears in between, since a
    // later file has data.
    EXPECT_EQ(readAll(reader, KELDA_TRACK), (std::vector<fake::bytes>{t[1], t[4], t[9]}));
}

TEST_F(Reader, DamageAtTheVeryEndYieldsAnEmptyPacket) {
    fake::bytes wrongTag = t[2];
    wrongTag[0] = '?';
    writeFile(tracks() / "track_1.bin", {t[1], wrongTag});
    arlink_reader reader(folder);
    EXPECT_EQ(reader.get_data(KELDA_TRACK).bytes(), t[1]);
    // Bytes are left in the file, so the kind does not count as ended, though they form no valid
    // packet. The next get_data finds no further file and returns size zero; callers that loop on
    // isEmpty must expect this.
    EXPECT_FALSE(reader.isEmpty(KELDA_TRACK));
    EXPECT_EQ(reader.get_data(KELDA_TRACK).size(), 0u);
    EXPECT_TRUE(reader.isEmpty(KELDA_TRACK));
}

TEST_F(Reader, KindsAreReadIndependentlyAndSeekSkips) {
    const fake::bytes status1 = fake::make_status(1, 1234);
    const fake::bytes status2 = fake::make_status(2, 1234);
    writeFile(folder / "status_logs" / "systat_1.bin", {status1, status2});
    writeFile(tracks() / "track_1.bin", {t[1], t[2], t[3]});
    arlink_reader reader(folder);
    // Skips t[1] without returning it and moves the track position only, so the status read below
    // still starts at its first packet.
    reader.seek(KELDA_TRACK);
    EXPECT_EQ(reader.get_data(KELDA_STATUS).bytes(), status1);
    EXPECT_EQ(reader.get_data(KELDA_TRACK).bytes(), t[2]);
    EXPECT_EQ(reader.get_data(KELDA_STATUS).bytes(), status2);
    EXPECT_TRUE(reader.isEmpty(KELDA_STATUS));
    EXPECT_FALSE(reader.isEmpty(KELDA_TRACK));
    EXPECT_TRUE(reader.isEmpty(KELDA_DETECTION)) << "an empty sub-folder ends at once";
    EXPECT_EQ(reader.get_prefix(KELDA_DETECTION), "detection_");
    EXPECT_EQ(reader.get_directory(KELDA_MEAS), folder / "measurements");
}

TEST_F(Reader, MissingSubFolderIsAtItsEnd) {
    fs::remove_all(folder / "rvmaps");
    arlink_reader reader(folder);
    EXPECT_TRUE(reader.isEmpty(KELDA_RVMAP));
    EXPECT_EQ(message_of<std::exception>([&] { reader.get_data(KELDA_RVMAP); }),
              "Data folder has been read to end!");
}

TEST_F(Reader, SourceRulesAndRefusals) {
    arlink_reader reader;
    EXPECT_EQ(message_of<std::exception>([&] { reader.isEmpty(KELDA_TRACK); }),
              "arlink_reader: No source folder given!");
    EXPECT_EQ(message_of<std::exception>([&] { reader.get_data(KELDA_TRACK); }),
              "arlink_reader: No source folder given!");
    EXPECT_EQ(message_of<std::exception>([&] { reader.source((temp.path() / "missing").string()); }),
              "Folder does not exist!");
    EXPECT_EQ(message_of<std::exception>([&] { reader.isEmpty(KELDA_TRACK); }),
              "arlink_reader: No source folder given!");

    writeFile(tracks() / "track_1.bin", {t[1]});
    reader.source(folder.string());
    EXPECT_EQ(message_of<std::exception>([&] { reader.source((temp.path() / "missing").string()); }),
              "Folder does not exist!");
    EXPECT_EQ(reader.get_data(KELDA_TRACK).bytes(), t[1]) << "a failed source keeps the old one";
    EXPECT_EQ(message_of<std::exception>([&] { reader.get_data(static_cast<kelda_data_t>(5)); }),
              "KELDA K dataType does not exist");
    EXPECT_EQ(message_of<std::exception>([&] { reader.getReadHandler(static_cast<kelda_data_t>(-1)); }),
              "KELDA K dataType does not exist");
    EXPECT_EQ(reader.version().first, "0.A.1");
}

TEST_F(Reader, TagCheckNamesTheWrongTag) {
    writeFile(tracks() / "track_1.bin", {fake::make_status(1, 1234)});
    // Uses read_handler directly because the reader passes over a wrong tag without an exception,
    // while getPacketTag throws and names the tag it found.
    read_handler handler("<tracktrack>", "track_", tracks());
    EXPECT_EQ(message_of<std::exception>([&] { handler.getPacketTag(); }),
              "file_reader: Packet tag out of sync! Received wrong tag: <syststatus>");
}
