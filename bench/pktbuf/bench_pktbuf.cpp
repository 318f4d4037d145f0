// Throughput of track-sized packets through a packet buffer, one writer and several reader threads,
// against a plain memcpy of the same bytes.

#include "common/PktBuf.h"
#include "pktbuf/Wakeup.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Stands in for a track packet until the real record type exists.
struct TrackPkt {
    uint32_t seq;
    // Fills the record up to 4096 bytes in total, the 4 bytes of seq included.
    uint8_t body[4096 - sizeof(uint32_t)];
};

// The ring holds a tenth of a batch, so the writer runs into a full buffer whenever the readers
// fall behind.
constexpr uint32_t RING = 200;
constexpr uint32_t BATCH = 2000; // packets per timed iteration

using TrackBuf = kelda::PktBuf<TrackPkt, RING>;

using kelda::test::Wakeup;

// Kept behind a unique_ptr because atomics can't be moved and the running thread refers to its own
// entry, so the address must not change.
struct ReaderThread {
    Wakeup wakeup;
    std::atomic<uint64_t> consumed{0};
    std::atomic<uint64_t> outOfOrder{0};
    std::thread thread;
};

void BM_PktBufWriteRead(benchmark::State& state) {
    const auto readers = static_cast<uint32_t>(state.range(0));
    auto buf = std::make_unique<TrackBuf>();
    buf->reset(1);
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<ReaderThread>> threads;
    for (uint32_t r = 0; r < readers; ++r) {
        threads.push_back(std::make_unique<ReaderThread>());
        // Readers are registered in index order and before any packet is written, so reader r has
        // its wakeup in threads[r]. The notify callback relies on that match.
        buf->addReader(QStringLiteral("reader%1").arg(r));
    }
    for (uint32_t r = 0; r < readers; ++r) {
        ReaderThread& self = *threads[r];
        // r is captured by value because the loop variable changes and ends while the thread still
        // needs it.
        self.thread = std::thread([&, r] {
            uint32_t expected = 0;
            for (;;) {
                self.wakeup.wait();
                if (stop.load()) {
                    return;
                }
                uint64_t n = 0;
                uint64_t bad = 0;
                // Read in place, as the views do; the sequence check keeps the read from being dropped.
                buf->read(r, [&](const TrackPkt& pkt) {
                    // expected advances on every packet, right or wrong, so one lost packet makes
                    // all later ones count as bad.
                    bad += pkt.seq != expected;
                    ++expected;
                    ++n;
                    return true;
                });
                self.outOfOrder.fetch_add(bad, std::memory_order_relaxed);
                // Published after the in-place reads are finished; the writer's acquire load of
                // this counter is what ends the batch.
                self.consumed.fetch_add(n, std::memory_order_release);
            }
        });
    }

    TrackPkt source{};
    std::memset(source.body, 0x5A, sizeof(source.body));
    uint32_t seq = 0;
    uint64_t target = 0;
    uint64_t fullSpins = 0;
    const auto notify = [&](uint32_t id, const QString&) { threads[id]->wakeup.post(); };
    for (auto _ : state) {
        for (uint32_t i = 0; i < BATCH;) {
            // Fullness is asked under the lock, but the answer still holds after unlocking: this
            // is the sole writer, and readers can only make room.
            buf->lock();
            const bool full = buf->isFull();
            buf->unlock();
            if (full) {
                ++fullSpins;
                std::this_thread::yield();
                continue;
            }
            source.seq = seq;
            // The record is written in place first and handed to the readers by advanceWrite after
            // that.
            std::memcpy(&buf->getWritePkt(), &source, sizeof(source));
            buf->advanceWrite(1, notify);
            ++seq;
            ++i;
        }
        // The consumed counters are never reset, so the target is cumulative: 6000 after the third
        // batch.
        target += BATCH;
        // The batch counts as done when every reader has it.
        for (const auto& t : threads) {
            while (t->consumed.load(std::memory_order_acquire) < target) {
                std::this_thread::yield();
            }
        }
    }

    // Set before the wakeups are posted. The other way round, a reader could wake, see no stop and
    // wait again, and join would hang.
    stop.store(true);
    uint64_t outOfOrder = 0;
    for (const auto& t : threads) {
        t->wakeup.post();
        t->thread.join();
        outOfOrder += t->outOfOrder.load();
    }
    // Counts the bytes written, 2000 * 4096 per iteration, however many readers took them, so the
    // result compares directly with BM_Memcpy.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BATCH * sizeof(TrackPkt));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BATCH);
    state.counters["outOfOrder"] = static_cast<double>(outOfOrder);
    // Counts failed attempts, not packets that had to wait, so it can exceed 1.
    state.counters["fullPerPkt"] = static_cast<double>(fullSpins) / static_cast<double>(target ? target : 1);
}

// The same bytes into a ring of the same size, with no lock, notification or reader.
void BM_Memcpy(benchmark::State& state) {
    auto dest = std::make_unique<TrackPkt[]>(RING);
    TrackPkt source{};
    std::memset(source.body, 0x5A, sizeof(source.body));
    uint32_t idx = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < BATCH; ++i) {
            source.seq = i;
            std::memcpy(&dest[idx], &source, sizeof(source));
            idx = idx + 1 == RING ? 0 : idx + 1;
        }
        // Keeps the compiler from dropping copies whose result is never read.
        benchmark::DoNotOptimize(dest.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BATCH * sizeof(TrackPkt));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BATCH);
}

} // namespace

BENCHMARK(BM_Memcpy)->UseRealTime();
BENCHMARK(BM_PktBufWriteRead)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

BENCHMARK_MAIN();
