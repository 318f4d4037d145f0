/*
 * Checks the blocking command channel over a loopback connection to a fake radar, and the gatherer
 * that decides when a reply is complete. One table of reply texts feeds three tests: the gatherer
 * alone, complete replies over the wire, and incomplete ones that must end in a time-out. A reply
 * is complete once it ends in a line of exactly two letters followed by CR LF; those letters give
 * the status. The other tests cover time-outs, closed connections, refused commands, leftover
 * bytes and reconnecting. Failures arrive as exceptions, which the tests compare by message.
 */
#include "arlink/kelda_interface.h"
#include "arlink/reply_gatherer.h"

#include "fake_command_port.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace arlink;
using arlink_fake::fake_command_port;
using arlink_fake::reply_script;
using namespace std::chrono_literals;
using arlink_test::message_of;
using arlink_test::seconds_since;

namespace {

// One row of the table. The status counts only when the reply is complete; incomplete rows carry
// KELDA_OTHER as a filler.
struct ReplyShape {
    const char* name;
    std::string text;
    bool complete;
    kelda_command_status_t status;
};

// Every reply shape the radar may produce, with how the gatherer must take it.
const ReplyShape replyShapes[] = {
    {"ok", "OK\r\n", true, KELDA_OK},
    {"several lines ending CE", "first line\r\nsecond line\r\nCE\r\n", true, KELDA_CE},
    {"serial", "Serial Number: \"1234\"\r\nOK\r\n", true, KELDA_OK},
    {"ic", "IC\r\n", true, KELDA_IC},
    {"ip", "value out of range\r\nIP\r\n", true, KELDA_IP},
    {"to", "TO\r\n", true, KELDA_TO},
    {"na", "NA\r\n", true, KELDA_NA},
    {"ue", "UE\r\n", true, KELDA_UE},
    {"unknown code", "something\r\nZZ\r\n", true, KELDA_OTHER},
    {"lower-case code", "ok\r\n", true, KELDA_OTHER},
    {"blank lines only", "\r\n\r\n", false, KELDA_OTHER},
    {"too short", "OK", false, KELDA_OTHER},
    {"no line end", "first line\r\nOK", false, KELDA_OTHER},
    {"code glued to text", "valueOK\r\n", false, KELDA_OTHER},
    {"three letters", "OKK\r\n", false, KELDA_OTHER},
    {"line end only", "first line\r\n", false, KELDA_OTHER},
    {"digits", "12\r\n", false, KELDA_OTHER},
    {"bare line feeds", "OK\n", false, KELDA_OTHER},
};

// Gives the status expected for a code, separately from the channel's own result. The match is
// exact, so both "ok" and "ZZ" come out as KELDA_OTHER.
kelda_command_status_t statusOfCode(const std::string& code) {
    static const std::map<std::string, kelda_command_status_t> table = {
        {"OK", KELDA_OK}, {"IC", KELDA_IC}, {"CE", KELDA_CE}, {"IP", KELDA_IP},
        {"TO", KELDA_TO}, {"NA", KELDA_NA}, {"UE", KELDA_UE}};
    const auto found = table.find(code);
    return found == table.end() ? KELDA_OTHER : found->second;
}

class CommandChannel : public ::testing::Test {
protected:
    void SetUp() override {
        channel.Connect("127.0.0.1", radar.port(), 1000);
        // Far above a loopback reply; a test of the time-out itself sets a short one.
        channel.setReceiveTimeout(10000);
    }
    // Declared before the channel, so it is listening when SetUp connects and goes away only after
    // the channel has closed.
    fake_command_port radar;
    kelda_interface channel;
};

} // namespace

TEST(ReplyGatherer, EveryShapeWholeAndSplitAtEveryByte) {
    for (const ReplyShape& shape : replyShapes) {
        const std::string& text = shape.text;
        // Whole, in two pieces at every boundary, and one byte at a time.
        std::vector<std::vector<std::string>> feeds = {{text}};
        // For "OK\r\n" this gives cuts 1, 2 and 3; with the whole text and the single bytes that
        // makes five feeds. A cut at 0 would only add an empty piece.
        for (std::size_t cut = 1; cut < text.size(); ++cut) {
            feeds.push_back({text.substr(0, cut), text.substr(cut)});
        }
        std::vector<std::string> bytes;
        for (char c : text) {
            bytes.emplace_back(1, c);
        }
        feeds.push_back(bytes);

        for (const auto& feed : feeds) {
            reply_gatherer gatherer;
            for (std::size_t i = 0; i < feed.size(); ++i) {
                gatherer.append(feed[i].data(), feed[i].size());
                // No reply may count as complete before its last piece. A new row must therefore
                // not hold a code line before its end: "OK\r\nmore\r\nOK\r\n" would already be
                // complete after four bytes and fail here.
                if (i + 1 < feed.size()) {
                    ASSERT_FALSE(gatherer.complete()) << shape.name << ": complete after piece " << i;
                }
            }
            EXPECT_EQ(gatherer.complete(), shape.complete) << shape.name;
            if (shape.complete) {
                EXPECT_EQ(gatherer.text(), text) << shape.name;
                EXPECT_EQ(statusOfCode(gatherer.code()), shape.status) << shape.name;
            }
        }
    }
}

