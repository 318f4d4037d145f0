#pragma once

#include "arlink/KELDAK_Data.h"
#include "common/WaitLimits.h"

#include "fake_packets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace arlink_test {

// A folder of its own for one test, removed afterwards.
class temp_folder {
public:
    temp_folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "arlink-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~temp_folder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Changes the working folder for the life of the guard.
class cwd_guard {
public:
    explicit cwd_guard(const std::filesystem::path& folder) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~cwd_guard() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

inline constexpr std::chrono::milliseconds wait_limit{test_limits::WAIT_MS};
// The shared no-hang limit, in seconds.
inline constexpr double no_hang_s = test_limits::NO_HANG_MS / 1000.0;

// Polls until the condition holds or the time is up; returns the condition's last value.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = wait_limit) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A plain listening socket on 127.0.0.1 with a free port.
class raw_listener {
public:
    explicit raw_listener(int backlog = 8) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::listen(m_fd, backlog) != 0) {
            throw std::runtime_error("listen failed");
        }
        socklen_t length = sizeof local;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
    }
    ~raw_listener() { ::close(m_fd); }
    raw_listener(const raw_listener&) = delete;
    raw_listener& operator=(const raw_listener&) = delete;

    std::uint16_t port() const { return m_port; }
    int fd() const { return m_fd; }
    int accept_one() const { return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// Starts a connect to a port on 127.0.0.1 without waiting for it; the caller closes the socket.
// Enough of them fill a listener's accept queue, so that later connects to it hang.
inline int start_connect(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return fd;
}

// A port on 127.0.0.1 that nothing listens on.
inline std::uint16_t closed_port() {
    raw_listener listener;
    return listener.port();
}

} // namespace arlink_test

namespace arlink_test {

inline std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files directly inside a folder (none when it does not exist).
inline std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file()) {
            found.push_back(it->path());
        }
    }
    return found;
}

// The message of what the action throws, or "(no exception)". Only Error is caught, so a throw of
// another type still fails the test.
template <typename Error = std::runtime_error> std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no exception)";
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline arlink_fake::bytes concat(const std::vector<arlink_fake::bytes>& packets) {
    arlink_fake::bytes stream;
    for (const auto& packet : packets) {
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    return stream;
}

// The packet with its last `cut` bytes (1 to a header less one) replaced by the first bytes of a
// packet start of its tag: the tag, then a believable length. A track packet whose last class
// probability lies between 0.78 % and 3.1 % ends in the tag's first byte.
inline arlink_fake::bytes ending_like_a_start(arlink_fake::bytes packet, const std::string& tag,
                                              std::size_t cut) {
    arlink_fake::bytes start(tag.begin(), tag.end());
    start.resize(tag.size() + 4);
    arlink_fake::put_u32(start, tag.size(), static_cast<std::uint32_t>(packet.size()));
    std::copy_n(start.begin(), cut, packet.end() - static_cast<std::ptrdiff_t>(cut));
    return packet;
}

inline arlink::KELDAK_Data data_of(const arlink_fake::bytes& bytes) {
    arlink::KELDAK_Data data;
    data.push(bytes);
    return data;
}

inline bool all_zero(const void* from, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(from);
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// A fill that no copy produces, so bytes a call must leave alone can be told from bytes it wrote.
inline constexpr std::uint8_t stale = 0xA5;

template <typename Record> std::unique_ptr<Record> stale_record() {
    auto record = std::make_unique<Record>();
    std::memset(record.get(), stale, sizeof(Record));
    return record;
}

template <typename Record> bool untouched(const Record& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    return std::all_of(bytes, bytes + sizeof record, [](std::uint8_t b) { return b == stale; });
}

} // namespace arlink_test
