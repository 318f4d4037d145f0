// Recording end to end: packets from the fake radar's data ports land in the kind files byte for
// byte; rotation, stop and start, folders, paths and failing files.

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "DataPortSupport.h"

using namespace tavik_test;
using fakeorvel::makePacket;

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Files of this process that are open under the folder.
std::vector<std::string> openFilesUnder(const std::string& folder) {
    std::vector<std::string> out;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* e = dir ? readdir(dir) : nullptr) {
        char target[4096];
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            if (std::string(target).rfind(folder, 0) == 0) {
                out.push_back(target);
            }
        }
    }
    if (dir) {
        closedir(dir);
    }
    return out;
}

} // namespace

class TavikRecording : public DataPortFixture {
protected:
    std::string folder(const std::string& name = "rec") { return m_dir.path() + "/" + name + "/"; }
    tavik_port* port(int kind) { return tavik_data_port_of(m_ctx, kind); }
    bool waitClosed(int kind) {
        return waitUntil(
            [&] { return !tavik_port_recording(port(kind)) && tavik_port_flags(port(kind)) == 0; }, WAIT_MS);
    }
    // The number the next recording file takes, read as the rotation tick writes it.
    uint32_t fileNumber() {
        uv_mutex_lock(&m_ctx->record_lock);
        const uint32_t number = m_ctx->file_number;
        uv_mutex_unlock(&m_ctx->record_lock);
        return number;
    }
    // Sends count packets of the kind and waits until they are delivered (and so recorded).
    std::string sendAndWait(int kind, uint64_t seq, int count) {
        size_t before = log(kind).packets.size();
        std::string bytes = fake(kind).sendPackets(seq, count);
        EXPECT_TRUE(waitPackets(kind, before + static_cast<size_t>(count)));
        return bytes;
    }

    TempDir m_dir;
};

TEST_F(TavikRecording, EveryKindsFileHoldsExactlyThePacketsSent) {
    for (const KindApi& api : kindApis()) {
        subscribe(api.kind);
    }
    ASSERT_EQ(tavik_start_recording(m_ctx, 0x7f, folder().c_str()), 0);
    std::map<int, std::string> sent;
    for (const fakeorvel::DataKindInfo& k : fakeorvel::dataKinds()) {
        int count = k.bit == TAVIK_COOKIES ? 2 : 7;
        sent[k.bit] = sendAndWait(k.bit, 0, count);
    }
    EXPECT_EQ(tavik_stop_recording(m_ctx, 0x7f), 0);
    for (const fakeorvel::DataKindInfo& k : fakeorvel::dataKinds()) {
        ASSERT_TRUE(waitClosed(k.bit));
        EXPECT_EQ(readFile(folder() + k.name + "_1.bin"), sent[k.bit]) << k.name;
    }
    EXPECT_TRUE(openFilesUnder(folder()).empty());
}

TEST_F(TavikRecording, ShortRotationStartsNewFilesForEveryRecordedKind) {
    subscribe(TAVIK_TRACKS);
    subscribe(TAVIK_STATUS);
    tavik_set_rotation_period(m_ctx, 1);
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS | TAVIK_STATUS, folder().c_str()), 0);
    std::string first = sendAndWait(TAVIK_TRACKS, 0, 3);
    ASSERT_TRUE(waitUntil(
        [&] { return exists(folder() + "tracks_2.bin") && exists(folder() + "status_2.bin"); }, WAIT_MS));
    std::string second = sendAndWait(TAVIK_TRACKS, 3, 4);
    EXPECT_EQ(readFile(folder() + "tracks_1.bin"), first);
    EXPECT_EQ(readFile(folder() + "tracks_2.bin"), second);
    // Only the current files stay open.
    for (const std::string& open : openFilesUnder(folder())) {
        EXPECT_EQ(open.find("_1.bin"), std::string::npos) << open;
    }
}

TEST_F(TavikRecording, StopThenImmediateStartKeepsRecording) {
    subscribe(TAVIK_TRACKS);
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS, folder().c_str()), 0);
    std::string before = sendAndWait(TAVIK_TRACKS, 0, 2);
    ASSERT_EQ(tavik_stop_recording(m_ctx, TAVIK_TRACKS), 0);
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS, folder().c_str()), 0);
    EXPECT_TRUE(tavik_port_recording(port(TAVIK_TRACKS)));
    std::string after = sendAndWait(TAVIK_TRACKS, 2, 2);
    EXPECT_EQ(readFile(folder() + "tracks_1.bin"), before + after);
    // The same after a stop of every kind, into a new folder: nothing records yet, so it is taken.
    ASSERT_EQ(tavik_stop_recording(m_ctx, 0x7f), 0);
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS, folder("next").c_str()), 0);
    std::string later = sendAndWait(TAVIK_TRACKS, 4, 2);
    EXPECT_EQ(readFile(folder("next") + "tracks_1.bin"), later);
    EXPECT_EQ(readFile(folder() + "tracks_1.bin"), before + after);
}

