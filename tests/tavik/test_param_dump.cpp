// Parameter dumps against the fake radar's control port: which files each set of roles gets, their
// content, replies that fail, repeated dumps and a full command ring.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "DataPortSupport.h"

using namespace tavik_test;

namespace {

// Drives tavik_get_all_parameters against a fake radar and compares the files it leaves in a
// temporary folder with the requests that reached the control port. The dump call only queues
// commands and returns, so a test notes how many requests the radar has already seen, starts the
// dump, and then waits until that count has grown by one per expected file and the ring has
// drained. Files are judged only after that wait. The role bits in the shared context decide how
// many of the nine possible files are asked for.
const char* const kAlways[] = {"radarapp_params.json",       "system_params.json", "network_params.json",
                               "radar_kinematics_ecef.json", "radar_idn.json",     "zone_masks.json"};

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Passes the text through cJSON's own parser and printer, so the expected string has exactly the
// layout cJSON_Print gives. Text that does not parse ends up as an empty string, since printing a
// null tree yields null. The printed buffer is copied before it is freed.
std::string formatted(const std::string& json) {
    cJSON* root = cJSON_Parse(json.c_str());
    char* text = cJSON_Print(root);
    std::string out = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

} // namespace

class TavikParamDump : public RadarFixture {
protected:
    // The trailing slash matters because file names are appended directly. The fixture does not
    // create this folder, so a test that finds files here also shows that the dump made it.
    std::string folder() const { return m_dir.path() + "/dump/"; }
    // Returns names in the fixed order of this list, not in directory order. The first six must
    // stay in the order of kAlways, because the tests compare the vectors element by element.
    std::vector<std::string> dumpedFiles() const {
        std::vector<std::string> out;
        for (const char* name : {"radarapp_params.json", "system_params.json", "network_params.json",
                                 "radar_kinematics_ecef.json", "radar_idn.json", "zone_masks.json",
                                 "radar_versions.json", "sensors_params.json", "preprod_params.json"}) {
            if (exists(folder() + name)) {
                out.push_back(name);
            }
        }
        return out;
    }
    // Waits until the radar has answered everything asked so far and the ring is empty.
    bool waitIdle(size_t requests) {
        // The argument is a total since the radar started, not the number of new requests. The
        // count is checked first: a ring that looks empty before the requests have arrived would
        // prove nothing.
        return m_radar.waitForRequests(requests, WAIT_MS) &&
               waitUntil([&] { return storedCommands(m_ctx) == 0; }, WAIT_MS);
    }

