/*
 * Checks the socket layer on real loopback connections: wait-time arithmetic, name and service
 * lookup, error texts, and the life of a tcp_interface from connect through transfer to shutdown.
 * A raw_listener stands in for the device: a test connects first, then takes the other end with
 * accept_one and reads from it or closes it directly. Where one side has to block, a second thread
 * runs the blocked call or drains the data, and elapsed time is compared with a shared limit.
 */
#include "arlink/socket_functions.h"
#include "arlink/socket_platform.h"
#include "arlink/tcp_interface.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <future>
#include <pthread.h>
#include <thread>

using namespace arlink;
using arlink_test::raw_listener;
using namespace std::chrono_literals;
using arlink_test::message_of;
using arlink_test::seconds_since;

TEST(SocketPlatform, WaitTimesAreNormalisedToMicrosecondsBelowOneMillion) {
    struct Case {
        long seconds, microseconds, wantSeconds, wantMicroseconds;
    };
    // Whole seconds are carried out of the microseconds: 3 s and 2000001 us become 5 s and 1 us.
    // Negative input becomes a wait of zero. System calls that take a timeval can refuse a
    // microsecond part of a million or more.
    const Case cases[] = {
        {0, 5000000, 5, 0}, {1, 500000, 1, 500000}, {0, 1500000, 1, 500000}, {2, 999999, 2, 999999},
        {0, 0, 0, 0},       {-1, -5, 0, 0},         {3, 2000001, 5, 1},
    };
    for (const Case& c : cases) {
        const platform::wait_time wait = platform::normalise_wait(c.seconds, c.microseconds);
        EXPECT_EQ(wait.seconds, c.wantSeconds) << c.seconds << " s " << c.microseconds << " us";
        EXPECT_EQ(wait.microseconds, c.wantMicroseconds) << c.seconds << " s " << c.microseconds << " us";
    }
}

TEST(SocketFunctions, UnresolvableHostThrowsWithoutErrorSuffix) {
    sockaddr_in address{};
    // gethostbyname reports through h_errno, not errno, so this message carries no error number,
    // unlike those of checkReturnCode.
    EXPECT_EQ(message_of([&] { fillAddr("no such host", 1, address); }),
              "Failed to resolve name (gethostbyname())");
}

TEST(SocketFunctions, ServiceNamesAndNumbers) {
    EXPECT_EQ(resolveService("29978"), 29978);
    EXPECT_EQ(resolveService("not-a-service-or-number"), 0);
    // A number above 65535 gives 0, like an unknown name; cut to 16 bits, 70000 would pass as port
    // 4464.
    EXPECT_EQ(resolveService("70000"), 0);
}

TEST(SocketFunctions, FailedCallCarriesErrorNumberAndText) {
    errno = ECONNREFUSED;
    const std::string message = message_of([] { checkReturnCode(-1, "Connect failed (connect())"); });
    EXPECT_EQ(message, "Connect failed (connect()) Error : " + std::to_string(ECONNREFUSED) + " " +
                           std::strerror(ECONNREFUSED));
    EXPECT_EQ(message_of([] { checkReturnCode(0, "unused"); }), "(no exception)");
}

TEST(TcpInterface, ConnectRecordsPeerAddressAndPort) {
    raw_listener listener;
    tcp_interface channel;
    channel.Connect("localhost", listener.port(), 1000);
    // The kernel completes the handshake from the listener's backlog, so the connect succeeds
    // although accept_one is not called.
    EXPECT_TRUE(channel.isConnected());
    EXPECT_EQ(channel.get_IP(), "127.0.0.1");
    EXPECT_EQ(channel.get_port(), listener.port());
    channel.set_IP("10.1.2.3");
    EXPECT_EQ(channel.get_IP(), "10.1.2.3");
}

TEST(TcpInterface, ReconnectNeedsAnEarlierConnectAndReachesTheRecordedPeer) {
    tcp_interface channel;
    EXPECT_EQ(message_of([&] { channel.Reconnect(); }),
              "Reconnect: Cannot reconnect to socket \t\t\t\tthat has not been connected yet!");

    raw_listener listener;
    channel.Connect("127.0.0.1", listener.port());
    const int first = listener.accept_one();
    channel.Disconnect();
    EXPECT_FALSE(channel.isConnected());
    channel.Disconnect(); // nothing to do the second time
    channel.Reconnect(500);
    EXPECT_TRUE(channel.isConnected());
    const int second = listener.accept_one();
    // A second connection at the same listener shows that Reconnect used the recorded address and
    // port, which Disconnect does not erase.
    EXPECT_GE(second, 0);
    ::close(first);
    ::close(second);
}

