// How close the data-channel receive path comes to copying the same bytes in memory: a fake data
// port writes batches of packets over loopback, the receive thread frames them into the buffer and
// the benchmark pops them. BM_Memcpy copies the same batch once, for the ratio.

#include "arlink/data_handler.h"
#include "arlink/keldak_data_configurator.h"

#include "fake_data_port.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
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
BENCHMARK(BM_Memcpy)->Arg(KELDA_STATUS)->Arg(KELDA_RVMAP)->Arg(KELDA_TRACK)->UseRealTime();

BENCHMARK_MAIN();
