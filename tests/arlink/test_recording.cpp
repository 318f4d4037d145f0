/*
 * Checks how a recording gets onto disk: file numbering, the folder tree, the in-memory chunk and
 * the saver that groups packets into files. The saver gathers packets in a chunk and writes it as
 * the next numbered file once a packet no longer fits; save, a folder change and destruction write
 * whatever is still pending. Tests therefore put the saver in an inner block and compare file
 * contents after it closes. Writes can finish after push has returned.
 */
#include "arlink/KELDAK_Chunk.h"
#include "arlink/KELDAK_Data_Saver.h"
#include "arlink/file_handler.h"
#include "arlink/filename_manager.h"

#include "fake_packets.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace arlink;
namespace fake = arlink_fake;
namespace fs = std::filesystem;
using arlink_test::data_of;
using arlink_test::message_of;
using arlink_test::read_file;
using arlink_test::temp_folder;

namespace {

// Directory iteration has no defined order, so the names are sorted for comparison. The order is
// textual: track_10 would come before track_2.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const char* const kindFolders[] = {"detections", "measurements", "rvmaps", "status_logs", "tracks"};

} // namespace

TEST(FilenameManager, NumbersFromOneAndRestartsInANewFolder) {
    filename_manager names("/data/a", "track_", "bin");
    EXPECT_EQ(names.get_filename(), fs::path("/data/a/track_1.bin"));
    EXPECT_EQ(names.get_filename(), fs::path("/data/a/track_2.bin"));
    names.update_output_directory("/data/b");
    EXPECT_EQ(names.get_filename(), fs::path("/data/b/track_1.bin"));
}

TEST(FileHandler, EmptyBaseAndDeviceMakeOnlyTheLogFolderInTheWorkingFolder) {
    temp_folder temp;
    // Declared after temp so that it is destroyed first: the old working folder is back before the
    // temporary one is deleted.
    arlink_test::cwd_guard cwd(temp.path());
    const file_handler tree("", "");
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"log_files"});
    // The temporary path may lead through a symbolic link, so it is resolved before the
    // comparison.
    EXPECT_EQ(tree.getLogDirectory(), fs::canonical(temp.path()) / "log_files");
    EXPECT_FALSE(tree.isDirectoryStructureReady());
    // A generated name of 17 characters is already chosen, although the listing above shows that
    // no such folder has been made.
    EXPECT_EQ(tree.getDataDirectory().filename().string().size(), 17u);
}

TEST(FileHandler, TreeUnderBaseAndDeviceName) {
    temp_folder temp;
    file_handler tree((temp.path() / "RadarData").string(), "KELDA-001234");
    const fs::path root = temp.path() / "RadarData" / "KELDA-001234";
    EXPECT_TRUE(fs::is_directory(root / "log_files"));
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"log_files"});

    tree.newUserDataDirectory("scan");
    EXPECT_TRUE(tree.isDirectoryStructureReady());
    EXPECT_EQ(tree.getDataDirectory(), root / "scan");
    EXPECT_EQ(namesIn(root / "scan"),
              std::vector<std::string>(std::begin(kindFolders), std::end(kindFolders)));
    EXPECT_EQ(tree.getDataSubdirectory(KELDA_TRACK), root / "scan" / "tracks");
    EXPECT_EQ(message_of([&] { tree.getDataSubdirectory(static_cast<kelda_data_t>(5)); }),
              "KELDA K dataType does not exist");
    EXPECT_EQ(message_of([&] { tree.getDataSubdirectory(static_cast<kelda_data_t>(-1)); }),
              "KELDA K dataType does not exist");
}

TEST(FileHandler, NewRecordingFoldersNeverReuseAnExistingOne) {
    temp_folder temp;
    file_handler tree(temp.path().string(), "KELDA-000001");
    // Requested within one second: the second gets a folder of its own.
    tree.newTimestampDirectory();
    const fs::path first = tree.getDataDirectory();
    tree.newTimestampDirectory();
    const fs::path second = tree.getDataDirectory();
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_directory(second / "tracks"));

    tree.newUserDataDirectory("run");
    tree.newUserDataDirectory("run");
    EXPECT_EQ(tree.getDataDirectory().filename(), "run_2");
}

