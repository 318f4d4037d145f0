// One read tick of the console under a heavy track load: four Brenvo views each drain a full ring of track
// packets (two hundred tracks at 10 Hz, five updates of each in the ring) and two Talvex views each drain
// the five packets of 128 tracks their radars sent at 10 Hz; every view checks each track against 32 alert
// zones, with the operator's filters on. The six drains run one after another on the GUI thread, so their
// sum must stay well inside the 500 ms between two ticks. Refilling the rings is not timed. The log is
// written as the console writes it: level TRACE, every category, into a file.

#include "common/Log.h"
#include "common/PktBuf.h"
#include "controllers/Controller.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarview/GuiMgrRadarModel.h"
#include "radarpackets/PacketBuilder.h"

#include "arlink/track_packet.h"
#include "tavik.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace kelda;
using kelda::test::geodeticToEcef;
using kelda::test::PacketBuilder;

constexpr int ORVEL_VIEWS = 4;
constexpr int ARLINK_VIEWS = 2;
constexpr uint32_t ORVEL_RING = 1000;
constexpr int ORVEL_TRACKS = 200;
constexpr int ORVEL_UPDATES = 5;
constexpr uint32_t ARLINK_RING = 200;
constexpr int ARLINK_PACKETS = 5;
constexpr int ARLINK_TRACKS = 128;
constexpr int ZONES = 32;
constexpr double TICK_SECONDS = 0.5;
constexpr double LAT0 = 48.0;
constexpr double LON0 = 11.0;
constexpr double ALT0 = 500.0;
constexpr double DEG = 3.14159265358979323846 / 180.0;

using OrvelRing = PktBuf<::track_packet_t, ORVEL_RING>;
using ArlinkRing = PktBuf<arlink::track_packet_extended, ARLINK_RING>;

// Where track n of a radar flies at update k: spread over the field of view, out to 20 km, at 5 m/s.
struct Target {
    float az;
    float range;
};
Target target(int n, int k) {
    return {float(-60.0 + 120.0 * ((n * 37) % 121) / 120.0), float(200.0 + 99.0 * n + 0.5 * k)};
}

PacketBuilder orvelTrack(int n, int k) {
    const Target t = target(n, k);
    const double a = double(t.az) * DEG;
    const double north = double(t.range) * std::cos(a);
    const double east = double(t.range) * std::sin(a);
    const auto e = geodeticToEcef(LAT0 + north / 111200.0, LON0 + east / (111200.0 * std::cos(LAT0 * DEG)),
                                  ALT0 + 150.0);
    PacketBuilder p(sizeof(::track_packet_t));
    p.tag("<tracks>").u32(8, 656).u32(20, 2).f32(28, 80.0f);
    p.f32(32, float(east)).f32(36, 150.0f).f32(40, float(north));
    p.f64(56, e[0]).f64(64, e[1]).f64(72, e[2]);
    p.f32(80, 3.0f).f32(84, 4.0f).f32(88, 0.0f).f32(100, 150.0f).f32(116, -12.0f).f32(128, 0.97f);
    p.u64(176, uint64_t(n + 1)).i64(184, 1700000000000000000LL + int64_t(k) * 100000000LL);
    for (int s = 0; s < 7; ++s) {
        p.f32(216 + 4 * size_t(s), s == n % 7 ? 0.96f : 0.01f);
    }
    return p;
}

PacketBuilder arlinkPicture(int k) {
    PacketBuilder p(sizeof(arlink::track_packet_extended));
    p.tag("<tracktrack>").u32(12, uint32_t(40 + 424 * ARLINK_TRACKS)).u32(16, ARLINK_TRACKS).u32(36, 1);
    for (int n = 0; n < ARLINK_TRACKS; ++n) {
        const Target t = target(n, k);
        const float a = t.az * float(DEG);
        const size_t r = 40 + 424 * size_t(n);
        p.u32(r, uint32_t(n + 1)).u32(r + 4, 2).f32(r + 8, t.az).f32(r + 12, 3.0f).f32(r + 16, t.range);
        p.f32(r + 28, t.range * std::cos(a)).f32(r + 24, 50.0f).f32(r + 20, t.range * std::sin(a));
        p.f32(r + 32, 3.0f).f32(r + 36, 4.0f).f32(r + 108, 80.0f).f32(r + 116, -12.0f).f32(r + 124, 0.9f);
        p.f32(r + 132 + 4 * size_t(n % 6), 0.96f);
    }
    return p;
}

// Slices of four degrees side by side over the field of view, each an alert zone out to 25 km.
void addAlertZones(GuiMgrRadarModel& view) {
    for (int i = 0; i < ZONES; ++i) {
        ZoneData z;
        z.azMin = -64 + 4 * i;
        z.azMax = z.azMin + 4;
        z.elMin = -40;
        z.elMax = 50;
        z.rangeMin = 10;
        z.rangeMax = 25000;
        z.velocityMinFloat = 0.0f;
        z.velocityMaxFloat = 100.0f;
        z.rcsMin = -50;
        z.rcsMax = 100;
        z.maskIndex = i;
        z.maskType = uint8_t(ZoneMaskModel::ZoneMaskType::ALERT);
        view.addZoneMask(z);
    }
}

// Filters an operator keeps on, with limits that let the load through.
void switchFiltersOn(GuiMgrRadarModel& view) {
    view.m_filterConfSelected = true;
    view.m_filterVelSelected = true;
    view.m_filterAglSelected = true;
    view.m_filterRcsSelected = true;
    view.m_filterUnconfirmedSelected = true;
    view.m_trackFilterRcsMin = -30.0f;
    view.m_trackFilterRcsMax = 10.0f;
    view.m_trackFilterAglMin = 0.0;
}

