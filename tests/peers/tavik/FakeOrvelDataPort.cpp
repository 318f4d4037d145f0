/*
 * Builds framed packets and writes them to one client at a time. start() binds the listener and
 * runs acceptLoop() on its own thread, which stores each new client; send(), sendPackets() and the
 * stream thread all write through writeAll(), which also logs the bytes that went out. m_mutex
 * guards the client descriptor, the log and the connection count. m_writeMutex is held across a
 * whole send, and is taken before m_mutex wherever both are needed. stop() ends the stream first,
 * then the accept thread, and only then closes the descriptors.
 */
#include "FakeOrvelDataPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakeorvel {

namespace {

// Lowest byte first: 656 is 0x290, so four bytes come out as 90 02 00 00. The caller must make
// sure that they fit in b.
void putLe(std::string& b, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

// Wall-clock time since the Unix epoch, for the stamps inside packets. The stream is paced by
// steady_clock instead, so clock changes don't disturb its rate.
int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Each tag must be 8 characters, because the packet builders copy exactly 8 bytes from it.
const std::vector<DataKindInfo>& dataKinds() {
    static const std::vector<DataKindInfo> kinds = {
        {16, "tracks", "<tracks>", 656, 184, 29982, 750},
        {2, "detections", "<detect>", 180264, 32, 29981, 500},
        {1, "beams", "<beams!>", 288, -1, 29986, 500},
        {4, "measurements", "<measur>", 4232, 16, 29984, 500},
        {8, "cookies", "<cookie>", 6887096, -1, 29985, 100},
        {32, "status", "<status>", 1224, 152, 29979, 10},
        {64, "kinematics", "<kinems>", 96, 24, 29988, 20},
    };
    return kinds;
}

// Takes a single bit. A combined mask such as 18 (16 and 2) matches no row and throws.
const DataKindInfo& dataKind(int bit) {
    for (const DataKindInfo& k : dataKinds()) {
        if (k.bit == bit) {
            return k;
        }
    }
    throw std::invalid_argument("not a data kind: " + std::to_string(bit));
}

std::string makePacket(int kind, uint64_t seq, int64_t timeNs, size_t length) {
    const DataKindInfo& info = dataKind(kind);
    // Length 0 means full size, and 1 to 11 are raised to the 12 bytes of the header.
    size_t size = length == 0 ? info.size : (length < 12 ? 12 : length);
    std::string b(size, '\0');
    for (size_t i = 12; i < size; ++i) {
        // For seq 1 the byte at 12 is (131 + 84) & 0xff = 215. 131 is odd, so the pattern repeats
        // only after 256 sequence numbers.
        b[i] = static_cast<char>((seq * 131 + i * 7) & 0xff);
    }
    memcpy(&b[0], info.tag, 8);
    putLe(b, 8, size, 4);
    // Skips a field that doesn't fit whole in a shortened packet. At length 30 a measurement gets
    // its time stamp (16 to 23), but heartbeat_id would end at 32 and is left as pattern.
    auto put = [&](size_t at, uint64_t v, int bytes) {
        if (at + static_cast<size_t>(bytes) <= size) {
            putLe(b, at, v, bytes);
        }
    };
    if (info.timeOffset >= 0) {
        put(static_cast<size_t>(info.timeOffset), static_cast<uint64_t>(timeNs), 8);
    }
    switch (kind) {
    case 16:
        put(16, 0, 4);        // format: agl
        put(20, 2, 4);        // state: confirmed
        put(176, seq + 1, 8); // track_id
        break;
    case 2:
        // Runs from 1 to 1024 and wraps: seq 1023 gives 1024, seq 1024 gives 1 again.
        put(12, 1 + seq % 1024, 4); // count of detection records
        break;
    case 4:
        put(24, seq + 1, 8); // heartbeat_id
        break;
    case 64:
        put(16, seq + 1, 8); // update_id
        break;
    case 32:
        // The text field covers bytes 88 to 151, right up to the time stamp at 152. Clearing it
        // first leaves the 11 letters followed by zeros instead of pattern bytes.
        if (size >= 152) {
            memset(&b[88], 0, 64);
            memcpy(&b[88], "Operational", 11);
        }
        break;
    default:
        break;
    }
    return b;
}

std::string makeHeader(int kind, uint32_t length) {
    std::string b(12, '\0');
    memcpy(&b[0], dataKind(kind).tag, 8);
    putLe(b, 8, length, 4);
    return b;
}

FakeDataPort::FakeDataPort(int kind, std::string host, uint16_t port)
    : m_kind(kind), m_host(std::move(host)), m_port(port) {
    // Called only for its exception, so a bad kind fails here and not at the first packet.
    dataKind(kind);
}

FakeDataPort::~FakeDataPort() {
    stop();
}

bool FakeDataPort::start(std::string* error) {
    if (m_host.rfind("127.", 0) != 0) {
        if (error) {
            *error = "the fake radar listens on loopback addresses only";
        }
        return false;
    }
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_port);
    if (m_listenFd < 0 || inet_pton(AF_INET, m_host.c_str(), &addr.sin_addr) != 1 ||
        bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listenFd, 4) != 0) {
        if (error) {
            *error = std::string("cannot listen: ") + strerror(errno);
        }
        if (m_listenFd >= 0) {
            close(m_listenFd);
        }
        m_listenFd = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    // With port 0 the system picks one; reading it back makes port() return the real number.
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
    // Must be set before the thread starts, since acceptLoop() returns at once when it is false.
    m_running = true;
    m_acceptThread = std::thread(&FakeDataPort::acceptLoop, this);
    return true;
}

void FakeDataPort::stop() {
    stopStream();
    // The exchange lets only one caller go on, so the destructor can follow an explicit stop().
    if (!m_running.exchange(false)) {
        return;
    }
    uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
    // Joined before the descriptors are closed, so acceptLoop() can't poll a number that has been
    // closed or reused.
    m_acceptThread.join();
    dropClient();
    close(m_listenFd);
    close(m_wakeFd);
    m_listenFd = m_wakeFd = -1;
}

void FakeDataPort::acceptLoop() {
    while (m_running) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        if (poll(fds, 2, 200) <= 0) {
            continue;
        }
        if (fds[0].revents) {
            break;
        }
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        int one = 1;
        // Keeps the system from holding back small writes to merge them, which would undo the cuts
        // made by send().
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A radar serves one client per data port: a newer connection replaces the older.
        std::lock_guard<std::mutex> writeLock(m_writeMutex);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_clientFd >= 0) {
            close(m_clientFd);
        }
        m_clientFd = fd;
        // Counts every connection accepted and isn't lowered on a drop, so a test can wait for 2
        // to see a reconnect.
        ++m_connections;
        m_changed.notify_all();
    }
}

