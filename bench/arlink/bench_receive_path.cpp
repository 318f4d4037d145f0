// How close the data-channel receive path comes to copying the same bytes in memory: a fake data
// port writes batches of packets over loopback, the receive thread frames them into the buffer and
// the benchmark pops them. BM_Memcpy copies the same batch once, for the ratio.
//
// BM_Resync sends 1 MiB of damage before one good track packet: stray bytes (argument 0) or lone
// headers of believable length (argument 1). Their ratio is what a resync costs beyond its bytes.
// BM_FramerResync frames the same stream from memory, so only the framer's own work is measured.

#include "arlink/data_handler.h"
#include "arlink/keldak_data_configurator.h"
#include "arlink/packet_framer.h"

#include "fake_data_port.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace arlink;
namespace fake = arlink_fake;

namespace {

int batchOf(kelda_data_t kind) {
    return kind == KELDA_RVMAP ? 16 : 256;
}

fake::bytes batchStream(kelda_data_t kind) {
    fake::bytes stream;
    for (int i = 0; i < batchOf(kind); ++i) {
        const fake::bytes packet =
            fake::make_packet(static_cast<fake::data_kind>(kind), static_cast<std::uint32_t>(i));
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    return stream;
}

// Writes one batch each time it is asked to, from a thread of its own.
class batch_writer {
public:
    batch_writer(fake::fake_data_port& port, const fake::bytes& stream)
        : m_port(port), m_stream(stream), m_thread([this] { run(); }) {}
    ~batch_writer() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void request() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_requested;
        }
        m_wake.notify_all();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_requested > 0; });
            if (m_stop) {
                return;
            }
            --m_requested;
            lock.unlock();
            m_port.write(m_stream);
            lock.lock();
        }
    }

    fake::fake_data_port& m_port;
    const fake::bytes& m_stream;
    std::mutex m_lock;
    std::condition_variable m_wake;
    int m_requested = 0;
    bool m_stop = false;
    std::thread m_thread;
};

void BM_ReceivePath(benchmark::State& state) {
    const auto kind = static_cast<kelda_data_t>(state.range(0));
    const keldak_data_configurator tables;
    fake::fake_data_port port(static_cast<fake::data_kind>(kind));
    data_handler handler("127.0.0.1", port.port(), tables.getTag(kind), tables.getMaxPacketSize(kind),
                         1u << 20, tables.getChunkCapacity(kind), ".", tables.getFilePrefix(kind));
    handler.set_collect(true);
    if (!port.wait_client(std::chrono::seconds(5))) {
        state.SkipWithError("no connection");
        return;
    }
    const fake::bytes stream = batchStream(kind);
    const int batch = batchOf(kind);
    batch_writer writer(port, stream);
    for (auto _ : state) {
        writer.request();
        for (int got = 0; got < batch;) {
            if (handler.get_n_buffered() == 0) {
                std::this_thread::yield();
                continue;
            }
            KELDAK_Data packet = handler.get_data();
            benchmark::DoNotOptimize(packet.data());
            ++got;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
    handler.set_collect(false);
}

constexpr std::size_t kDamageBytes = 1024 * 1024;

fake::bytes damageStream(bool loneHeaders) {
    const std::string& tag = fake::kind_tag(fake::data_kind::track);
    fake::bytes stream;
    if (loneHeaders) {
        // Each claims the largest packet of the kind, so each could swallow all that follows.
        fake::bytes header(tag.begin(), tag.end());
        header.resize(tag.size() + 4);
        fake::put_u32(header, tag.size(), keldak_data_configurator().getMaxPacketSize(KELDA_TRACK));
        while (stream.size() < kDamageBytes) {
            stream.insert(stream.end(), header.begin(), header.end());
        }
    } else {
        // None is the tag's first byte.
        for (std::size_t i = 0; i < kDamageBytes; ++i) {
            stream.push_back(static_cast<std::uint8_t>(i * 131 % 251 == 0x3C ? 0x3D : i * 131 % 251));
        }
    }
    const fake::bytes good = fake::make_tracks(1, 4, true);
    stream.insert(stream.end(), good.begin(), good.end());
    return stream;
}

void BM_Resync(benchmark::State& state) {
    const keldak_data_configurator tables;
    fake::fake_data_port port(fake::data_kind::track);
    data_handler handler("127.0.0.1", port.port(), tables.getTag(KELDA_TRACK),
                         tables.getMaxPacketSize(KELDA_TRACK), 1u << 20, tables.getChunkCapacity(KELDA_TRACK),
                         ".", tables.getFilePrefix(KELDA_TRACK));
    handler.set_collect(true);
    if (!port.wait_client(std::chrono::seconds(5))) {
        state.SkipWithError("no connection");
        return;
    }
    const fake::bytes stream = damageStream(state.range(0) != 0);
    batch_writer writer(port, stream);
    for (auto _ : state) {
        writer.request();
        // The good packet at the end arrives once the damage before it has been worked through.
        while (handler.get_n_buffered() == 0) {
            std::this_thread::yield();
        }
        benchmark::DoNotOptimize(handler.get_data().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
    handler.set_collect(false);
}

// Hands out a stream held in memory in pieces of at most what a socket receive returns.
class memory_source {
public:
    explicit memory_source(const fake::bytes& stream) : m_stream(stream) {}
    std::int64_t receive(std::uint8_t* into, std::size_t count) {
        const std::size_t piece = std::min({count, kPiece, m_stream.size() - m_at});
        std::memcpy(into, m_stream.data() + m_at, piece);
        m_at += piece;
        return static_cast<std::int64_t>(piece);
    }
    std::int64_t receiveQueued(std::uint8_t* into, std::size_t count) { return receive(into, count); }
    bool active() const { return true; }

private:
    static constexpr std::size_t kPiece = 64 * 1024;
    const fake::bytes& m_stream;
    std::size_t m_at = 0;
};

void BM_FramerResync(benchmark::State& state) {
    const keldak_data_configurator tables;
    const fake::bytes stream = damageStream(state.range(0) != 0);
    for (auto _ : state) {
        packet_framer framer(tables.getTag(KELDA_TRACK), tables.getMaxPacketSize(KELDA_TRACK));
        memory_source source(stream);
        for (;;) {
            try {
                benchmark::DoNotOptimize(framer.getPacket(source).data());
                break;
            } catch (const std::runtime_error&) {
                // Damage: the framer goes on from the next possible packet start.
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
}

void BM_Memcpy(benchmark::State& state) {
    const auto kind = static_cast<kelda_data_t>(state.range(0));
    const fake::bytes stream = batchStream(kind);
    fake::bytes copy(stream.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
}

} // namespace

BENCHMARK(BM_ReceivePath)->Arg(KELDA_STATUS)->Arg(KELDA_RVMAP)->Arg(KELDA_TRACK)->UseRealTime();
BENCHMARK(BM_Resync)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramerResync)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Arg(KELDA_STATUS)->Arg(KELDA_RVMAP)->Arg(KELDA_TRACK)->UseRealTime();

BENCHMARK_MAIN();
