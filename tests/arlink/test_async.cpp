/*
 * Drives an asynchronous radar client against a fake command port on loopback and checks which
 * requests it accepts, what its callbacks report and how it shuts down. The client's command
 * thread runs the callbacks; they append outcomes to a mutex-guarded recorder, and the test thread
 * waits until a given total has arrived. The connect is normally the first request, so its outcome
 * has index 0 and the first command's has index 1. A request returns its generation number, or 0
 * when it is refused, and a refused request never reaches a callback. Tests that lengthen the
 * reply time-out for commands do so once the connect callback has run, since connecting sets it
 * back to 500 ms.
 */
#include "arlink/arlink_async.h"

#include "fake_command_port.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace arlink;
namespace fake = arlink_fake;
using arlink_test::eventually;
using namespace std::chrono_literals;
using arlink_test::seconds_since;

namespace {

// What one callback reported, in the order the callbacks ran.
struct outcome {
    // Tells the two kinds of callback apart. A connect entry has no reply or status of its own, so
    // it carries an empty string and KELDA_OTHER.
    bool connect = false;
    bool success = false;
    std::string reply;
    kelda_command_status_t status = KELDA_OTHER;
    // The number handed to the callback, to be compared with what the request call returned.
    std::uint64_t generation = 0;
};

// Collects outcomes from the command thread for the test thread. The callbacks it hands out hold a
// plain pointer to it, so it must outlive every client that may still call them.
class recorder {
public:
    // The outcome is stored first and the lock released before the follow-up runs, so the
    // follow-up may send requests or use the recorder itself. It also means wait() can return
    // while the follow-up is still running; a test has to wait separately for what the follow-up
    // does.
    arlink_async::connect_callback onConnect(std::function<void()> then = {}) {
        return [this, then](bool success, std::uint64_t generation) {
            add({true, success, "", KELDA_OTHER, generation});
            if (then) {
                then();
            }
        };
    }
    arlink_async::command_callback onCommand(std::function<void()> then = {}) {
        return [this, then](bool success, const std::string& reply, kelda_command_status_t status,
                            std::uint64_t generation) {
            add({false, success, reply, status, generation});
            if (then) {
                then();
            }
        };
    }
    // The count is the total since the recorder was made, not the number of new outcomes: after a
    // connect and one command it is 2. Returns false if the time runs out first.
    bool wait(std::size_t count, std::chrono::milliseconds timeout = arlink_test::wait_limit) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_outcomes.size() >= count; });
    }
    // Hands out a copy taken under the lock, so the caller can read it while further callbacks are
    // adding entries.
    std::vector<outcome> all() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_outcomes;
    }
    // Throws std::out_of_range when too few outcomes have arrived, so wait for index + 1 outcomes
    // first.
    outcome at(std::size_t index) { return all().at(index); }
    std::size_t size() { return all().size(); }

private:
    // Stores and notifies under the mutex that wait() holds while it checks the size, so no
    // wake-up is lost between the check and the sleep.
    void add(outcome what) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_outcomes.push_back(std::move(what));
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<outcome> m_outcomes;
};

// Gives each test its own folder, fake radar, recorder and client. The order of the members
// matters, as they are built from top to bottom and destroyed from bottom to top.
class AsyncClient : public ::testing::Test {
protected:
    AsyncClient() : cwd(temp.path()) { radar.set_serial(1234); }

    // Returns the generation of the accepted connect, or 0 if it was refused. With the default
    // empty serial the client connects to the fake radar's port; a serial number selects the form
    // that leaves the command port alone.
    std::uint64_t connect(arlink_async::connect_callback callback, const std::string& serial = "") {
        return client.connect_async("127.0.0.1", radar.port(), temp.path().string(), std::move(callback),
                                    serial, 1000);
    }
    // Leaves one outcome recorded, so the test's first command is awaited with wait(2) and read
    // with at(1). It returns void because the ASSERT macros need that.
    void connectAndWait() {
        ASSERT_NE(connect(calls.onConnect()), 0u);
        ASSERT_TRUE(calls.wait(1));
        ASSERT_TRUE(calls.at(0).success);
    }
    // The command thread gives each reply 500 ms; where the radar answers, the test gives it far longer,
    // so that a loaded machine cannot turn a prompt answer into a failed command. From the connect
    // callback on, which sets the 500 ms.
    void waitLongForReplies() { client.getInterface().getCommandInterface().setReceiveTimeout(10000); }