TEST(FileHandler, NamesFromOutsideStayInsideTheTree) {
    temp_folder temp;
    const file_handler escaped((temp.path() / "base").string(), "../../evil");
    // A device name that is no plain file name is replaced by NO-SERIAL, so the tree stays below
    // the base folder.
    EXPECT_EQ(escaped.getLogDirectory(), temp.path() / "base" / "NO-SERIAL" / "log_files");
    EXPECT_FALSE(fs::exists(temp.path() / "evil"));

    // Two dots in a row are refused even without a separator, while single dots, dashes and
    // underscores pass.
    EXPECT_FALSE(isPlainFileName("a..b"));
    EXPECT_FALSE(isPlainFileName("a/b"));
    EXPECT_TRUE(isPlainFileName("KELDA-00002.x_y"));
    file_handler tree(temp.path().string(), "KELDA-000002");
    tree.newUserDataDirectory("../outside");
    EXPECT_EQ(tree.getDataDirectory().parent_path(), temp.path() / "KELDA-000002");
    // The unusable name gave way to a generated one instead of causing an exception.
    EXPECT_EQ(tree.getDataDirectory().filename().string().size(), 17u);
}

TEST(FileHandler, ReaderFormNeedsAnExistingFolder) {
    temp_folder temp;
    EXPECT_EQ(message_of([&] { file_handler reader(temp.path() / "missing"); }), "Folder does not exist!");
    const file_handler reader(temp.path());
    EXPECT_EQ(reader.getDataDirectory(), temp.path());
    EXPECT_FALSE(reader.isDirectoryStructureReady());
}

TEST(Chunk, SaveLoadAndRead) {
    temp_folder temp;
    KELDAK_Chunk chunk(64);
    chunk.add(data_of({1, 2, 3, 4, 5, 6, 7, 8}));
    chunk.add(data_of({9, 10, 11, 12, 13, 14, 15, 16}));
    chunk.save(temp.path() / "c.bin");

    // A capacity of 0 does not limit load: all 16 saved bytes arrive.
    KELDAK_Chunk loaded(0);
    loaded.load(temp.path() / "c.bin");
    ASSERT_EQ(loaded.size(), 16u);
    // The flag decides whether a read moves the position. Two reads with false and the first with
    // true all start at byte 1; only then does the next read start at 9, and after it the 16 bytes
    // are used up.
    EXPECT_EQ(loaded.read(8, false)[0], 1);
    EXPECT_EQ(loaded.read(8, false)[0], 1);
    EXPECT_EQ(loaded.read(8, true)[0], 1);
    EXPECT_EQ(loaded.read(8, true)[0], 9);
    EXPECT_EQ(message_of([&] { loaded.read(1, true); }), "Chunk does not contain enough bytes for read!");

    EXPECT_EQ(message_of([&] { loaded.load(temp.path() / "none.bin"); }), "File does not exist!");
    EXPECT_EQ(message_of([&] { chunk.save(temp.path() / "none" / "c.bin"); }),
              "Save directory does not exist!");
    // A folder in the place of the target file makes opening fail even for root, who would pass a
    // permission check.
    fs::create_directory(temp.path() / "taken.bin");
    EXPECT_EQ(message_of([&] { chunk.save(temp.path() / "taken.bin"); }), "Failed to open file!");
}

TEST(Saver, ChunkFillsExactlyAndOneByteOverStartsTheNext) {
    temp_folder temp;
    const fake::bytes packet = fake::make_status(1, 1);
    // The numbers below rest on this size: 5000 packets of 352 bytes are exactly 1760000.
    ASSERT_EQ(packet.size(), 352u);
    {
        KELDAK_Data_Saver saver(1760000, temp.path(), "systat_");
        for (int i = 0; i < 5000; ++i) {
            saver.push(data_of(packet));
        }
        // Exactly full: nothing is written yet.
        EXPECT_TRUE(namesIn(temp.path()).empty());
        // This packet finds no room, so the full chunk goes out as systat_1.bin and the packet
        // waits alone in the next one until the saver is destroyed.
        saver.push(data_of(packet));
    }
    EXPECT_EQ(namesIn(temp.path()), (std::vector<std::string>{"systat_1.bin", "systat_2.bin"}));
    EXPECT_EQ(fs::file_size(temp.path() / "systat_1.bin"), 1760000u);
    EXPECT_EQ(fs::file_size(temp.path() / "systat_2.bin"), 352u);
}