TEST_F(TavikRecording, FurtherKindsJoinTheCurrentFolderAndNumbering) {
    subscribe(TAVIK_TRACKS);
    subscribe(TAVIK_KINEMATICS);
    tavik_set_rotation_period(m_ctx, 1);
    EXPECT_EQ(tavik_start_recording(m_ctx, 0, folder().c_str()), 0);
    EXPECT_FALSE(exists(folder()));
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS, folder().c_str()), 0);
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_KINEMATICS, folder("other").c_str()), 0);
    EXPECT_TRUE(exists(folder() + "kinematics_1.bin"));
    EXPECT_FALSE(exists(folder("other")));
    ASSERT_TRUE(waitUntil([&] { return exists(folder() + "kinematics_2.bin"); }, WAIT_MS));
    // Stopped and started again before the next rotation tick: the numbering goes on. The number is
    // read as the start finds it, so a tick that came meanwhile, with files still recording, counts.
    ASSERT_EQ(tavik_stop_recording(m_ctx, 0x7f), 0);
    const uint32_t current = fileNumber();
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS, folder("again").c_str()), 0);
    EXPECT_GE(current, 2u);
    EXPECT_TRUE(exists(folder("again") + "tracks_" + std::to_string(current) + ".bin"));
    // After a tick that finds nothing recording, a new start begins at 1.
    ASSERT_EQ(tavik_stop_recording(m_ctx, 0x7f), 0);
    ASSERT_TRUE(waitClosed(TAVIK_TRACKS));
    ASSERT_TRUE(waitUntil([&] { return fileNumber() == 1; }, WAIT_MS));
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS, folder("fresh").c_str()), 0);
    EXPECT_TRUE(exists(folder("fresh") + "tracks_1.bin"));
    // Destroying the context closes what is still recording.
    EXPECT_EQ(tavik_destroy_context(m_ctx), 0);
    DataLog::instance().forget(m_ctx);
    m_ctx = nullptr;
    EXPECT_TRUE(openFilesUnder(m_dir.path()).empty());
}

TEST_F(TavikRecording, UnusableFoldersAndPathsAreRefused) {
    LogCapture capture;
    // A folder that cannot be created: the first file's open fails and is reported.
    std::string missing = m_dir.path() + "/no/such/place/";
    int rc = tavik_start_recording(m_ctx, TAVIK_TRACKS | TAVIK_STATUS, missing.c_str());
    EXPECT_EQ(rc, UV_ENOENT);
    EXPECT_TRUE(capture.contains("Attempt to open file '" + missing + "tracks_1.bin' failed with"));
    EXPECT_FALSE(tavik_port_recording(port(TAVIK_TRACKS)));
    EXPECT_FALSE(tavik_port_recording(port(TAVIK_STATUS)));
    // A folder longer than its field is refused, not cut.
    std::string longFolder = m_dir.path() + "/" + std::string(1100, 'f') + "/";
    EXPECT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS, longFolder.c_str()), -1);
    // One that fits, but not with the file name after it.
    std::string edge = m_dir.path() + "/" + std::string(1018 - m_dir.path().size(), 'e') + "/";
    ASSERT_EQ(edge.size(), 1020u);
    EXPECT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS, edge.c_str()), -1);
    EXPECT_TRUE(capture.contains("tracks recording file path is longer than 1023 characters"));
    EXPECT_FALSE(tavik_port_recording(port(TAVIK_TRACKS)));
}

TEST_F(TavikRecording, AFailedWriteStopsTheKindAtAPacketBoundaryAndIsReported) {
    LogCapture capture;
    subscribe(TAVIK_TRACKS);
    subscribe(TAVIK_STATUS);
    ASSERT_EQ(mkdir(folder().c_str(), 0755), 0);
    // Status goes to a device that is always full.
    ASSERT_EQ(symlink("/dev/full", (folder() + "status_1.bin").c_str()), 0);
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS | TAVIK_STATUS, folder().c_str()), 0);
    std::string status = sendAndWait(TAVIK_STATUS, 0, 2);
    ASSERT_TRUE(DataLog::instance().waitConnects(m_ctx, TAVIK_STATUS, 2, WAIT_MS));
    EXPECT_EQ(log(TAVIK_STATUS).connectStatuses, (std::vector<int>{0, TAVIK_STATUS_RECORDING_FAILED}));
    EXPECT_EQ(log(TAVIK_STATUS).packets.size(), 2u);
    EXPECT_TRUE(capture.contains("Failed to write to status data file with: ENOSPC"));
    EXPECT_FALSE(tavik_port_recording(port(TAVIK_STATUS)));

    // Tracks: a file size limit lets a write through only in part; what it wrote is taken back.
    std::string first = sendAndWait(TAVIK_TRACKS, 0, 3);
    ASSERT_EQ(readFile(folder() + "tracks_1.bin"), first);
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = first.size() + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string more = sendAndWait(TAVIK_TRACKS, 3, 3);
    ASSERT_TRUE(DataLog::instance().waitConnects(m_ctx, TAVIK_TRACKS, 2, WAIT_MS));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(log(TAVIK_TRACKS).connectStatuses.back(), TAVIK_STATUS_RECORDING_FAILED);
    std::string recorded = readFile(folder() + "tracks_1.bin");
    EXPECT_EQ(recorded.size() % 656, 0u);
    EXPECT_GE(recorded.size(), first.size());
    EXPECT_LT(recorded.size(), (first + more).size());
    EXPECT_EQ(recorded, (first + more).substr(0, recorded.size()));
    EXPECT_FALSE(tavik_port_recording(port(TAVIK_TRACKS)));
    // The stream goes on without recording.
    EXPECT_EQ(log(TAVIK_TRACKS).packets.size(), 6u);
}