    arlink_test::temp_folder temp;
    // Built from temp.path(), so it must stay below temp.
    arlink_test::cwd_guard cwd;
    fake::fake_command_port radar;
    recorder calls;
    arlink_async client; // last: its thread ends before the fake radar and the recorder go
};

} // namespace

// Walks through all four states and tries the requests that do not belong in each. The held-back
// replies keep CONNECTING and BUSY in place long enough to test.
TEST_F(AsyncClient, RequestsAreAcceptedOnlyInTheirStateAndRefusalsChangeNothing) {
    EXPECT_EQ(client.send_command_async("PING", calls.onCommand()), 0u);
    EXPECT_EQ(client.get_state(), arlink_async::DISCONNECTED);

    // Each reply is held back, a byte at a time, until the requests made meanwhile have been tried.
    radar.set_reply("GETSERIAL", fake::reply_script::trickle("Serial Number: \"1234\"\r\nOK\r\n", 250));
    // The serial reply has 27 bytes, so at 250 ms each it would take about 6.75 s; hurry() ends
    // the wait as soon as the refusals have been checked.
    ASSERT_NE(connect(calls.onConnect()), 0u);
    EXPECT_EQ(client.get_state(), arlink_async::CONNECTING);
    EXPECT_EQ(connect(calls.onConnect()), 0u);
    EXPECT_EQ(client.send_command_async("PING", calls.onCommand()), 0u);
    radar.hurry();
    ASSERT_TRUE(calls.wait(1));
    // Polled, because wait(1) returns once the outcome is stored, which can be before the callback
    // has returned.
    ASSERT_TRUE(eventually([&] { return client.get_state() == arlink_async::CONNECTED; }));
    EXPECT_EQ(connect(calls.onConnect()), 0u);

    waitLongForReplies();
    // 206 bytes at 20 ms each keep the client BUSY for about 4 s unless hurried.
    radar.set_reply("SLOW", fake::reply_script::trickle(std::string(200, '.') + "\r\nOK\r\n", 20));
    ASSERT_NE(client.send_command_async("SLOW", calls.onCommand()), 0u);
    EXPECT_EQ(client.get_state(), arlink_async::BUSY);
    EXPECT_EQ(client.send_command_async("PING", calls.onCommand()), 0u) << "no queue";
    EXPECT_EQ(connect(calls.onConnect()), 0u);
    radar.hurry();
    ASSERT_TRUE(calls.wait(2));
    EXPECT_TRUE(calls.at(1).success);
    // Neither refused PING reached the radar.
    EXPECT_EQ(radar.received(), (std::vector<std::string>{"GETSERIAL", "SLOW"}));
    // Gives a stray callback from a refused request time to show up before the count is checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls.size(), 2u) << "a refused request never calls back";
}

TEST_F(AsyncClient, CommandWithALineBreakIsRefusedUpFrontAndTheSessionGoesOn) {
    connectAndWait();
    waitLongForReplies();
    // Sent as it stands, this text would reach the radar as two command lines. It has to be
    // refused before it is sent, with the state left at CONNECTED.
    EXPECT_EQ(client.send_command_async("PING\r\nREBOOT", calls.onCommand()), 0u);
    EXPECT_EQ(client.send_command_async("PING\n", calls.onCommand()), 0u);
    EXPECT_EQ(client.get_state(), arlink_async::CONNECTED);
    ASSERT_NE(client.send_command_async("PING", calls.onCommand()), 0u);
    ASSERT_TRUE(calls.wait(2));
    EXPECT_TRUE(calls.at(1).success);
    EXPECT_EQ(calls.size(), 2u) << "a refused command never calls back";
    EXPECT_EQ(radar.received(), (std::vector<std::string>{"GETSERIAL", "PING"}));
}

