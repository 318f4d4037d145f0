/*
 * Plays one data port of the radar: a thread accepts clients, notices when they leave and streams
 * generated packets, while tests write, wait and order faults from their own threads. serve()
 * looks after the sockets and then calls stream_one(), which builds a packet, damages it or puts
 * junk before it, and sends it through write_locked(), as the direct writes do. One mutex covers
 * the client descriptor and the stream settings. It stays held for a whole send, so streamed
 * packets and direct writes never mix their bytes.
 */
#include "fake_data_port.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace arlink_fake {

// The thread runs serve() on this object at once, so m_thread must stay the last member: the
// fields serve() uses are then built before it starts.
fake_data_port::fake_data_port(data_kind kind, const std::string& address, std::uint16_t port, int serial)
    : m_kind(kind), m_serial(serial), m_listener(address, port), m_thread(&fake_data_port::serve, this) {}

fake_data_port::~fake_data_port() {
    // The thread has to end before the descriptor is closed; after the join nothing else in the
    // port uses m_client, so no lock is taken.
    m_stop.store(true);
    m_thread.join();
    close_fd(m_client);
}

bool fake_data_port::wait_client(std::chrono::milliseconds timeout, std::size_t connection) const {
    std::unique_lock<std::mutex> lock(m_lock);
    // Both conditions matter after a reconnect: with connection 2, a first client that is still
    // connected does not end the wait.
    return m_changed.wait_for(lock, timeout, [&] { return m_client >= 0 && m_connections >= connection; });
}

std::size_t fake_data_port::connections() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connections;
}

bool fake_data_port::wait_client_gone(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    // Also true at once when no client has connected yet, so a test should see wait_client()
    // succeed first.
    return m_changed.wait_for(lock, timeout, [&] { return m_client < 0; });
}

bool fake_data_port::write(const bytes& data) {
    std::lock_guard<std::mutex> lock(m_lock);
    return write_locked(data, false, 0, 0);
}

bool fake_data_port::write_split(const bytes& data, std::uint32_t seed, std::size_t max_piece) {
    std::lock_guard<std::mutex> lock(m_lock);
    return write_locked(data, true, seed, max_piece);
}

// The caller must hold m_lock. With split false or max_piece 0 the data goes out in one send_all()
// call; otherwise seed alone decides the piece sizes, so a failing run can be repeated.
bool fake_data_port::write_locked(const bytes& data, bool split, std::uint32_t seed, std::size_t max_piece) {
    if (m_client < 0) {
        return false;
    }
    bool ok = true;
    if (!split || max_piece == 0) {
        ok = send_all(m_client, data.data(), data.size());
    } else {
        std::uint32_t state = seed * 747796405u + 2891336453u;
        std::size_t at = 0;
        int pieces = 0;
        while (ok && at < data.size()) {
            state = state * 1664525u + 1013904223u;
            // The shift drops the low bits, which repeat quickly in a generator of this sort. With
            // max_piece 64 a piece has 1 to 64 bytes, and the last one is cut to what is left.
            const std::size_t piece = std::min<std::size_t>(1 + (state >> 8) % max_piece, data.size() - at);
            ok = send_all(m_client, data.data() + at, piece);
            at += piece;
            // Pause now and then, so that the pieces also reach the reader in separate receives.
            if (++pieces % 4 == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }
    // A failed send means the client is gone: dropping it here wakes wait_client_gone() and makes
    // later writes return false until the next connection.
    if (!ok) {
        close_fd(m_client);
        m_changed.notify_all();
    }
    return ok;
}

void fake_data_port::close_client() {
    std::lock_guard<std::mutex> lock(m_lock);
    close_fd(m_client);
    m_changed.notify_all();
}

void fake_data_port::start_stream(double rate_hz) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_rate = rate_hz;
    m_streaming = true;
    // The first packet is due immediately. m_sequence is not reset, so a restarted stream carries
    // on with later packet times.
    m_next = std::chrono::steady_clock::now();
}

void fake_data_port::stop_stream() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_streaming = false;
}

// Split writes, silence and close take effect here; the other faults wait in a queue, and
// stream_one() uses up one per packet, in the order they were injected.
void fake_data_port::inject(data_fault fault) {
    std::lock_guard<std::mutex> lock(m_lock);
    switch (fault) {
    case data_fault::split_writes:
        m_splitWrites = true;
        break;
    case data_fault::silence:
        m_streaming = false;
        break;
    case data_fault::close:
        close_fd(m_client);
        m_changed.notify_all();
        break;
    default:
        m_faults.push_back(fault);
        break;
    }
}

void fake_data_port::inject_garbage(std::uint32_t seed, std::uint32_t one_in) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_garbageOneIn = one_in;
    // Reseeding makes the junk repeatable. Queued junk faults draw from the same generator, so
    // injecting one shifts the later random choices.
    m_garbageRandom.seed(seed);
}

namespace {

// The longest length a radar could believably claim for a kind: far above any packet it sends.
std::uint32_t believable_length(data_kind kind) {
    switch (kind) {
    case data_kind::status:
        return 64u << 10;
    case data_kind::rvmap:
        return 2u << 20;
    case data_kind::detection:
        return 256u << 10;
    case data_kind::track:
    case data_kind::measurement:
        return 512u << 10;
    }
    return 0;
}

} // namespace