    TempDir m_dir;
};

TEST_F(TavikParamDump, TheRolesOfTheSessionDecideTheFiles) {
    struct Case {
        uint8_t roles;
        size_t files;
    };
    // SUPER_USER adds one file and CORVANE_ONLY gives all nine with or without it. The last row
    // must ask for nine files, since the check after the loop reads the last nine requests.
    const Case cases[] = {
        {0, 6}, {RESELLER, 6}, {SUPER_USER, 7}, {SUPER_USER | CORVANE_ONLY, 9}, {CORVANE_ONLY, 9}};
    connectReady();
    size_t requests = m_radar.requests().size();
    for (const Case& c : cases) {
        // Without the removal, files of the previous case would satisfy the next one even if its
        // dump wrote nothing.
        std::string cmd = "rm -rf '" + folder() + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        // The roles are changed in the live context, so one connection serves all the cases; the
        // dump has to look at them when it is called.
        m_ctx->authorized_roles = c.roles;
        ASSERT_EQ(tavik_get_all_parameters(m_ctx, folder().c_str()), 0);
        // A running total: the cases bring it to 6, 12, 19, 28 and then 37 above the starting
        // count.
        requests += c.files;
        ASSERT_TRUE(waitIdle(requests));
        // The cast makes the roles print as a number; a uint8_t would be streamed as a character.
        // Stopping here on a mismatch also keeps the begin() + 6 below within the vector.
        ASSERT_TRUE(waitUntil([&] { return dumpedFiles().size() == c.files; }, WAIT_MS)) << int(c.roles);
        std::vector<std::string> files = dumpedFiles();
        EXPECT_EQ(std::vector<std::string>(files.begin(), files.begin() + 6),
                  std::vector<std::string>(std::begin(kAlways), std::end(kAlways)));
    }
    // The requests are the fixed texts, in table order.
    std::vector<fakeorvel::Request> sent = m_radar.requests();
    std::vector<std::string> last;
    // These are the requests of the fifth dump, yet their ids run from 0 to 8: the id is the
    // position in the table and starts over with each dump.
    for (size_t i = sent.size() - 9; i < sent.size(); ++i) {
        last.push_back(sent[i].line);
    }
    EXPECT_EQ(last, (std::vector<std::string>{"{\"method\": \"get\", \"id\": 0}\r\n",
                                              "{\"method\": \"get_sys\", \"id\": 1}\r\n",
                                              "{\"method\": \"get_net\", \"id\": 2}\r\n",
                                              "{\"method\": \"get_radar_kinematics_ecef\", \"id\": 3}\r\n",
                                              "{\"method\": \"get_idn\", \"id\": 4}\r\n",
                                              "{\"method\": \"get_zone_mask\", \"id\": 5}\r\n",
                                              "{\"method\": \"get_versions\", \"id\": 6}\r\n",
                                              "{\"method\": \"get_sensors\", \"id\": 7}\r\n",
                                              "{\"method\": \"get_pp\", \"id\": 8}\r\n"}));
}

TEST_F(TavikParamDump, FilesHoldTheFormattedResultAndARepeatReplacesThem) {
    const std::string first = R"({"range":{"min":10,"max":2000.5},"mode":"search","zones":[1,2,3]})";
    // Shorter than the first result, so a rewrite that did not truncate the file would leave a
    // visible tail.
    const std::string second = R"({"mode":"off"})";
    m_radar.setResult("get", first);
    connectReady();
    size_t requests = m_radar.requests().size();
    ASSERT_EQ(tavik_get_all_parameters(m_ctx, folder().c_str()), 0);
    ASSERT_TRUE(waitIdle(requests + 6));
    EXPECT_EQ(readFile(folder() + "radarapp_params.json"), formatted(first));
    // Pins the tab-indented layout itself, so the comparison above cannot pass on two empty
    // strings.
    EXPECT_NE(formatted(first).find("\t\"range\":\t{\n"), std::string::npos);
    m_radar.setResult("get", second);
    ASSERT_EQ(tavik_get_all_parameters(m_ctx, folder().c_str()), 0);
    // Twelve because the starting count is not moved on after the first dump: six requests for
    // each of the two.
    ASSERT_TRUE(waitIdle(requests + 12));
    EXPECT_EQ(readFile(folder() + "radarapp_params.json"), formatted(second));
    // Written whole: nothing is left beside the files.
    EXPECT_FALSE(exists(folder() + "radarapp_params.json.part"));
}

TEST_F(TavikParamDump, AFailedReplySkipsOnlyItsOwnFile) {
    LogCapture capture;
    connectReady();
    size_t requests = m_radar.requests().size();
    // An older system file stays as it was when its reply fails.
    ASSERT_EQ(mkdir(folder().c_str(), 0755), 0);
    ASSERT_TRUE(fakeorvel::writeTextFile(folder() + "system_params.json", "older"));
    // Two different failures are set up: this reply is valid JSON with an error instead of a
    // result, while the one for get_net is not JSON at all. Each has its own log line.
    m_radar.setError("get_sys", -32601, "no such method");
    fakeorvel::Fault notJson;
    notJson.method = "get_net";
    notJson.nonJson = true;
    m_radar.addFault(notJson);
    ASSERT_EQ(tavik_get_all_parameters(m_ctx, folder().c_str()), 0);
    ASSERT_TRUE(waitIdle(requests + 6));
    std::string where = "RadarOrvMgr0: control port (tcp://127.0.0.1:" + std::to_string(m_radar.port()) + ")";
    EXPECT_TRUE(capture.contains(where + " 'get_sys' response did not contain expected 'result' field"));
    EXPECT_TRUE(capture.contains(where + " failed to parse 'get_net' response at: 'this is not JSON'"));
    EXPECT_EQ(readFile(folder() + "system_params.json"), "older");
    EXPECT_FALSE(exists(folder() + "network_params.json"));
    for (const char* name :
         {"radarapp_params.json", "radar_kinematics_ecef.json", "radar_idn.json", "zone_masks.json"}) {
        EXPECT_TRUE(exists(folder() + name)) << name;
    }
}

TEST_F(TavikParamDump, AnIdlePortOrAnOverlongFolderQueuesNothing) {
    // The session is not connected yet. The refusal has to come before the folder is created,
    // which the next check confirms.
    EXPECT_EQ(tavik_get_all_parameters(m_ctx, folder().c_str()), -1);
    EXPECT_FALSE(exists(folder()));
    connectReady();
    size_t requests = m_radar.requests().size();
    std::string longFolder = m_dir.path() + "/" + std::string(1100, 'd') + "/";
    EXPECT_EQ(tavik_get_all_parameters(m_ctx, longFolder.c_str()), -1);
    // That nothing is sent cannot be waited for, so the pause gives a wrongly queued command time
    // to reach the radar before the counts are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(m_radar.requests().size(), requests);
}

TEST_F(TavikParamDump, AFullRingRefusesTheRestButTheQueuedDumpsAreWritten) {
    LogCapture capture;
    connectReady();
    size_t requests = m_radar.requests().size();
    // The session's own commands may still hold a slot of the ring right after the connect.
    ASSERT_TRUE(waitIdle(requests));
    // The first of fifteen commands is answered only once the dump has been refused, so the ring
    // holds all fifteen.
    fakeorvel::Fault slow;
    slow.method = "reset_radar_params";
    slow.times = 1;
    // Far longer than the test should take; hurry() below cuts the delay short. Only the first
    // reset is held back, as the fault applies once.
    slow.delayMs = 60000;
    m_radar.addFault(slow);
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 100 + i, nullptr), 0);
    }
    EXPECT_EQ(tavik_get_all_parameters(m_ctx, folder().c_str()), -1);
    EXPECT_TRUE(capture.contains("Command buffer is full, discarding."));
    m_radar.hurry();
    // Fifteen resets plus the five dump commands that still fitted make twenty; the sixth was
    // refused.
    ASSERT_TRUE(waitIdle(requests + 20));
    // Commands are queued in table order, so the one that is lost is the last, zone_masks.json.
    EXPECT_EQ(dumpedFiles(), std::vector<std::string>(std::begin(kAlways), std::begin(kAlways) + 5));
}

TEST_F(TavikParamDump, WhileRecordingTheDumpGoesToTheRecordingFolder) {
    // Recording is started on the tracks stream, so a data port for it is brought up before the
    // session connects.
    fakeorvel::FakeDataPort tracks(TAVIK_TRACKS);
    ASSERT_TRUE(tracks.start());
    connectReady();
    size_t requests = m_radar.requests().size();
    std::string recording = m_dir.path() + "/recording/";
    ASSERT_EQ(tavik_start_recording(m_ctx, TAVIK_TRACKS, recording.c_str()), 0);
    ASSERT_EQ(tavik_get_all_parameters(m_ctx, folder().c_str()), 0);
    ASSERT_TRUE(waitIdle(requests + 6));
    EXPECT_TRUE(exists(recording + "radar_idn.json"));
    // The caller's folder is not even created: while recording, the argument has no effect on
    // where files go.
    EXPECT_FALSE(exists(folder()));
}