// A callback runs on the command thread, which cannot wait for its own end: ending the client from
// there is refused, and destroying it lets the thread end by itself; neither ends the process.
TEST_F(AsyncClient, CallbacksCannotEndTheirOwnThreadButMayDestroyTheClient) {
    // Needs no lock: the callback writes it before setting the atomic flag, and the test reads it
    // only after seeing the flag set.
    std::string refusal;
    std::atomic<bool> tried{false};
    const auto tryDisconnect = [&] {
        refusal = arlink_test::message_of<std::runtime_error>([&] { client.disconnect(); });
        tried = true;
    };
    ASSERT_NE(connect(calls.onConnect(tryDisconnect)), 0u);
    ASSERT_TRUE(eventually([&] { return tried.load(); }));
    EXPECT_EQ(refusal, "disconnect: Not allowed from a callback");
    // The refused disconnect must leave the session untouched, which the PING that follows
    // confirms.
    EXPECT_EQ(client.get_state(), arlink_async::CONNECTED);
    EXPECT_NE(client.send_command_async("PING", calls.onCommand()), 0u) << "the session goes on";
    ASSERT_TRUE(calls.wait(2));

    for (const bool fromCommand : {false, true}) {
        SCOPED_TRACE(fromCommand ? "from a command callback" : "from the connect callback");
        fake::fake_command_port other;
        other.set_serial(77);
        // Held by pointer so that a callback can destroy the client while the client's own thread
        // is running that callback.
        auto owned = std::make_unique<arlink_async>();
        std::atomic<bool> destroyed{false};
        // The flag is set only after the destructor has returned. A destructor that waited for its
        // own thread would never get there, and the wait below would fail.
        const auto destroy = [&] {
            owned.reset();
            destroyed = true;
        };
        recorder mine;
        // Runs in the connect callback. It either destroys the client there or sends a PING whose
        // callback does so, which covers both kinds of callback.
        const auto afterConnect = [&] {
            if (fromCommand) {
                owned->send_command_async("PING", mine.onCommand(destroy));
            } else {
                destroy();
            }
        };
        ASSERT_NE(owned->connect_async("127.0.0.1", other.port(), temp.path().string(),
                                       mine.onConnect(afterConnect), "", 1000),
                  0u);
        ASSERT_TRUE(eventually([&] { return destroyed.load(); }));
        // Destroying the client must also end its connection, even though nobody waited for the
        // thread.
        EXPECT_TRUE(other.wait_closed_by_client(arlink_test::wait_limit));
    }
}

TEST_F(AsyncClient, EmptyCallbacksAreRefused) {
    // Tried while disconnected, and the command below while connected, so the empty callback is
    // the only ground for refusal. The connect that follows succeeds, so the first refusal changed
    // nothing.
    EXPECT_EQ(connect(arlink_async::connect_callback()), 0u);
    connectAndWait();
    EXPECT_EQ(client.send_command_async("PING", arlink_async::command_callback()), 0u);
}

TEST_F(AsyncClient, CommandsSentFromCallbacksAreServedNext) {
    radar.set_reply("FIRST", fake::reply_script::whole("one\r\nOK\r\n"));
    radar.set_reply("SECOND", fake::reply_script::whole("two\r\nOK\r\n"));
    // Plain integers are enough here: both are written on the command thread before the third
    // outcome is stored, and the test reads them only after wait(3).
    std::uint64_t second = 0;
    std::uint64_t first = 0;
    const auto afterFirst = [&] { second = client.send_command_async("SECOND", calls.onCommand()); };
    const auto afterConnect = [&] {
        // Set inside the callback, so the longer time-out already holds when FIRST is sent.
        waitLongForReplies();
        first = client.send_command_async("FIRST", calls.onCommand(afterFirst));
    };
    ASSERT_NE(connect(calls.onConnect(afterConnect)), 0u);
    // One connect and two commands. If either nested command were refused, the third outcome would
    // never come and this wait would fail.
    ASSERT_TRUE(calls.wait(3));
    EXPECT_NE(first, 0u) << "accepted from the connect callback";
    EXPECT_NE(second, 0u) << "accepted from a command callback";
    const auto all = calls.all();
    EXPECT_EQ(all[1].reply, "one\r\nOK\r\n");
    EXPECT_EQ(all[1].generation, first);
    EXPECT_EQ(all[2].reply, "two\r\nOK\r\n");
    EXPECT_EQ(all[2].generation, second);
    EXPECT_TRUE(eventually([&] { return client.get_state() == arlink_async::CONNECTED; }));
}