TEST_F(TavikRecording, AStopWhileThePortTimesOutIsStillCarriedOut) {
    fakeorvel::HangingPort hanging;
    const KindApi& api = kindApi(TAVIK_MEASUREMENTS);
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_MEASUREMENTS, folder().c_str()), 0);
    ASSERT_EQ(api.subscribe(m_ctx, hanging.port(), 1, api.onConnect, api.onBatch), 0);
    ASSERT_TRUE(
        waitUntil([&] { return (tavik_port_flags(port(TAVIK_MEASUREMENTS)) & PORT_BUSY) != 0; }, WAIT_MS));
    ASSERT_EQ(tavik_stop_recording(m_ctx, TAVIK_MEASUREMENTS), 0);
    ASSERT_TRUE(DataLog::instance().waitConnects(m_ctx, TAVIK_MEASUREMENTS, 1, WAIT_MS));
    EXPECT_EQ(log(TAVIK_MEASUREMENTS).connectStatuses, std::vector<int>{TAVIK_STATUS_EVENT_TIMEOUT});
    EXPECT_TRUE(waitClosed(TAVIK_MEASUREMENTS));
    EXPECT_TRUE(openFilesUnder(folder()).empty());
}

TEST_F(TavikRecording, UnderASteadyStreamOnEveryPortEachFileHoldsWhatWasDelivered) {
    // The writes run on the loop thread, so a loaded machine may make a small queue overflow:
    // whatever was delivered must then be exactly what was recorded, and the rest counted.
    LogCapture capture;
    const std::map<int, double> rates = {
        {TAVIK_TRACKS, 2000}, {TAVIK_DETECTIONS, 20}, {TAVIK_BEAMS, 1000},    {TAVIK_MEASUREMENTS, 500},
        {TAVIK_COOKIES, 2},   {TAVIK_STATUS, 20},     {TAVIK_KINEMATICS, 200}};
    for (const KindApi& api : kindApis()) {
        subscribe(api.kind);
    }
    ASSERT_EQ(tavik_start_recording(m_ctx, 0x7f, folder().c_str()), 0);
    for (const auto& r : rates) {
        fake(r.first).startStream(r.second);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    for (const auto& r : rates) {
        fake(r.first).stopStream();
    }
    for (const fakeorvel::DataKindInfo& k : fakeorvel::dataKinds()) {
        std::vector<std::string> sent = splitPackets(fake(k.bit).sentBytes());
        ASSERT_FALSE(sent.empty()) << k.name;
        ASSERT_TRUE(waitUntil(
            [&] {
                KindLog got = log(k.bit);
                return !got.packets.empty() && got.packets.back() == sent.back();
            },
            WAIT_MS))
            << k.name;
    }
    ASSERT_EQ(tavik_stop_recording(m_ctx, 0x7f), 0);
    for (const fakeorvel::DataKindInfo& k : fakeorvel::dataKinds()) {
        ASSERT_TRUE(waitClosed(k.bit));
        std::vector<std::string> sent = splitPackets(fake(k.bit).sentBytes());
        KindLog got = log(k.bit);
        std::string delivered;
        size_t at = 0;
        for (const std::string& p : got.packets) {
            delivered += p;
            while (at < sent.size() && sent[at] != p) {
                ++at;
            }
            ASSERT_LT(at++, sent.size()) << k.name << ": a packet out of order or never sent";
        }
        int discarded = 0;
        const std::string tag = std::string(": ") + k.name +
                                " port (tcp://127.0.0.1:" + std::to_string(fake(k.bit).port()) +
                                ") Packet buffer overflow. Discarded ";
        for (const std::string& line : capture.lines("WARN ")) {
            size_t pos = line.find(tag);
            if (pos != std::string::npos) {
                discarded += std::stoi(line.substr(pos + tag.size()));
            }
        }
        EXPECT_EQ(got.packets.size() + static_cast<size_t>(discarded), sent.size()) << k.name;
        EXPECT_TRUE(readFile(folder() + k.name + "_1.bin") == delivered) << k.name;
    }
}
