// Four playback managers playing at x16 at once, as the console does with all four playbacks in playback:
// two Talvex and two Brenvo recordings of two minutes at busy rates. Each tick of each manager is timed
// from the delivery of its timer event to the end of its handling; the four ticks of one 100 ms period
// run one after another on the GUI thread, so their sum must stay well inside the period. The views'
// reads happen between the periods and are not timed.

#include "common/EventBroker.h"
#include "common/Log.h"
#include "common/ProbeController.h"
#include "controllers/PlaybackMgr.h"
#include "events/PlaybackMgrInitReq.h"
#include "events/PlaybackMgrStartReq.h"
#include "events/PlaybackMgrStartRsp.h"
#include "events/PlaybackMgrStopReq.h"
#include "events/TimerEvent.h"
#include "models/playback/PlaybackClock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace kelda;

constexpr int64_t T0 = 1797487200000;
constexpr int64_t SECONDS = 120;
constexpr float SPEED = 16.0f;

// Time stands still until the benchmark adds to m_ms, so playback advances by exactly the amount
// given to it, however long a tick takes to handle.
class BenchClock : public PlaybackClock {
public:
    int64_t monotonicMs() const override { return m_ms; }
    int64_t wallMs() const override { return T0 + m_ms; }
    int64_t m_ms = 1000000;
};

// Describes one kind of record file: where its 8-byte timestamp lies, in which of two formats, how
// many records a second it gets, and the full record size, tag and size field included.
struct Stream {
    const char* path; // relative to the recording folder, file number and ".bin" appended
    const char* tag;
    uint32_t tsOffset;
    bool nanoseconds;
    int perSecond;
    uint32_t size;
    int64_t fileBytes; // a new file when the next record would pass this
};

// Rates of a busy radar: twenty tracks per Talvex track packet, fifty tracks at 10 Hz on a Brenvo.
const std::vector<Stream> TALVEX = {
    {"status_logs/systat_", "<syststatus>", 68, false, 1, 352, 1760000},
    {"tracks/track_", "<tracktrack>", 20, false, 10, 8520, 20680000},
    {"measurements/meas_", "<measurements23>", 24, false, 10, 20000, 6112000},
    {"detections/detection_", "<detections>", 32, false, 10, 8236, 41180000},
};
const std::vector<Stream> BRENVO = {
    {"status_", "<status>", 152, true, 1, 1224, INT64_MAX},
    {"tracks_", "<tracks>", 184, true, 500, 656, INT64_MAX},
    {"measurements_", "<measur>", 16, true, 100, 4232, INT64_MAX},
    {"detections_", "<detect>", 32, true, 10, 20000, INT64_MAX},
    {"kinematics_", "<kinems>", 24, true, 100, 96, INT64_MAX},
};