TEST(TcpInterface, ClosedPeerReadsAsZeroAndEmptyReadReturnsAtOnce) {
    raw_listener listener;
    tcp_interface channel;
    channel.Connect("127.0.0.1", listener.port());
    const int peer = listener.accept_one();
    char buffer[16];
    EXPECT_EQ(channel.ReceiveExactly(buffer, 0), 0);
    ::close(peer);
    EXPECT_EQ(channel.Receive(buffer, sizeof buffer), 0);
}

TEST(TcpInterface, RefusedConnectionsFailWithTheirMessages) {
    const std::uint16_t port = arlink_test::closed_port();
    tcp_interface channel;
    const std::string untimed = message_of([&] { channel.Connect("127.0.0.1", port); });
    EXPECT_EQ(untimed.rfind("Connect failed (connect()) Error : " + std::to_string(ECONNREFUSED), 0), 0u)
        << untimed;
    const auto start = std::chrono::steady_clock::now();
    // The timed form reports a refusal with the same text as an expired time-out, so callers
    // cannot tell them apart by message.
    EXPECT_EQ(message_of([&] { channel.Connect("127.0.0.1", port, 60000); }),
              "Connect timed out (connect())");
    EXPECT_LT(seconds_since(start), arlink_test::no_hang_s) << "a refusal on loopback is known at once";
    EXPECT_FALSE(channel.isConnected());
}

TEST(TcpInterface, TimedConnectToListenerThatNeverAcceptsEndsByItsBound) {
    // A listener whose accept queue is full drops further connection requests, so a connect
    // to it stays pending until the caller's bound.
    raw_listener listener(0);
    std::vector<int> fillers;
    bool pending = false;
    for (int i = 0; i < 16 && !pending; ++i) {
        const int fd = arlink_test::start_connect(listener.port());
        fillers.push_back(fd);
        // Zero means the descriptor did not become writable within 100 ms, so this connect is
        // still pending and the queue is full.
        pending = platform::wait_writable(fd, 0, 100000) == 0;
    }
    ASSERT_TRUE(pending) << "could not fill the accept queue";

    tcp_interface channel;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(message_of([&] { channel.Connect("127.0.0.1", listener.port(), 300); }),
              "Connect timed out (connect())");
    const double elapsed = seconds_since(start);
    EXPECT_GE(elapsed, 0.29);
    // Unbounded, the connect would wait for the system's retries, minutes long.
    EXPECT_LT(elapsed, arlink_test::no_hang_s);
    for (int fd : fillers) {
        ::close(fd);
    }
}

