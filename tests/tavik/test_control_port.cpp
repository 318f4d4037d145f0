// The control port against the fake radar: what goes out, the queueing refusals, and how replies
// are framed, matched and handed to their commands whatever the radar does to them.

#include <gtest/gtest.h>

#include "TavikTestSupport.h"

using namespace tavik_test;

namespace {

// One call of onRaw. The text is a std::string, so it holds its own copy of the reply and can be
// compared after the callback has returned.
struct RawReply {
    int status;
    std::string text;
    void* user;
};

// Guards g_raw, which onRaw appends to while a test is still polling it through rawReplies.
std::mutex g_rawMutex;
std::vector<RawReply> g_raw;

// Completion callback for tavik_queue_command. It stores the user pointer untouched, so a test can
// check that a command gets back the very pointer it was queued with. The reply has to be a
// NUL-terminated string, since the text is built from a bare pointer.
void onRaw(tavik_context*, int status, const char* reply, void* user) {
    std::lock_guard<std::mutex> lock(g_rawMutex);
    g_raw.push_back({status, reply, user});
}

// Returns a copy taken under the lock, so callers can index it freely while further replies
// arrive. Each call is a new snapshot, which is what lets waitUntil poll it.
std::vector<RawReply> rawReplies() {
    std::lock_guard<std::mutex> lock(g_rawMutex);
    return g_raw;
}

class ControlPort : public RadarFixture {
protected:
    void SetUp() override {
        {
            // g_raw is global and outlives each test, so replies left by an earlier one would
            // upset the size checks. The inner block releases the lock before the base set-up
            // runs.
            std::lock_guard<std::mutex> lock(g_rawMutex);
            g_raw.clear();
        }
        RadarFixture::SetUp();
    }
};

// Sum of the counts in the "extra bytes" warnings.
int discardedBytes(const LogCapture& log) {
    // Bytes sent together may be read in several pieces, each with its own warning, so only the
    // sum over all warnings can be compared with what was sent.
    int total = 0;
    for (const std::string& line : log.lines("WARN ")) {
        size_t at = line.find(") Read ");
        if (at != std::string::npos && line.find("extra bytes") != std::string::npos) {
            // The marker ") Read " is 7 characters long, so the number starts at at + 7, and stoi
            // stops at the space after it: ") Read 10 extra bytes" adds 10.
            total += std::stoi(line.substr(at + 7));
        }
    }
    return total;
}

} // namespace

TEST_F(ControlPort, StartUpCommandsAndQueuedTextGoOutByteExact) {
    connectReady();
    // Only the address matters: it must come back as the user pointer of the reply.
    static int marker;
    const std::string request =
        "{\"id\":7,\"method\":\"custom\",\"params\":{\"a\":[1,2.5],\"b\":\"\\u00e9\"}}\r\n";
    ASSERT_EQ(tavik_queue_command(m_ctx, request.c_str(), onRaw, &marker), 0);
    ASSERT_TRUE(waitUntil([] { return rawReplies().size() == 1; }, WAIT_MS));
    // Ids 0 and 1 belong to the start-up commands, which go out ahead of anything a caller queues.
    EXPECT_EQ(m_radar.received(),
              "{\"id\":0,\"method\":\"get_idn\"}\r\n{\"id\":1,\"method\":\"get_session_id\"}\r\n" + request);
    RawReply reply = rawReplies()[0];
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.text, "{\"id\":7,\"result\":{}}\r\n");
    EXPECT_EQ(reply.user, &marker);
}