TEST_F(CommandChannel, EveryCompleteShapeOverTheWireWholeAndSplit) {
    int command = 0;
    for (const ReplyShape& shape : replyShapes) {
        if (!shape.complete) {
            continue;
        }
        // Cut 0 stands for the whole reply in one piece, so "OK\r\n" takes four commands: one
        // whole and three split. Each has its own name and so its own script.
        for (std::size_t cut = 0; cut < shape.text.size(); ++cut) {
            const std::string name = "C" + std::to_string(command++);
            // The second piece comes well after the first, so a reply taken as complete too
            // early would show here.
            radar.set_reply(name, cut == 0 ? reply_script::whole(shape.text)
                                           : reply_script::split(shape.text, {cut}, 30));
            const auto [status, reply] = channel.Send_Command(name);
            EXPECT_EQ(status, shape.status) << shape.name << " cut " << cut;
            EXPECT_EQ(reply, shape.text) << shape.name << " cut " << cut;
        }
    }
}

TEST_F(CommandChannel, IncompleteRepliesEndByTheReplyTimeOut) {
    // Each of the eight incomplete rows runs into this limit, so the test takes a little over 3 s.
    // All of them use the same connection, so a time-out must leave it usable.
    channel.setReceiveTimeout(400);
    for (const ReplyShape& shape : replyShapes) {
        if (shape.complete) {
            continue;
        }
        radar.set_reply("Q", reply_script::whole(shape.text));
        EXPECT_EQ(message_of([&] { channel.Send_Command("Q"); }), "KELDA-K Radar command timeout.")
            << shape.name;
    }
}

TEST_F(CommandChannel, ReplyThatNeverEndsIsCutOff) {
    // No line end ever comes, so only the size limit can end this reply. The message tells that
    // apart from the 5 s time-out.
    radar.set_reply("FLOOD", reply_script::whole(std::string(reply_gatherer::max_reply + 4096, 'x')));
    channel.setReceiveTimeout(5000);
    EXPECT_EQ(message_of([&] { channel.Send_Command("FLOOD"); }), "KELDA-K Radar reply too long.");
}