TEST_F(AsyncClient, EveryRequestCarriesItsOwnGeneration) {
    const std::uint64_t connectGeneration = connect(calls.onConnect());
    ASSERT_TRUE(calls.wait(1));
    EXPECT_EQ(calls.at(0).generation, connectGeneration);
    waitLongForReplies();
    std::uint64_t previous = connectGeneration;
    for (int i = 0; i < 3; ++i) {
        const std::uint64_t generation = client.send_command_async("PING", calls.onCommand());
        // In the first round i is 0, so this waits for two outcomes and reads the one at index 1,
        // just after the connect.
        ASSERT_TRUE(calls.wait(2 + i));
        // Generations must grow strictly. A refused command would return 0 and fail here as well.
        EXPECT_GT(generation, previous);
        EXPECT_EQ(calls.at(1 + i).generation, generation);
        previous = generation;
    }
}

TEST_F(AsyncClient, StatusCodesAndFailures) {
    connectAndWait();
    // The command thread waits 500 ms for a reply, not the 5 s an interface waits by default.
    EXPECT_EQ(client.getInterface().getCommandInterface().getReplyTimeout(), 500);
    waitLongForReplies();
    // ZZ has the form of a status code but is not a known one. The command still counts as
    // successful, because success says that a whole reply arrived, not that the radar liked the
    // command.
    radar.set_reply("ODD", fake::reply_script::whole("text\r\nZZ\r\n"));
    ASSERT_NE(client.send_command_async("ODD", calls.onCommand()), 0u);
    ASSERT_TRUE(calls.wait(2));
    EXPECT_TRUE(calls.at(1).success);
    EXPECT_EQ(calls.at(1).reply, "text\r\nZZ\r\n");
    EXPECT_EQ(calls.at(1).status, KELDA_OTHER);

    radar.set_reply("CE", fake::reply_script::whole("CE\r\n"));
    ASSERT_NE(client.send_command_async("CE", calls.onCommand()), 0u);
    ASSERT_TRUE(calls.wait(3));
    // An error code from the radar is also a delivered reply, so success is true and only the
    // status shows the CE.
    EXPECT_TRUE(calls.at(2).success);
    EXPECT_EQ(calls.at(2).status, KELDA_CE);

    // A radar that stays silent fails the command once its 500 ms have run out.
    client.getInterface().getCommandInterface().setReceiveTimeout(500);
    radar.set_reply("MUTE", fake::reply_script::silence());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_NE(client.send_command_async("MUTE", calls.onCommand()), 0u);
    ASSERT_TRUE(calls.wait(4));
    // The lower bound leaves 50 ms of slack for timer rounding; the upper one only rules out a
    // hang.
    EXPECT_GE(seconds_since(start), 0.45);
    EXPECT_LT(seconds_since(start), arlink_test::no_hang_s);
    EXPECT_FALSE(calls.at(3).success);
    EXPECT_EQ(calls.at(3).reply, "");
    // The same status as for the unknown code above, so only the success flag tells a failed
    // command from an odd reply.
    EXPECT_EQ(calls.at(3).status, KELDA_OTHER);
    EXPECT_EQ(client.get_state(), arlink_async::DISCONNECTED);

    // The radar interface is still connected: a new connect reports failure until a disconnect.
    ASSERT_NE(connect(calls.onConnect()), 0u);
    ASSERT_TRUE(calls.wait(5));
    EXPECT_FALSE(calls.at(4).success);
    // Needed although the state is already DISCONNECTED: the failed command changed the client's
    // state but left the interface connected.
    client.disconnect();
    ASSERT_NE(connect(calls.onConnect()), 0u);
    ASSERT_TRUE(calls.wait(6));
    EXPECT_TRUE(calls.at(5).success);
}