TEST_F(ControlPort, QueueingRefusals) {
    LogCapture log;
    const char* good = "{\"id\":1,\"method\":\"m\"}\r\n";
    EXPECT_EQ(tavik_queue_command(m_ctx, good, onRaw, nullptr), -1);
    EXPECT_TRUE(log.contains("Control port is not connected, discarding command."));

    // While connecting, get_idn and get_session_id hold two of the twenty slots.
    fakeorvel::HangingPort hanging;
    // Commands are taken while the connection is still pending. As this port never answers,
    // nothing is sent and no slot is freed, so the slot counts below are exact.
    ASSERT_EQ(tavik_connect_control_port(m_ctx, hanging.port(), ConnectLog::callback), 0);
    struct Case {
        std::string text;
        const char* warning;
    };
    const Case refusals[] = {
        {"{\"id\":1,\"method\":\"m\"}", "No termination characters in command request, discarding."},
        {"{\"id\":1,\"method\":\"m\"}\n", "No termination characters in command request, discarding."},
        {"{\"id\":1,\r\n\"method\":\"m\"}\r\n", "Command request contains embedded termination characters"},
        {"{\"id\":1,\"method\":\"m\"}\r\n\r\n", "Command request contains embedded termination characters"},
        {"{\"method\":\"m\"}\r\n", "Command request has no whole-number id, discarding."},
        {"{\"id\":1.5,\"method\":\"m\"}\r\n", "Command request has no whole-number id, discarding."},
        {"not json\r\n", "Command request has no whole-number id, discarding."},
        {"{\"id\":1,\"p\":\"" + std::string(TAVIK_MESSAGE_SIZE, 'x') + "\"}\r\n",
         "Command request longer than 524287 characters, discarding."},
    };
    for (const Case& c : refusals) {
        EXPECT_EQ(tavik_queue_command(m_ctx, c.text.c_str(), onRaw, nullptr), -1) << c.warning;
        EXPECT_TRUE(log.contains(c.warning)) << c.warning;
    }
    // With two of twenty slots held, exactly 18 more commands fit. That also shows the refused
    // requests above took no slot: had one been stored, the last of these would fail.
    for (int i = 0; i < TAVIK_COMMAND_SLOTS - 2; ++i) {
        EXPECT_EQ(tavik_queue_command(m_ctx, good, onRaw, nullptr), 0) << i;
    }
    EXPECT_EQ(tavik_queue_command(m_ctx, good, onRaw, nullptr), -1);
    EXPECT_TRUE(log.contains("Command buffer is full, discarding."));
    // The refused command neither replaced a stored one nor raised the count.
    EXPECT_EQ(m_ctx->control.port.queue.stored, static_cast<uint64_t>(TAVIK_COMMAND_SLOTS));
    EXPECT_EQ(tavik_disconnect_control_port(m_ctx), 0);
}

TEST_F(ControlPort, FullRingTakesANewCommandOnceAReplyIsRetired) {
    connectReady();
    // The first reply is held until the ring has been filled and found full.
    fakeorvel::Fault slow;
    slow.method = "hold";
    // Meant to outlast the test's own steps; hurry() below releases the reply early.
    slow.delayMs = 60000;
    m_radar.addFault(slow);
    ASSERT_EQ(tavik_queue_command(m_ctx, "{\"id\":100,\"method\":\"hold\"}\r\n", onRaw, nullptr), 0);
    // The third request is the held one, after get_idn and get_session_id. It keeps its slot while
    // it waits for its reply, so the nineteen commands of the loop below fill the ring.
    ASSERT_TRUE(m_radar.waitForRequests(3, WAIT_MS));
    for (int i = 1; i < TAVIK_COMMAND_SLOTS; ++i) {
        std::string text = "{\"id\":" + std::to_string(100 + i) + ",\"method\":\"m\"}\r\n";
        ASSERT_EQ(tavik_queue_command(m_ctx, text.c_str(), onRaw, nullptr), 0) << i;
    }
    EXPECT_EQ(tavik_queue_command(m_ctx, "{\"id\":200,\"method\":\"m\"}\r\n", onRaw, nullptr), -1);
    m_radar.hurry();
    // The reply's handler runs before its command leaves the ring.
    ASSERT_TRUE(waitUntil([] { return !rawReplies().empty(); }, WAIT_MS));
    ASSERT_TRUE(waitUntil([this] { return storedCommands(m_ctx) < TAVIK_COMMAND_SLOTS; }, WAIT_MS));
    EXPECT_EQ(tavik_queue_command(m_ctx, "{\"id\":200,\"method\":\"m\"}\r\n", onRaw, nullptr), 0);
    // The held command, the nineteen behind it and the second id 200 make 21 replies. The first id
    // 200 was refused and must not get a callback.
    ASSERT_TRUE(waitUntil([] { return rawReplies().size() == TAVIK_COMMAND_SLOTS + 1; }, WAIT_MS));
    // One reply per command, in order.
    std::vector<RawReply> replies = rawReplies();
    for (int i = 0; i < TAVIK_COMMAND_SLOTS; ++i) {
        EXPECT_EQ(replies[i].text, "{\"id\":" + std::to_string(100 + i) + ",\"result\":{}}\r\n");
    }
}