// Writes the value lowest byte first: 352 (0x160) becomes 60 01 00 00.
void put32(QByteArray& b, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[static_cast<int>(at) + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

// Writes two minutes of each stream. One zero-filled record is reused: the tag and the size right
// behind it are set once, and after that just the timestamp changes.
void writeRecording(const QString& folder, const std::vector<Stream>& streams) {
    for (const Stream& s : streams) {
        const QString base = folder + "/" + s.path;
        QDir().mkpath(QFileInfo(base).path());
        QByteArray record(static_cast<int>(s.size), '\0');
        memcpy(record.data(), s.tag, strlen(s.tag));
        put32(record, static_cast<uint32_t>(strlen(s.tag)), s.size);
        int number = 1;
        QFile file(base + "1.bin");
        file.open(QIODevice::WriteOnly);
        const int64_t count = SECONDS * s.perSecond;
        for (int64_t i = 0; i < count; ++i) {
            // Rolls over before a record that would pass the limit, so no record is split. Of the
            // Talvex streams only the measurements get there: 305 records of 20000 bytes fit into
            // 6112000, so 1200 records make four files.
            if (file.size() + s.size > s.fileBytes) {
                file.close();
                file.setFileName(base + QString::number(++number) + ".bin");
                file.open(QIODevice::WriteOnly);
            }
            // Multiplies before dividing, so the integer division does not lose the spacing: at
            // 500 a second the records lie 2 ms apart.
            const int64_t ms = T0 + i * 1000 / s.perSecond;
            if (s.nanoseconds) {
                const uint64_t ns = static_cast<uint64_t>(ms) * 1000000;
                put32(record, s.tsOffset, static_cast<uint32_t>(ns));
                put32(record, s.tsOffset + 4, static_cast<uint32_t>(ns >> 32));
            } else {
                // Days first, then milliseconds within the day: the first record gets 20804 and
                // 21600000.
                put32(record, s.tsOffset, static_cast<uint32_t>(ms / 86400000));
                put32(record, s.tsOffset + 4, static_cast<uint32_t>(ms % 86400000));
            }
            file.write(record);
        }
    }
}

// Polls the event queue without sleeping, so the end of a tick is noticed at once and no idle wait
// enters its time. A condition that does not come true within 10 s ends the program, because the
// figures would mean nothing.
template <typename Pred> void spin(Pred pred, const char* what) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (timer.elapsed() > 10000) {
            qFatal("bench_playback: no %s within 10 s", what);
        }
    }
}

// Null readers are skipped, so the caller can pass the readers of both recording kinds without
// asking which ones a response carries.
template <typename T> void drain(IPktReader<T>* reader, int32_t id) {
    if (reader) {
        reader->read(static_cast<uint32_t>(id), [](const T&) { return true; });
    }
}

// One playback: its clock, the probe that plays the view, the manager and its last start response.
// The clock is declared before the manager and so destroyed after it, since the manager's model is
// given its address.
struct Slot {
    // A clock per manager, moved just before its timed tick: the managers' own 100 ms timers run too,
    // and between two timed ticks they find nothing new due.
    BenchClock clock;
    std::unique_ptr<test::ProbeController> client;
    std::unique_ptr<PlaybackMgr> mgr;
    PlaybackMgrStartRsp rsp;
    bool orvel = false;
};