TEST_F(AsyncClient, LateReplyIsNotTakenForTheNextCommand) {
    connectAndWait();
    // Held far beyond the command thread's 500 ms wait, and sent once the command has failed.
    radar.set_reply("LATE", fake::reply_script{{{"late\r\nOK\r\n", 60000}}, false});
    radar.set_reply("NEXT", fake::reply_script::whole("next\r\nOK\r\n"));
    const std::uint64_t late = client.send_command_async("LATE", calls.onCommand());
    // LATE fails after 500 ms, as this test keeps the short time-out.
    ASSERT_TRUE(calls.wait(2));
    EXPECT_FALSE(calls.at(1).success);
    EXPECT_EQ(calls.at(1).generation, late);
    radar.hurry();
    // Once the late reply is in the client's socket, ask again on the same connection.
    ASSERT_TRUE(eventually([&] { return radar.replies_sent() == 2; }));
    // Goes through the interface directly, since the failed command left the client DISCONNECTED
    // and it would refuse a request. The reply must be that of NEXT alone, without the late text
    // already waiting in the socket.
    const auto [status, reply] = client.getInterface().send_command("NEXT");
    EXPECT_EQ(status, KELDA_OK);
    EXPECT_EQ(reply, "next\r\nOK\r\n");
}

TEST_F(AsyncClient, DisconnectDuringACommandDeliversItsFailureFirst) {
    connectAndWait();
    radar.set_reply("HANG", fake::reply_script::silence());
    // With a 60 s reply wait, a quick end can only come from the disconnect and not from the
    // time-out.
    client.getInterface().getCommandInterface().setReceiveTimeout(60000);
    ASSERT_NE(client.send_command_async("HANG", calls.onCommand()), 0u);
    // GETSERIAL and HANG make two, so the command has reached the radar before the disconnect is
    // tried.
    ASSERT_TRUE(radar.wait_received(2, arlink_test::wait_limit));
    const auto start = std::chrono::steady_clock::now();
    client.disconnect();
    EXPECT_LT(seconds_since(start), arlink_test::no_hang_s);
    // Checked without waiting on purpose: the failure has to be recorded by the time disconnect()
    // returns.
    ASSERT_EQ(calls.size(), 2u) << "the callback ran before disconnect returned";
    EXPECT_FALSE(calls.at(1).success);
    EXPECT_EQ(calls.at(1).status, KELDA_OTHER);
    EXPECT_EQ(client.get_state(), arlink_async::DISCONNECTED);
    EXPECT_FALSE(client.getInterface().is_connected());
}

TEST_F(AsyncClient, DisconnectWithoutConnectionDoesNothing) {
    // No connect has been made, so there is no session to end; both calls must return without an
    // error or a callback.
    client.disconnect();
    client.close_command_thread();
    EXPECT_EQ(client.get_state(), arlink_async::DISCONNECTED);
    EXPECT_EQ(calls.size(), 0u);
}

TEST_F(AsyncClient, SerialFormConnectsTheDataSideOnly) {
    // A non-empty serial makes the connect succeed without touching the command port. A later
    // command is therefore accepted but fails through its callback, and the radar counts no
    // connections.
    ASSERT_NE(connect(calls.onConnect(), "KELDA-00002"), 0u);
    ASSERT_TRUE(calls.wait(1));
    EXPECT_TRUE(calls.at(0).success);
    ASSERT_NE(client.send_command_async("PING", calls.onCommand()), 0u);
    ASSERT_TRUE(calls.wait(2));
    EXPECT_FALSE(calls.at(1).success);
    EXPECT_EQ(calls.at(1).status, KELDA_OTHER);
    EXPECT_EQ(client.get_state(), arlink_async::DISCONNECTED);
    EXPECT_EQ(radar.connections(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "KELDA-00002"));
}

TEST_F(AsyncClient, SerialFormWorksAgainAfterADisconnect) {
    connectAndWait();
    client.disconnect();
    // Unlike in the test above, the command channel has been open before and is now closed; the
    // serial form must succeed all the same.
    ASSERT_NE(connect(calls.onConnect(), "KELDA-00002"), 0u);
    ASSERT_TRUE(calls.wait(2));
    EXPECT_TRUE(calls.at(1).success) << "the closed command channel takes its time-outs later";
}