TEST_F(ControlPort, ReplySplitAtEveryOffsetReachesItsCommandOnce) {
    connectReady();
    // {"id":NN,"result":{}} and CR LF: 22 bytes, cut once at each of the 21 inner offsets.
    const size_t length = 22;
    // One single-use fault per command, each with a different cut, all in place before the first
    // command goes out.
    for (size_t cut = 1; cut < length; ++cut) {
        fakeorvel::Fault split;
        split.method = "reset_radar_params";
        split.times = 1;
        split.splitAt = {cut};
        split.splitPauseMs = 20;
        m_radar.addFault(split);
    }
    for (size_t cut = 1; cut < length; ++cut) {
        // Ids run from 11 to 31. They stay at two digits so that every reply has the same length
        // and a cut means the same offset in each.
        int id = 10 + static_cast<int>(cut);
        ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, id, Outcomes::onStatus), 0);
        // Each command waits for its outcome before the next is queued, so the count equals cut
        // and the last outcome in the list is this command's.
        ASSERT_TRUE(Outcomes::instance().waitCount(cut, WAIT_MS)) << cut;
        Outcome o = Outcomes::instance().list().back();
        EXPECT_EQ(o.status, 0) << cut;
        EXPECT_EQ(o.id, id) << cut;
    }
    // Leaves time for a second delivery of the same reply to show up before the total is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Outcomes::instance().list().size(), length - 1);
}

TEST_F(ControlPort, BytesAfterTheTerminatorAreDiscardedWithAWarning) {
    LogCapture log;
    connectReady();
    fakeorvel::Fault trailing;
    trailing.method = "reset_radar_params";
    trailing.times = 1;
    trailing.trailing = "0123456789";
    m_radar.addFault(trailing);
    ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 4, Outcomes::onStatus), 0);
    // Queued behind id 4, so its reply is the next to be framed. Digits left over from the first
    // reply would stand in front of it and spoil its JSON.
    ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 5, Outcomes::onStatus), 0);
    ASSERT_TRUE(Outcomes::instance().waitCount(2, WAIT_MS));
    EXPECT_EQ(Outcomes::instance().list()[0].id, 4);
    EXPECT_EQ(Outcomes::instance().list()[1].id, 5);
    EXPECT_EQ(Outcomes::instance().list()[1].status, 0);
    EXPECT_TRUE(log.contains("RadarOrvMgr0: control port (tcp://127.0.0.1:" + std::to_string(m_radar.port()) +
                             ") Read 10 extra bytes after message termination string, discarding."));
}