TEST_F(CommandChannel, SilentPeerTimesOutNearItsLimit) {
    radar.set_reply("SILENT", reply_script::silence());
    channel.setReceiveTimeout(300);
    EXPECT_EQ(channel.getReplyTimeout(), 300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(message_of([&] { channel.Send_Command("SILENT"); }), "KELDA-K Radar command timeout.");
    const double elapsed = seconds_since(start);
    // Leaves 10 ms of slack for timer rounding.
    EXPECT_GE(elapsed, 0.29);
    // Well short of the 10 s it would take with the channel's earlier time-out.
    EXPECT_LT(elapsed, arlink_test::no_hang_s);
}

TEST_F(CommandChannel, TimeOutCountsPerWaitSoASlowButSteadyReplyCompletes) {
    const std::string text = "one\r\ntwo\r\nthree\r\nOK\r\n";
    // Each pause is far inside the time-out; the 21 pauses together take longer than it.
    channel.setReceiveTimeout(1000);
    // 21 bytes at 60 ms each take about 1.26 s, so a limit on the whole reply would fail here
    // while one on each wait does not.
    radar.set_reply("SLOW", reply_script::trickle(text, 60));
    const auto [status, reply] = channel.Send_Command("SLOW");
    EXPECT_EQ(status, KELDA_OK);
    EXPECT_EQ(reply, text);
}

TEST_F(CommandChannel, PeerClosingMidReplyEndsInAnErrorAtOnce) {
    radar.set_reply("BYE", reply_script::close_mid_reply("half a rep"));
    // Long enough that a quick failure must come from noticing the closed connection.
    channel.setReceiveTimeout(60000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(message_of([&] { channel.Send_Command("BYE"); }),
              "KELDA-K Radar closed the connection during a reply.");
    EXPECT_LT(seconds_since(start), arlink_test::no_hang_s);
    // The next command on the dead connection fails too, instead of waiting.
    EXPECT_THROW(channel.Send_Command("OK?"), std::runtime_error);
}

TEST_F(CommandChannel, CommandWithLineBreakIsRefusedBeforeAnythingIsSent) {
    // Covers a line break in the middle, at the end and at the start, including a lone LF and a
    // lone CR.
    for (const std::string bad : {"SET A\r\nSET B", "SET A\n", "\rSET"}) {
        EXPECT_EQ(message_of([&] { channel.Send_Command(bad); }),
                  "KELDA-K Radar command must not contain CR or LF.");
    }
    EXPECT_EQ(channel.Send_Command("PING").first, KELDA_OK);
    // The raw bytes show that nothing of the refused commands went out, and that the channel adds
    // the CR LF itself.
    EXPECT_EQ(radar.received_bytes(), "PING\r\n");
}

TEST_F(CommandChannel, BytesWaitingBeforeTheCommandAreNotPartOfItsReply) {
    // The stray text ends in a valid code line. If it were taken for part of the reply, the
    // command would finish at once with KELDA_NA.
    radar.send_unsolicited("late text\r\nNA\r\n");
    // The bytes must have left the fake radar before the command goes out, or they would not be
    // waiting ahead of it.
    ASSERT_TRUE(arlink_test::eventually([&] { return radar.unsolicited_sent() == 1; }));
    radar.set_reply("Q", reply_script::whole("answer\r\nOK\r\n"));
    const auto [status, reply] = channel.Send_Command("Q");
    EXPECT_EQ(status, KELDA_OK);
    EXPECT_EQ(reply, "answer\r\nOK\r\n");
}

TEST_F(CommandChannel, ReceiveAsyncNeverWaits) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(channel.Receive_Async(), "");
    // Not the 10 s reply time-out.
    EXPECT_LT(seconds_since(start), arlink_test::no_hang_s);
    radar.send_unsolicited("hello");
    std::string got;
    EXPECT_TRUE(arlink_test::eventually([&] {
        // The text may arrive in several pieces, so they are added up until the whole word is
        // there.
        got += channel.Receive_Async();
        return got == "hello";
    })) << got;
}

TEST_F(CommandChannel, BlobGoesOutUnchangedWithoutReply) {
    // Seven bytes without a terminating null. The blob brings its own CR LF, which lets the fake
    // radar see a finished line.
    const char blob[] = {'S', 'E', 'T', ' ', 'X', '\r', '\n'};
    channel.Send_Blob(blob, sizeof blob);
    ASSERT_TRUE(radar.wait_received(1, arlink_test::wait_limit));
    EXPECT_EQ(radar.received().front(), "SET X");
    // A negative length must be refused with an exception.
    EXPECT_THROW(channel.Send_Blob(blob, -1), std::runtime_error);
}

TEST_F(CommandChannel, ShutdownFromAnotherThreadEndsAReplyWait) {
    radar.set_reply("WAIT", reply_script::silence());
    channel.setReceiveTimeout(60000);
    auto command =
        std::async(std::launch::async, [&] { return message_of([&] { channel.Send_Command("WAIT"); }); });
    // Shuts down only once the command has reached the radar, so it is the wait for the reply that
    // gets interrupted.
    ASSERT_TRUE(radar.wait_received(1, arlink_test::wait_limit));
    const auto start = std::chrono::steady_clock::now();
    channel.Shutdown();
    // If this fails, the test still ends late: the future returned by std::async waits in its
    // destructor until the command is over.
    ASSERT_EQ(command.wait_for(std::chrono::duration<double>(arlink_test::no_hang_s)),
              std::future_status::ready);
    // message_of gives this text when nothing was thrown. Any exception will do, as the wording is
    // not part of the check.
    EXPECT_NE(command.get(), "(no exception)");
    EXPECT_LT(seconds_since(start), arlink_test::no_hang_s);
}

TEST_F(CommandChannel, ReconnectUsesTheLastPeerAndKeepsTheReplyTimeOut) {
    // Differs from the 10 s set in SetUp, so the later check shows that this very value survived
    // the reconnect.
    channel.setReceiveTimeout(7000);
    channel.Disconnect();
    EXPECT_FALSE(channel.isConnected());
    channel.Reconnect();
    ASSERT_TRUE(channel.isConnected());
    EXPECT_EQ(channel.getReplyTimeout(), 7000);
    EXPECT_EQ(channel.Send_Command("PING").first, KELDA_OK);
    EXPECT_EQ(radar.connections(), 2u);
}

TEST(CommandChannelUnconnected, SendFailsWithTheSocketMessage) {
    kelda_interface channel;
    const std::string message = message_of([&] { channel.Send_Command("PING"); });
    // Tests only that the message starts with this text, leaving what follows it open.
    EXPECT_EQ(message.rfind("Send failed (send())", 0), 0u) << message;
}