TEST_F(AsyncClient, ConnectFromAFailureCallbackIsRefusedNotDeadlocked) {
    // Starts at 1 because 0 is the expected result; starting at 0, the check would pass even if
    // the retry never ran.
    std::atomic<std::uint64_t> again{1};
    const auto retry = [&] { again = connect(calls.onConnect()); };
    ASSERT_NE(client.connect_async("127.0.0.1", arlink_test::closed_port(), temp.path().string(),
                                   calls.onConnect(retry), "", 500),
              0u);
    ASSERT_TRUE(calls.wait(1));
    EXPECT_FALSE(calls.at(0).success);
    EXPECT_TRUE(eventually([&] { return again == 0; }));
}

TEST_F(AsyncClient, DisconnectCutsAConnectWaitingForTheSerialShort) {
    radar.set_reply("GETSERIAL", fake::reply_script::silence());
    // The serial number is waited for far longer than the disconnect may take to cut it short.
    client.getInterface().getCommandInterface().setReceiveTimeout(60000);
    ASSERT_NE(connect(calls.onConnect()), 0u);
    // Makes sure GETSERIAL is out and the client is waiting for its answer before the disconnect
    // comes.
    ASSERT_TRUE(radar.wait_received(1, arlink_test::wait_limit));
    const auto start = std::chrono::steady_clock::now();
    client.disconnect();
    EXPECT_LT(seconds_since(start), arlink_test::no_hang_s);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls.at(0).success);
    EXPECT_EQ(client.get_state(), arlink_async::DISCONNECTED);
}

TEST(AsyncConnect, DisconnectCutsAConnectThatGetsNoAnswerShort) {
    arlink_test::temp_folder temp;
    arlink_test::cwd_guard cwd(temp.path());
    // A listener with a full accept queue drops further handshakes: connects to it hang.
    arlink_test::raw_listener listener(0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        const int fd = arlink_test::start_connect(listener.port());
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(50ms);
    // The short delays let the disconnect arrive while the connect is only starting, the longer
    // ones when it has been waiting for a while.
    for (const int delay : {0, 1, 5, 30, 150}) {
        recorder calls;
        arlink_async client;
        // The connect, and a serial number wait should the handshake get through after all, are bound
        // far beyond what the disconnect may take.
        client.getInterface().getCommandInterface().setReceiveTimeout(60000);
        ASSERT_NE(client.connect_async("127.0.0.1", listener.port(), temp.path().string(), calls.onConnect(),
                                       "", 60000),
                  0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        const auto start = std::chrono::steady_clock::now();
        client.disconnect();
        EXPECT_LT(seconds_since(start), arlink_test::no_hang_s) << "after " << delay << " ms";
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_FALSE(calls.at(0).success);
    }
    // The fillers stay open until the last round, as closing one earlier could make room in the
    // queue.
    for (const int fd : fillers) {
        ::close(fd);
    }
}

TEST_F(AsyncClient, AFailureCallbackMayStillAskWhileTheClientIsClosed) {
    connectAndWait();
    radar.set_reply("MUTE", fake::reply_script::silence());
    std::atomic<std::uint64_t> retried{1};
    // The callback is still running when the caller closes the client.
    const auto retry = [&] {
        // wait(2) returns as soon as the failure is stored, so this pause makes the disconnect
        // below start before the callback sends its request.
        std::this_thread::sleep_for(100ms);
        retried = client.send_command_async("PING", calls.onCommand());
    };
    ASSERT_NE(client.send_command_async("MUTE", calls.onCommand(retry)), 0u);
    ASSERT_TRUE(calls.wait(2));
    const auto start = std::chrono::steady_clock::now();
    client.disconnect();
    EXPECT_LT(seconds_since(start), arlink_test::no_hang_s);
    // Read without polling: disconnect() must have waited for the callback, so the value is final.
    // It started at 1, so 0 proves that the request was made and refused.
    EXPECT_EQ(retried.load(), 0u) << "refused: the client is disconnected";
}