TEST_F(ControlPort, OverlongReplyIsDiscardedAndTheNextCommandProceeds) {
    LogCapture log;
    connectReady();
    fakeorvel::Fault huge;
    huge.method = "get_gps_data";
    huge.times = 1;
    huge.overlongBytes = 600000;
    m_radar.addFault(huge);
    // The longest reply that fits: 524285 characters and CR LF; the bytes after it do not count.
    fakeorvel::Fault fits;
    fits.method = "reset_radar_params";
    fits.times = 1;
    // TAVIK_MESSAGE_SIZE is 524288, so this gives 524285 characters; with CR LF that makes 524287,
    // the same limit that applies to requests.
    fits.overlongBytes = TAVIK_MESSAGE_SIZE - 3;
    fits.trailing = "xyz";
    m_radar.addFault(fits);

    ASSERT_EQ(tavik_cmd_get_gps_data(m_ctx, 3, Outcomes::onGps), 0);
    ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 4, Outcomes::onStatus), 0);
    ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 5, Outcomes::onStatus), 0);
    ASSERT_TRUE(Outcomes::instance().waitCount(2, WAIT_MS));
    std::vector<Outcome> outcomes = Outcomes::instance().list();
    // Three commands but two outcomes: the overlong reply to id 3 is dropped without calling
    // onGps, and the queue moves on to id 4.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].kind, "status");
    EXPECT_EQ(outcomes[0].id, 4);
    EXPECT_EQ(outcomes[0].status, 0);
    EXPECT_EQ(outcomes[1].id, 5);
    // The reply is far longer than the buffer, yet the overflow is logged once, not again for the
    // rest of its bytes.
    EXPECT_EQ(log.lines("ERROR").size(), 1u);
    EXPECT_TRUE(log.contains("Response buffer would overflow, discarding."));
    // The three bytes after the longest reply may come in more than one read; none of them
    // reaches the next command.
    EXPECT_EQ(outcomes[1].status, 0);
    EXPECT_TRUE(log.contains("extra bytes after message termination string"));
}

TEST_F(ControlPort, LineThatIsNotJsonGivesStatusThree) {
    connectReady();
    fakeorvel::Fault garbage;
    garbage.method = "get_gps_data";
    garbage.times = 1;
    garbage.nonJson = true;
    m_radar.addFault(garbage);
    ASSERT_EQ(tavik_cmd_get_gps_data(m_ctx, 8, Outcomes::onGps), 0);
    ASSERT_TRUE(Outcomes::instance().waitCount(1, WAIT_MS));
    Outcome o = Outcomes::instance().list()[0];
    EXPECT_EQ(o.status, TAVIK_STATUS_NOT_JSON);
    // No id can be read from such a line, so the callback gets 0 and not the request's 8.
    EXPECT_EQ(o.id, 0);
    EXPECT_FALSE(o.hasRecord);
}

TEST_F(ControlPort, RepliesWithAnotherIdNeverReachTheCommand) {
    LogCapture log;
    connectReady();
    // A stray reply first, then the real one: only the real one is taken.
    fakeorvel::Fault stray;
    stray.method = "reset_radar_params";
    stray.times = 1;
    stray.before = "{\"id\":999,\"result\":{}}";
    m_radar.addFault(stray);
    ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 5, Outcomes::onStatus), 0);
    ASSERT_TRUE(Outcomes::instance().waitCount(1, WAIT_MS));
    EXPECT_EQ(Outcomes::instance().list()[0].id, 5);
    EXPECT_TRUE(log.contains("reply id 999 does not match request id 5, discarding."));

    // Bytes the radar sends unasked while nothing is in flight are discarded as they come, so a
    // partial line cannot become the start of the next reply.
    const std::string line = "{\"id\":41,\"result\":{}}";
    const std::string partial = "{\"id\":6,\"res";
    m_radar.sendUnsolicited(line);
    m_radar.sendRaw(partial);
    // The 2 is for the CR LF that ends the unsolicited line; the raw partial has none. That makes
    // 21 + 2 + 12 = 35 bytes.
    const int sent = static_cast<int>(line.size() + 2 + partial.size());
    // Command 6 must not be queued before all of these bytes are discarded, or the partial line
    // could arrive while its reply is awaited and be joined to it.
    EXPECT_TRUE(waitUntil([&] { return discardedBytes(log) == sent; }, WAIT_MS)) << discardedBytes(log);
    ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 6, Outcomes::onStatus), 0);
    ASSERT_TRUE(Outcomes::instance().waitCount(2, WAIT_MS));
    EXPECT_EQ(Outcomes::instance().list()[1].id, 6);
    EXPECT_EQ(Outcomes::instance().list()[1].status, 0);

    // A reply that only ever carries the wrong id leaves its command waiting.
    fakeorvel::Fault wrong;
    wrong.method = "get_gps_data";
    // Shifts the id in the reply, so the request with id 7 is answered with id 8.
    wrong.idDelta = 1;
    m_radar.addFault(wrong);
    ASSERT_EQ(tavik_cmd_get_gps_data(m_ctx, 7, Outcomes::onGps), 0);
    EXPECT_TRUE(log.waitFor("reply id 8 does not match request id 7, discarding."));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(Outcomes::instance().list().size(), 2u);
    // The discarded reply did not complete the command: it still counts as in flight.
    EXPECT_NE(controlFlags(m_ctx) & PORT_COMMAND_IN_FLIGHT, 0u);
}