// For one byte over, 60 + 41 = 101 exceeds 100, so the first file holds 60 bytes and the second 41
// + 30 = 71. A packet of 500 bytes is neither split nor refused: the pending 60 bytes go out
// first, then it gets a file to itself, and the following 40 start anew.
TEST(Saver, ChunkBoundaries) {
    struct Case {
        const char* name;
        std::vector<std::size_t> packets;
        std::vector<std::uintmax_t> files;
    };
    // Chunk capacity 100 bytes throughout.
    const Case cases[] = {
        {"exact fill", {60, 40, 30}, {100, 30}},
        {"one byte over", {60, 41, 30}, {60, 71}},
        {"one byte under", {60, 39, 1, 20}, {100, 20}},
        {"packet larger than a chunk", {60, 500, 40}, {60, 500, 40}},
    };
    for (const Case& c : cases) {
        temp_folder temp;
        {
            KELDAK_Data_Saver saver(100, temp.path(), "rvmap_");
            std::uint32_t seed = 0;
            for (const std::size_t size : c.packets) {
                saver.push(data_of(fake::framed("<rangevelocitym>", size, ++seed)));
            }
        }
        ASSERT_EQ(namesIn(temp.path()).size(), c.files.size()) << c.name;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(fs::file_size(temp.path() / ("rvmap_" + std::to_string(i + 1) + ".bin")), c.files[i])
                << c.name;
        }
    }
}

TEST(Saver, WithoutChunkingEveryPacketIsAFile) {
    temp_folder temp;
    std::vector<fake::bytes> packets;
    {
        KELDAK_Data_Saver saver(20680000, temp.path(), "track_");
        saver.set_chunk(false);
        EXPECT_FALSE(saver.get_chunk());
        for (std::uint32_t i = 0; i < 40; ++i) {
            packets.push_back(fake::make_tracks(i, 1 + i % 3, true));
            saver.push(data_of(packets.back()));
        }
        // Destruction waits for every pending write.
    }
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // File numbers follow the order of the pushes, so packet i must be in file i + 1.
        EXPECT_TRUE(read_file(temp.path() / ("track_" + std::to_string(i + 1) + ".bin")) == packets[i]) << i;
    }
}

TEST(Saver, FolderChangeWritesThePendingChunkIntoTheOldFolderAndRestartsNumbering) {
    temp_folder temp;
    fs::create_directories(temp.path() / "old");
    fs::create_directories(temp.path() / "new");
    fs::create_directories(temp.path() / "third");
    const fake::bytes a = fake::make_detections(1, 2), b = fake::make_detections(2, 3),
                      c = fake::make_detections(3, 1);
    {
        KELDAK_Data_Saver saver(41180000, temp.path() / "old", "detection_");
        saver.push(data_of(a));
        saver.push(data_of(b));
        saver.update_directory(temp.path() / "new");
        saver.push(data_of(c));
        // Writes c now; without it the next folder change would find c pending and write it
        // itself.
        saver.save();
        // Nothing pending: a folder change writes no file.
        saver.update_directory(temp.path() / "third");
        saver.push(data_of(a));
    }
    // Packets in a chunk lie back to back with nothing between them, so the expected file is a
    // plain concatenation.
    fake::bytes ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    EXPECT_EQ(namesIn(temp.path() / "old"), std::vector<std::string>{"detection_1.bin"});
    EXPECT_TRUE(read_file(temp.path() / "old" / "detection_1.bin") == ab);
    EXPECT_EQ(namesIn(temp.path() / "new"), std::vector<std::string>{"detection_1.bin"});
    EXPECT_TRUE(read_file(temp.path() / "new" / "detection_1.bin") == c);
    EXPECT_EQ(namesIn(temp.path() / "third"), std::vector<std::string>{"detection_1.bin"});
}

TEST(Saver, FailedWriteIsCountedAndLaterChunksGoOn) {
    temp_folder temp;
    // A folder where the second file should go makes that one write fail.
    fs::create_directory(temp.path() / "meas_2.bin");
    const fake::bytes p1 = fake::make_measurements(1, 1), p2 = fake::make_measurements(2, 2),
                      p3 = fake::make_measurements(3, 3);
    // Capturing starts before the saver exists and is read after its destruction, so messages from
    // late writes are included.
    testing::internal::CaptureStderr();
    {
        KELDAK_Data_Saver saver(6112000, temp.path(), "meas_");
        saver.set_chunk(false);
        saver.push(data_of(p1));
        saver.push(data_of(p2));
        saver.push(data_of(p3));
        ASSERT_TRUE(arlink_test::eventually([&] { return saver.get_failed_writes() == 1; }));
        EXPECT_NE(saver.get_last_error().find("Failed to open file!"), std::string::npos)
            << saver.get_last_error();
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("meas_2.bin"), std::string::npos) << errors;
    EXPECT_TRUE(read_file(temp.path() / "meas_1.bin") == p1);
    // The failed write keeps its number: p3 goes to file 3 and is not held back.
    EXPECT_TRUE(read_file(temp.path() / "meas_3.bin") == p3);
}