// Sorts its own copy and rounds the index down: for 225 values and p = 0.99 it takes index 221.
// The list must not be empty, because size() - 1 would wrap around.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_FourPlaybacksAtX16(benchmark::State& state) {
    QTemporaryDir dir;
    writeRecording(dir.path() + "/talvex", TALVEX);
    writeRecording(dir.path() + "/brenvo", BRENVO);
    std::vector<Slot> playbacks(4);
    for (int i = 0; i < 4; ++i) {
        Slot& s = playbacks[i];
        // Odd slots play the Brenvo recording and even ones the Talvex recording, two of each.
        s.orvel = i % 2 == 1;
        s.client = std::make_unique<test::ProbeController>(QStringLiteral("BenchView%1").arg(i), 1);
        s.mgr = std::make_unique<PlaybackMgr>(QStringLiteral("PlaybackMgr%1").arg(i));
        s.mgr->getModel().setClock(&s.clock);
        s.mgr->getModel().setWaitTimes(1000, 1000);
        s.client->start();
        s.mgr->start();
        PlaybackMgrInitReq init;
        s.client->send(init, s.mgr->getName());
        spin([&] { return s.mgr->getChart().isActive(QStringLiteral("idle")); }, "initialisation");
    }
    std::vector<double> ticks, periods;
    for (auto _ : state) {
        for (Slot& s : playbacks) {
            // Clears old events, so the search below can't pick up the start response of an
            // earlier iteration.
            s.client->model(0).m_received.clear();
            PlaybackMgrStartReq start(QString(), 0, dir.path() + (s.orvel ? "/brenvo" : "/talvex"), 31, SPEED,
                                      false, s.orvel);
            s.client->send(start, s.mgr->getName());
            spin(
                [&] {
                    for (const auto& r : s.client->model(0).m_received) {
                        if (r.event.name() == QLatin1String("PlaybackMgrStartRsp")) {
                            s.rsp = Event::FromVariant<PlaybackMgrStartRsp>(r.event);
                            return true;
                        }
                    }
                    return false;
                },
                "start response");
            spin([&] { return s.mgr->getChart().isActive(QStringLiteral("playing")); }, "playing");
        }
        // Goes on until a pass finds no manager playing. 120 s of recording at x16 last 7.5 s, so
        // about 75 passes with a tick of 100 ms.
        for (bool playing = true; playing;) {
            double period = 0;
            playing = false;
            for (Slot& s : playbacks) {
                if (!s.mgr->getChart().isActive(QStringLiteral("playing"))) {
                    continue;
                }
                playing = true;
                // A tick counts as handled once the playback time differs from this value, so it
                // has to be read before the clock moves and the event is sent.
                const Timestamp before = s.mgr->getModel().getPlaybackTime();
                s.clock.m_ms += PlaybackMgrModel::TICK_MS;
                const auto t0 = std::chrono::steady_clock::now();
                // Sent by hand with the model's own tick timer id, so the manager takes it for its
                // own timeout and the start of the measurement is known exactly.
                TimerEvent timeout(QStringLiteral("PlaybackTimeout"), s.mgr->getName(),
                                   s.mgr->getModel().getTickTimerId(), 0);
                EventBroker::getInstance().send(timeout);
                spin([&] { return s.mgr->getModel().getPlaybackTime() != before; }, "tick");
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                ticks.push_back(ms);
                period += ms;
            }
            // The last pass finds nobody playing and would add a period of 0 ms, pulling the
            // percentiles down.
            if (playing) {
                periods.push_back(period);
            }
            // Empties the packet readers and the probe's event list after each period, outside the
            // timed part, so neither piles up over the run. Both kinds of reader go with the same
            // ids from the response.
            for (Slot& s : playbacks) {
                const PlaybackMgrStartRsp& r = s.rsp;
                drain(r.getStatusReader(), r.getStatusReaderId());
                drain(r.getTrackReader(), r.getTrackReaderId());
                drain(r.getMeasReader(), r.getMeasReaderId());
                drain(r.getDetReader(), r.getDetReaderId());
                drain(r.getStatusReaderOrv(), r.getStatusReaderId());
                drain(r.getTrackReaderOrv(), r.getTrackReaderId());
                drain(r.getMeasReaderOrv(), r.getMeasReaderId());
                drain(r.getDetReaderOrv(), r.getDetReaderId());
                drain(r.getKinemReaderOrv(), r.getKinemReaderId());
                s.client->model(0).m_received.clear();
            }
        }
        // Waits for idle, so the next iteration can send a new start request to the same managers.
        for (Slot& s : playbacks) {
            PlaybackMgrStopReq stop;
            s.client->send(stop, s.mgr->getName());
            spin([&] { return s.mgr->getChart().isActive(QStringLiteral("idle")); }, "stop");
        }
    }
    state.counters["ticks"] = static_cast<double>(ticks.size());
    state.counters["tick_p50_ms"] = percentile(ticks, 0.50);
    state.counters["tick_p99_ms"] = percentile(ticks, 0.99);
    state.counters["period_p50_ms"] = percentile(periods, 0.50);
    state.counters["period_p99_ms"] = percentile(periods, 0.99);
    // The share of the period that the four ticks take together: 25 ms gives 0.25, and values near
    // 1 leave the GUI thread no time for anything else.
    state.counters["period_p99_of_100ms"] = percentile(periods, 0.99) / PlaybackMgrModel::TICK_MS;
}
// The count is fixed because an iteration plays the recordings to their end. Ticks and periods add
// up over the three, giving roughly 225 periods for the percentiles.
BENCHMARK(BM_FourPlaybacksAtX16)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must exist before the benchmarks run, since spin and the managers' timers depend on Qt's
    // event loop; this is why main is written out here.
    QCoreApplication app(argc, argv);
    // As the console runs: trace lines pass, debug lines do not.
    Log::getInstance().setLevel(TRACE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