TEST_F(ControlPort, DisconnectWithACommandInFlightDropsTheRing) {
    connectReady();
    fakeorvel::Fault silent;
    silent.method = "reset_radar_params";
    silent.silent = true;
    m_radar.addFault(silent);
    ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 2, Outcomes::onStatus), 0);
    ASSERT_EQ(tavik_cmd_get_gps_data(m_ctx, 3, Outcomes::onGps), 0);
    // Two start-up commands and id 2: the silent command has reached the radar before the
    // disconnect.
    ASSERT_TRUE(m_radar.waitForRequests(3, WAIT_MS));
    EXPECT_EQ(tavik_disconnect_control_port(m_ctx), 0);
    EXPECT_EQ(controlFlags(m_ctx), 0u);
    EXPECT_EQ(tavik_cmd_get_gps_data(m_ctx, 4, Outcomes::onGps), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Neither the command in flight nor the one queued behind it gets a callback, not even one
    // with an error status.
    EXPECT_TRUE(Outcomes::instance().list().empty());
    // A requested disconnect is not reported as a failure, so only the successful connect is
    // listed.
    EXPECT_EQ(connectStatuses(), std::vector<int>{0});
}

TEST_F(ControlPort, RadarClosingTheConnectionIsReportedAndTheRingReset) {
    LogCapture log;
    // The two start-up commands and id 2 make three, so the radar answers id 2 and then closes.
    m_radar.setCloseAfterRequests(3);
    connectReady();
    ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 2, Outcomes::onStatus), 0);
    ASSERT_TRUE(Outcomes::instance().waitCount(1, WAIT_MS));
    // Noticed at once, not only when the next command is sent.
    ASSERT_TRUE(ConnectLog::instance().waitCount(m_ctx, 2, WAIT_MS));
    EXPECT_EQ(connectStatuses(), (std::vector<int>{0, TAVIK_STATUS_EOF}));
    // Refused from the moment the failure is reported.
    EXPECT_EQ(tavik_cmd_reset_radar_params(m_ctx, 4, Outcomes::onStatus), -1);
    EXPECT_TRUE(log.contains("read failed with EOF"));
    // A new connect is refused while the port is still busy closing, so the test waits for the
    // idle state first.
    ASSERT_TRUE(
        waitUntil([&] { return controlFlags(m_ctx) == 0 && !m_ctx->control.port.connected; }, WAIT_MS));
    // The refused id 4 produced no outcome; the only one is that of id 2.
    EXPECT_EQ(Outcomes::instance().list().size(), 1u);

    // Connecting again starts a fresh session with the start-up commands.
    m_radar.setCloseAfterRequests(-1);
    ASSERT_EQ(tavik_connect_control_port(m_ctx, m_radar.port(), ConnectLog::callback), 0);
    // The third status of this context: connected, EOF, connected again.
    ASSERT_TRUE(ConnectLog::instance().waitCount(m_ctx, 3, WAIT_MS));
    EXPECT_EQ(connectStatuses().back(), 0);
    std::vector<std::string> methods = m_radar.methods();
    // Only the last two methods are compared, so the requests of the first session do not matter.
    EXPECT_EQ(std::vector<std::string>(methods.end() - 2, methods.end()),
              (std::vector<std::string>{"get_idn", "get_session_id"}));
}