int FakeDataPort::connections() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

bool FakeDataPort::waitForConnections(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_connections >= count; });
}

bool FakeDataPort::hasClient() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clientFd >= 0;
}

// The caller holds m_writeMutex, so the descriptor can't be closed or replaced during the loop.
// m_mutex is free meanwhile, so a slow client doesn't block sentBytes() or connections().
bool FakeDataPort::writeAll(const char* data, size_t len) {
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fd = m_clientFd;
    }
    size_t sent = 0;
    while (fd >= 0 && sent < len) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the process.
        ssize_t n = ::send(fd, data + sent, len - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // After a failure the part that did go out is still logged.
    m_sent.append(data, sent);
    return fd >= 0 && sent == len;
}

bool FakeDataPort::send(const std::string& bytes, const std::vector<size_t>& cuts, int pauseMs) {
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    size_t from = 0;
    for (size_t cut : cuts) {
        // Drops cuts that are out of order or past the end: 10 bytes with cuts 4, 4 and 12 go out
        // as 4 and 6.
        if (cut <= from || cut >= bytes.size()) {
            continue;
        }
        if (!writeAll(bytes.data() + from, cut - from)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        from = cut;
    }
    return writeAll(bytes.data() + from, bytes.size() - from);
}

std::string FakeDataPort::sendPackets(uint64_t firstSeq, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += makePacket(m_kind, firstSeq + static_cast<uint64_t>(i), nowNs());
    }
    // The result is ignored, so the bytes are returned even when no client received them.
    send(bytes);
    return bytes;
}

void FakeDataPort::startStream(double packetsPerSecond) {
    // Assigning to a std::thread that is still joinable would terminate the program. The rate must
    // be above 0: 10 gives a period of 0.1 s.
    stopStream();
    m_streaming = true;
    m_streamThread = std::thread([this, packetsPerSecond] {
        auto period = std::chrono::duration<double>(1.0 / packetsPerSecond);
        auto next = std::chrono::steady_clock::now();
        uint64_t seq = 0;
        while (m_streaming) {
            if (send(makePacket(m_kind, seq, nowNs()))) {
                m_streamed++;
            }
            // Advances even when the send fails, so a client that connects late sees numbers
            // starting above 0, while m_streamed counts only complete sends.
            seq++;
            // Each deadline is set from the previous one and not from the current time, so send
            // time doesn't add up to drift. After a stall, packets follow without a pause until
            // the schedule is met.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    });
}

void FakeDataPort::stopStream() {
    // Joins only when a stream was running, and may wait out the rest of the current period.
    if (m_streaming.exchange(false)) {
        m_streamThread.join();
    }
}

std::string FakeDataPort::sentBytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

void FakeDataPort::clearSent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.clear();
}

void FakeDataPort::dropClient() {
    // Waits for a send in progress, cuts and pauses included, so a packet isn't broken off halfway
    // from this side.
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_clientFd >= 0) {
        close(m_clientFd);
        m_clientFd = -1;
    }
}

} // namespace fakeorvel