TEST(TcpInterface, ShutdownFromAnotherThreadWakesABlockedReceiveAndWait) {
    raw_listener listener;
    tcp_interface channel;
    channel.Connect("127.0.0.1", listener.port());
    const int peer = listener.accept_one();

    auto waiter = std::async(std::launch::async, [&] { return channel.DataAvailable(30, 0); });
    // Gives the other thread time to block. If it is slower, the wait meets a socket that is
    // already shut down, which also counts as readable.
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    // Closing the descriptor instead would not do: on Linux that does not wake a thread blocked on
    // it, and the number could be reused meanwhile.
    channel.Shutdown();
    const auto bound = std::chrono::duration<double>(arlink_test::no_hang_s);
    // The bounded wait comes before get, which would otherwise block for as long as the call does.
    ASSERT_EQ(waiter.wait_for(bound), std::future_status::ready);
    waiter.get();

    tcp_interface second;
    second.Connect("127.0.0.1", listener.port());
    const int peer2 = listener.accept_one();
    auto reader = std::async(std::launch::async, [&] {
        char buffer[8];
        return second.Receive(buffer, sizeof buffer);
    });
    std::this_thread::sleep_for(50ms);
    second.Shutdown();
    ASSERT_EQ(reader.wait_for(bound), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
    // Short of the 30 s readiness wait, let alone a receive without time-out.
    EXPECT_LT(seconds_since(start), arlink_test::no_hang_s);
    ::close(peer);
    ::close(peer2);
}

TEST(TcpInterface, FailedReadinessWaitYieldsFalse) {
    raw_listener listener;
    tcp_interface channel;
    channel.Connect("127.0.0.1", listener.port());
    channel.Disconnect(); // the descriptor is closed now
    // A failed wait looks the same as no data: false, without an exception.
    EXPECT_FALSE(channel.DataAvailable(0, 1000));
}

TEST(TcpInterface, TimeOutOptionsRoundTrip) {
    tcp_interface channel;
    channel.setReceiveTimeout(1500);
    channel.setSendTimeout(250);
    // The kernel keeps time-outs in its own ticks, so they come back rounded to a few ms.
    EXPECT_NEAR(channel.getReceiveTimeout(), 1500.0, 10.0);
    EXPECT_NEAR(channel.getSendTimeout(), 250.0, 10.0);
    channel.setReceiveBufferSize(524288);
    // Linux doubles the requested size for its own overhead, so a larger value is accepted.
    EXPECT_GE(channel.getReceiveBufferSize(), 524288);
}

TEST(TcpInterface, SendDeliversEveryByteWhenTheSystemTakesItInParts) {
    raw_listener listener;
    tcp_interface channel;
    channel.Connect("127.0.0.1", listener.port());
    const int peer = listener.accept_one();
    // Small compared with the 4 MiB sent, so Send has to block again and again.
    channel.setSendBufferSize(16384);
    // A signal that interrupts a blocked send makes it return with part of the data sent;
    // the rest must still go out, in order.
    struct sigaction action {};
    // An empty handler is needed: the default action of SIGUSR1 ends the process, and an ignored
    // signal interrupts nothing. sa_flags stays zero, so without SA_RESTART the kernel does not
    // resume interrupted calls by itself.
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    std::vector<char> data(4 * 1024 * 1024);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Steps by 31 modulo 256 (7, 38, 69 and so on), so neighbouring bytes differ and lost or
        // swapped parts can show up in the comparison.
        data[i] = static_cast<char>(i * 31 + 7);
    }
    auto reader = std::async(std::launch::async, [&] {
        std::vector<char> got;
        char buffer[16384];
        ssize_t n;
        while ((n = ::recv(peer, buffer, sizeof buffer, 0)) > 0) {
            got.insert(got.end(), buffer, buffer + n);
            std::this_thread::sleep_for(100us);
        }
        return got;
    });
    std::atomic<bool> sending{true};
    // Taken here because the signal must reach the thread that calls Send, not the interrupter
    // itself.
    const pthread_t sender = ::pthread_self();
    std::thread interrupter([&] {
        while (sending.load()) {
            ::pthread_kill(sender, SIGUSR1);
            std::this_thread::sleep_for(1ms);
        }
    });
    channel.Send(data.data(), static_cast<std::int32_t>(data.size()));
    // The signals must have ended before the previous action is restored below, or a late one
    // could end the process.
    sending.store(false);
    interrupter.join();
    // Ends the stream; without it the reader would stay in recv and get would not return.
    channel.Disconnect();
    EXPECT_TRUE(reader.get() == data);
    ::sigaction(SIGUSR1, &previous, nullptr);
    ::close(peer);
}

TEST(TcpInterface, SendThatFailsHalfWayLeavesNoUsableHalfMessage) {
    raw_listener listener;
    tcp_interface channel;
    channel.Connect("127.0.0.1", listener.port());
    const int peer = listener.accept_one();
    // The peer does not read until Send has failed, so the buffers fill up and the 64 MiB cannot
    // go out before this limit.
    channel.setSendTimeout(100);
    std::vector<char> data(64 * 1024 * 1024, 'x');
    const std::string message =
        message_of([&] { channel.Send(data.data(), static_cast<std::int32_t>(data.size())); });
    EXPECT_EQ(message.rfind("Send failed (send())", 0), 0u) << message;
    // The peer gets the part that went out and then the end of the connection, not a stall.
    char buffer[65536];
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::recv(peer, buffer, sizeof buffer, 0)) > 0) {
        total += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(n, 0);
    EXPECT_LT(total, data.size());
    // The channel must refuse further data: a new message would reach the peer as the rest of the
    // broken one.
    EXPECT_THROW(channel.Send("PING\r\n", 6), std::runtime_error);
    ::close(peer);
}
