// How close cutting a data port's byte stream into its packet queue comes to copying the same bytes:
// BM_Framer feeds a stream of whole-size packets of one kind in chunks of 64 KB or 1 KB (so packets
// and headers are split at every chunk edge) and takes the stored packets after each chunk, as the
// loop's delivery does; BM_Memcpy copies the same chunks into one buffer, for the ratio.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "packet_queue.h"
#include "tavik_log.h"

namespace {

const int kKinds[] = {TAVIK_TRACKS,  TAVIK_DETECTIONS, TAVIK_BEAMS,     TAVIK_MEASUREMENTS,
                      TAVIK_COOKIES, TAVIK_STATUS,     TAVIK_KINEMATICS};

// About 16 MB of packets of the kind, at least two of them.
std::vector<uint8_t> streamOf(const tavik_kind_limits& limits) {
    size_t count = (16u << 20) / limits.max_size;
    count = count < 2 ? 2 : count;
    std::vector<uint8_t> stream(count * limits.max_size);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = stream.data() + i * limits.max_size;
        for (size_t b = 12; b < limits.max_size; ++b) {
            p[b] = static_cast<uint8_t>(i * 31 + b);
        }
        memcpy(p, limits.tag, 8);
        uint32_t len = static_cast<uint32_t>(limits.max_size);
        for (int k = 0; k < 4; ++k) {
            p[8 + k] = static_cast<uint8_t>(len >> (8 * k));
        }
    }
    return stream;
}

void setLabel(benchmark::State& state, const tavik_kind_limits& limits) {
    state.SetLabel(std::string(tavik_data_kind_name(limits.kind)) + ", " +
                   std::to_string(state.range(1) / 1024) + " KB chunks");
}

void BM_Framer(benchmark::State& state) {
    tavik_log_set_quiet(true);
    const tavik_kind_limits& limits = *tavik_kind_limits_of(kKinds[state.range(0)]);
    const size_t chunk = static_cast<size_t>(state.range(1));
    std::vector<uint8_t> stream = streamOf(limits);
    tavik_packet_queue q{};
    if (tavik_queue_alloc(&q, limits.queue_size, limits.max_size) != 0) {
        state.SkipWithError("queue allocation failed");
        return;
    }
    std::vector<const uint8_t*> batch(limits.queue_size);
    tavik_frame_source source{"bench", "kind", "127.0.0.1", 1};
    uint64_t packets = 0;
    for (auto _ : state) {
        tavik_frame_stats stats{};
        for (size_t pos = 0; pos < stream.size(); pos += chunk) {
            size_t n = stream.size() - pos < chunk ? stream.size() - pos : chunk;
            tavik_frame_bytes(&q, limits.tag, stream.data() + pos, n, &source, &stats);
            benchmark::DoNotOptimize(tavik_queue_peek(&q, batch.data()));
            tavik_queue_consume(&q);
        }
        packets += stats.completed;
    }
    tavik_queue_free(&q);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["packets"] = benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
    setLabel(state, limits);
}

void BM_Memcpy(benchmark::State& state) {
    const tavik_kind_limits& limits = *tavik_kind_limits_of(kKinds[state.range(0)]);
    const size_t chunk = static_cast<size_t>(state.range(1));
    std::vector<uint8_t> stream = streamOf(limits);
    std::vector<uint8_t> target(stream.size());
    for (auto _ : state) {
        for (size_t pos = 0; pos < stream.size(); pos += chunk) {
            size_t n = stream.size() - pos < chunk ? stream.size() - pos : chunk;
            memcpy(target.data() + pos, stream.data() + pos, n);
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    setLabel(state, limits);
}

void kindsAndChunks(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 7; ++kind) {
        for (int chunk : {64 * 1024, 1024}) {
            b->Args({kind, chunk});
        }
    }
}

} // namespace

BENCHMARK(BM_Framer)->Apply(kindsAndChunks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Apply(kindsAndChunks)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