// Returns only the bytes to put before a packet; the caller holds m_lock, since the draws change
// m_garbageRandom.
bytes fake_data_port::garbage(data_fault fault) {
    const std::string& tag = kind_tag(m_kind);
    auto draw = [this](std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(m_garbageRandom);
    };
    bytes junk;
    if (fault == data_fault::lone_header) {
        junk.assign(tag.begin(), tag.end());
        junk.resize(tag.size() + 4);
        // Shorter than a header, or beyond any packet a radar sends.
        const std::uint32_t length =
            draw(0, 1) ? draw(0, static_cast<std::uint32_t>(tag.size()) + 3) : draw(16u << 20, 0xFFFFFFFFu);
        put_u32(junk, tag.size(), length);
        return junk;
    }
    if (fault == data_fault::plausible_header) {
        junk.assign(tag.begin(), tag.end());
        junk.resize(tag.size() + 4);
        // As often a length that ends within the next packet or two as one far beyond them.
        const auto header = static_cast<std::uint32_t>(junk.size());
        const std::uint32_t length =
            draw(0, 1) ? draw(header, header + 1000) : draw(header, believable_length(m_kind));
        put_u32(junk, tag.size(), length);
        return junk;
    }
    junk.resize(draw(1, 40));
    for (std::uint8_t& byte : junk) {
        byte = static_cast<std::uint8_t>(draw(0, 255));
    }
    // Now and then the bytes end in a cut-off packet start, right before the real one.
    if (draw(0, 1)) {
        // At least one byte of the tag is left out: a 12-byte tag gives 1 to 11 bytes, so a reader
        // must give up the partial match and find the real tag right after it.
        const std::size_t cut = draw(1, static_cast<std::uint32_t>(tag.size()) - 1);
        junk.insert(junk.end(), tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    return junk;
}

void fake_data_port::serve() {
    while (!m_stop.load()) {
        int client;
        int wait_ms;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            client = m_client;
            // An unlimited stream must not sleep in poll(). Otherwise a wait of 2 ms bounds how
            // late a due packet, a new setting or m_stop is noticed.
            wait_ms = m_streaming && m_rate <= 0 && client >= 0 ? 0 : 2;
        }
        pollfd entries[2] = {{m_listener.fd(), POLLIN, 0}, {client, POLLIN, 0}};
        if (::poll(entries, client >= 0 ? 2 : 1, wait_ms) > 0) {
            if (entries[0].revents & POLLIN) {
                const int fd = m_listener.accept_one();
                if (fd >= 0) {
                    std::lock_guard<std::mutex> lock(m_lock);
                    // The newest connection wins: the previous client, if there is one, is closed
                    // before its descriptor is overwritten.
                    close_fd(m_client);
                    m_client = fd;
                    ++m_connections;
                    m_changed.notify_all();
                }
            } else if (client >= 0 && (entries[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                // The library never sends on a data port: readable means it has closed its end.
                // Checked under the lock, so a descriptor closed and reused meanwhile is left alone.
                std::lock_guard<std::mutex> lock(m_lock);
                char scratch[256];
                // The 1 stands for "nothing to do" when the client changed since poll().
                // MSG_DONTWAIT keeps the thread from blocking with the lock held.
                const ssize_t got =
                    m_client == client ? ::recv(client, scratch, sizeof scratch, MSG_DONTWAIT) : 1;
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    close_fd(m_client);
                    m_changed.notify_all();
                }
            }
        }
        stream_one();
    }
}

void fake_data_port::stream_one() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_streaming || m_client < 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (m_rate > 0 && now < m_next) {
        return;
    }
    if (m_rate > 0) {
        m_next += std::chrono::microseconds(static_cast<long long>(1e6 / m_rate));
        if (m_next < now) {
            // At 10 Hz, a send that blocks from 0 to 450 ms leaves m_next at 200 after the step;
            // moving it to 450 allows one prompt packet and then the usual 100 ms spacing.
            m_next = now; // a slow client does not earn a burst afterwards
        }
    }
    // The number is used up even if the write fails, so a reader may see a gap in the packet times
    // after a lost connection.
    bytes packet = make_packet(m_kind, m_sequence++, m_serial);
    bytes before;
    if (!m_faults.empty()) {
        const data_fault fault = m_faults.front();
        m_faults.pop_front();
        const std::size_t tagLength = kind_tag(m_kind).size();
        if (fault == data_fault::wrong_tag) {
            // Flips the case of the tag's first letter, so "<syststatus>" starts with "<S"; length
            // and body stay intact.
            packet[1] ^= 0x20;
        } else if (fault == data_fault::bad_length_small) {
            // The length counts tag and length field too, so the tag's size alone, 12 for a status
            // packet, is below the 16-byte header.
            put_u32(packet, tagLength, static_cast<std::uint32_t>(tagLength));
        } else if (fault == data_fault::bad_length_large) {
            put_u32(packet, tagLength, 0xFFFFFFF0u);
        } else {
            before = garbage(fault);
        }
    }
    // The zero test comes first because it also guards the modulo. This junk follows that of a
    // queued fault when both fall on one packet.
    if (m_garbageOneIn != 0 && m_garbageRandom() % m_garbageOneIn == 0) {
        const data_fault kinds[] = {data_fault::stray_bytes, data_fault::lone_header,
                                    data_fault::plausible_header};
        const bytes junk = garbage(kinds[m_garbageRandom() % 3]);
        before.insert(before.end(), junk.begin(), junk.end());
    }
    packet.insert(packet.begin(), before.begin(), before.end());
    // m_sequence has already moved on, so each packet is cut differently. Junk and packet count as
    // one in m_sent, damaged packets included.
    if (write_locked(packet, m_splitWrites, m_sequence, 64)) {
        m_sent.fetch_add(1);
    }
}

} // namespace arlink_fake