template <typename Ring> void publish(Ring& ring, int32_t writer, const PacketBuilder& packet) {
    std::memcpy(static_cast<void*>(&ring.getWritePkt()), packet.data(), packet.size());
    ring.advanceWrite(writer, [](uint32_t, const QString&) {});
}

void BM_TrackReadTick(benchmark::State& state) {
    QTemporaryDir folder;
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(folder.path());
    Log& log = Log::getInstance();
    log.setLevel(TRACE);
    log.setMask(0xFFFFFFFFu);
    log.openFile();

    Controller ctrl(QStringLiteral("GuiMgr"));
    std::vector<std::unique_ptr<GuiMgrRadarModel>> views;
    for (int i = 0; i < ORVEL_VIEWS + ARLINK_VIEWS; ++i) {
        auto view = std::make_unique<GuiMgrRadarModel>(&ctrl);
        view->m_instanceNo = uint32_t(i % 4);
        view->m_radarInfo = std::make_shared<RadarInfo>(i < ORVEL_VIEWS);
        view->m_radarPlacement.position = QGeoCoordinate(LAT0, LON0, ALT0);
        addAlertZones(*view);
        switchFiltersOn(*view);
        views.push_back(std::move(view));
    }
    std::vector<PacketBuilder> orvelPackets;
    for (int k = 0; k < ORVEL_UPDATES; ++k) {
        for (int n = 0; n < ORVEL_TRACKS; ++n) {
            orvelPackets.push_back(orvelTrack(n, k));
        }
    }
    std::vector<PacketBuilder> arlinkPackets;
    for (int k = 0; k < ARLINK_PACKETS; ++k) {
        arlinkPackets.push_back(arlinkPicture(k));
    }
    std::vector<std::unique_ptr<OrvelRing>> orvelRings;
    std::vector<std::unique_ptr<ArlinkRing>> arlinkRings;
    std::vector<int32_t> readers;
    for (int i = 0; i < ORVEL_VIEWS; ++i) {
        orvelRings.push_back(std::make_unique<OrvelRing>());
        orvelRings.back()->reset(i + 1);
        readers.push_back(orvelRings.back()->addReader(QStringLiteral("GuiMgr")));
    }
    for (int i = 0; i < ARLINK_VIEWS; ++i) {
        arlinkRings.push_back(std::make_unique<ArlinkRing>());
        arlinkRings.back()->reset(i + 1);
        readers.push_back(arlinkRings.back()->addReader(QStringLiteral("GuiMgr")));
    }

    double orvelSeconds = 0.0;
    double arlinkSeconds = 0.0;
    double worstSeconds = 0.0;
    int64_t ticks = 0;
    for (auto _ : state) {
        // A full ring holds one packet less than its slots.
        for (int i = 0; i < ORVEL_VIEWS; ++i) {
            for (uint32_t p = 0; p + 1 < ORVEL_RING; ++p) {
                publish(*orvelRings[size_t(i)], i + 1, orvelPackets[p % orvelPackets.size()]);
            }
        }
        for (int i = 0; i < ARLINK_VIEWS; ++i) {
            for (const PacketBuilder& packet : arlinkPackets) {
                publish(*arlinkRings[size_t(i)], i + 1, packet);
            }
        }
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < ORVEL_VIEWS; ++i) {
            views[size_t(i)]->trimTrackTails(now);
            views[size_t(i)]->readOrvTrackPackets(orvelRings[size_t(i)].get(), uint32_t(readers[size_t(i)]));
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < ARLINK_VIEWS; ++i) {
            const size_t v = size_t(ORVEL_VIEWS + i);
            views[v]->trimTrackTails(now);
            views[v]->readTrackPackets(arlinkRings[size_t(i)].get(), uint32_t(readers[v]));
        }
        const auto t2 = std::chrono::steady_clock::now();
        const double orvel = std::chrono::duration<double>(t1 - t0).count();
        const double arlink = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(orvel + arlink);
        orvelSeconds += orvel;
        arlinkSeconds += arlink;
        worstSeconds = std::max(worstSeconds, orvel + arlink);
        ++ticks;
    }

    const double n = double(std::max<int64_t>(ticks, 1));
    state.counters["orvel_ms"] = 1000.0 * orvelSeconds / n;
    state.counters["arlink_ms"] = 1000.0 * arlinkSeconds / n;
    state.counters["tick_ratio"] = (orvelSeconds + arlinkSeconds) / n / TICK_SECONDS;
    state.counters["worst_tick_ratio"] = worstSeconds / TICK_SECONDS;
    // What the last tick left on the map, to tell a drain that did its work from one that skipped it.
    state.counters["orvel_labels"] = double(views[0]->m_trackMetaModel->count());
    state.counters["arlink_labels"] = double(views[ORVEL_VIEWS]->m_trackMetaModel->count());
    int alerted = 0;
    for (int32_t row = 0; row < views[0]->zoneMaskCount(); ++row) {
        alerted += views[0]->zoneMaskAt(row)->alerted ? 1 : 0;
    }
    state.counters["orvel_alerted_zones"] = alerted;

    log.closeFile();
    views.clear();
    QDir::setCurrent(previousDir);
}
BENCHMARK(BM_TrackReadTick)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
