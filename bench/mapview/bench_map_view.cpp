// The main window as the operator feels it: how soon it is shown and settled, how much memory it holds
// at idle, and how it keeps up while N radars scan with M tracks each. The radar view models' map models
// are filled directly, at the radars' rate, the way the radar views fill them from packets: per radar and
// packet one tail point and one label update per track, a detection packet and a measurement packet.
//
// Run under Xvfb (software rendering), with the same settings for the two builds being compared:
//
//     xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/mapview/bench_mapview --radars 4 --tracks 16
//
// Phases: start-up (until no item has been created or destroyed for two seconds), idle, scanning with
// hands off the map (GUI-thread load and resident memory once the tails have reached their length), and
// scanning while the map is dragged at 60 Hz (frame times).

#include "common/ProbeController.h"
#include "config/Config.h"
#include "controllers/GuiMgr.h"
#include "events/GuiMgrInitReq.h"
#include "models/guimgr/ConfigTableModel.h"
#include "models/guimgr/GuiMgrModel.h"
#include "models/mapmodels/MeasModel.h"
#include "models/maptracks/MapModelTypes.h"
#include "models/maptracks/TrackMetaDataModel.h"
#include "models/maptracks/TrackModel.h"
#include "models/radarview/GuiMgrRadarModel.h"

#include "arlink/meas_packet.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGeoCoordinate>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using namespace kelda;
using Clock = std::chrono::steady_clock;

// Initialised before main runs, so the shown and settled times printed at the end include building
// the application object, the managers and the QML engine.
const Clock::time_point PROCESS_START = Clock::now();

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The second field of statm counts resident pages, so it is scaled by the page size: 51200 pages
// of 4096 bytes give 200 MiB. If the file can't be opened or parsed the result is 0, which shows
// up in the report as 0 MiB rather than stopping the run.
double residentMiB() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts the calling thread's CPU time, so it has to be called on the GUI thread to measure that
// thread. One reading means little by itself; the callers use the difference of two.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Walks the visual tree (childItems), not the QObject ownership tree, and counts the item itself,
// so the result is at least 1. The item must not be null.
int countItems(const QQuickItem* item) {
    int n = 1;
    for (const QQuickItem* child : item->childItems()) {
        n += countItems(child);
    }
    return n;
}

// Runs the event loop until `done` holds, asked every 50 ms, or `seconds` have passed. The loop sleeps
// while there is nothing to do, so the GUI thread's load is the console's own.
bool runUntil(const std::function<bool()>& done, double seconds) {
    // The condition is asked before the first wait, so one that already holds returns at once. The
    // time limit is looked at between 50 ms slices, so a run can overrun by a slice, or by longer
    // if a handler blocks.
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > seconds) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The condition never holds, so the time limit is what ends the wait, and the false it returns is
// of no interest.
void runFor(double seconds) {
    runUntil([] { return false; }, seconds);
}

// Takes the values by copy because it sorts them. The index is p * (n - 1) rounded to the nearest:
// for 10 values and p = 0.9 that is 8.1, so index 8, and p = 1 gives the largest value. An empty
// list gives 0, which is what the report prints when no frame was timed.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto i = static_cast<size_t>(std::min<double>(v.size() - 1, std::floor(p * (v.size() - 1) + 0.5)));
    return v[i];
}

// What the radars put on the map. main overwrites every field from the command line, whose
// defaults repeat these numbers, so a default has to be changed in both places.
struct Load {
    int radars = 4;
    int tracks = 16;
    double rateHz = 10;
    int tailSeconds = 10;
    int detections = 64;
    int measurements = 32;
};

// One radar's targets: tracks fly circles in front of it, detections and measurements scatter about them.
class ScanningRadar {
public:
    // Places the radars 2500 m from a common centre at azimuths 45, 135, 225 and 315 degrees for
    // slots 0 to 3. The view is held by reference and must outlive this object, while the load is
    // copied.
    ScanningRadar(GuiMgrRadarModel& view, int slot, const Load& load)
        : m_view(view), m_slot(slot), m_load(load),
          m_origin(QGeoCoordinate(47.6062, -122.3321).atDistanceAndAzimuth(2500.0, 45.0 + 90.0 * slot)) {}

    // One radar's share of a scan step: expire old tail points, add a point and a label per track,
    // announce the changed tail rows, then refill the detection and measurement layers. Both
    // arguments come from the caller, so radars served in the same step share one time and one
    // sequence number.
    void packet(int64_t nowMs, uint32_t sequence) {
        TrackModel& tails = *m_view.getTrackModel();
        TrackMetaDataModel& labels = *m_view.getTrackMetaModel();
        tails.removeOlderThan(nowMs - int64_t{m_load.tailSeconds} * 1000);
        // First and last rows touched in this packet, with -1 for none. They let the tails be
        // announced as two ranges after the loop instead of point by point. With zero tracks all
        // four stay -1 and are passed on like that.
        int32_t firstWritten = -1;
        int32_t lastWritten = -1;
        int32_t firstFreed = -1;
        int32_t lastFreed = -1;
        for (int n = 0; n < m_load.tracks; ++n) {
            // The middle bearing, 225 + 90 * slot, points from the radar back at the common
            // centre: slot 0 lies to the north-east and looks south-west. The sine swings the
            // track up to 60 degrees to either side, and the phase n spreads the tracks out. A
            // full swing takes about 3142 packets, or 314 s at 10 Hz.
            const double bearing = 225.0 + 90.0 * m_slot + 60.0 * std::sin(0.002 * sequence + n);
            const QGeoCoordinate c = m_origin.atDistanceAndAzimuth(600.0 + 120.0 * n, bearing, 80.0);
            const auto cls = static_cast<uint8_t>(n % 9);
            // Ids start at 1, and the label below gets the same id, time, position and class, so a
            // tail and its label describe the same target. Radars reuse the same ids; the labels
            // carry the slot in radarIdx.
            TrackPoint p{c.latitude(), c.longitude(), c.altitude(), nowMs, static_cast<uint32_t>(n + 1),
                         cls,          true};
            int32_t row = -1;
            // Preset to -1 so that a call which reports no popped row is not counted as having
            // freed one.
            int32_t popped = -1;
            tails.addPoint(p, row, popped);
            lastWritten = row;
            firstWritten = firstWritten < 0 ? row : firstWritten;
            if (popped >= 0) {
                lastFreed = popped;
                firstFreed = firstFreed < 0 ? popped : firstFreed;
            }
            TrackMetaData meta;
            meta.radarIdx = m_slot;
            meta.metaDataMask = 0b11;
            meta.id = static_cast<uint32_t>(n + 1);
            meta.range = static_cast<float>(600.0 + 120.0 * n);
            meta.confidence = 90.0f;
            meta.time = nowMs;
            meta.startTime = nowMs;
            meta.position = c;
            meta.trackClass = cls;
            meta.trackColor = cls;
            meta.pClass = 0.9f;
            // At right angles to the bearing, so along the arc. The sum can pass 360 and is
            // wrapped: slot 3 in mid-swing gives 495 + 90 = 585, which becomes 225. It is never
            // negative, so fmod needs no correction.
            meta.heading = std::fmod(bearing + 90.0, 360.0);
            labels.addOrUpdate(meta);
        }
        tails.notifyRange(firstFreed, lastFreed);
        tails.notifyRange(firstWritten, lastWritten);
        // The last argument is 0 for detections and 1 for measurements. It shifts the pattern
        // inside points(), so the two layers don't lie exactly on top of each other.
        points(*m_view.getDetModel(), m_load.detections, sequence, 0);
        points(*m_view.getMeasModel(), m_load.measurements, sequence, 1);
    }

private:
    // Refills one layer in the order of a packet: start, add the points, clear what this packet
    // left unused, then announce the rows up to the last one. A count of 0 adds nothing and
    // announces -1 as the last row.
    void points(MeasModel& model, int count, uint32_t sequence, int kind) {
        model.startPacket();
        for (int i = 0; i < count; ++i) {
            arlink::meas_data d{};
            // Spreads the values over -20 to 29 without a random generator, so two runs draw the
            // same picture. For i = 8 and kind 0, 56 % 50 - 20 gives -14.
            d.rcsEst = static_cast<float>((i * 7 + kind * 3) % 50 - 20);
            // Runs from -16 to 15 and moves on by one with each packet, so the values change
            // between packets even for the same point.
            d.vradial = static_cast<float>((i * 13 + static_cast<int>(sequence)) % 32 - 16);
            d.nDetections = 1 + (i % 3);
            // The same 120 degree sector as the tracks, but swinging five times as fast per
            // packet. The 0.7 * i scatters neighbouring points, and with the distance below
            // growing by 35 m a point, 64 detections reach out to 2605 m.
            const double bearing = 225.0 + 90.0 * m_slot + 60.0 * std::sin(0.01 * sequence + 0.7 * i + kind);
            model.addDetection(d, m_origin.atDistanceAndAzimuth(400.0 + 35.0 * i, bearing));
        }
        model.clearUnused();
        model.notifyRows(count - 1);
    }

    GuiMgrRadarModel& m_view;
    int m_slot;
    Load m_load;
    QGeoCoordinate m_origin;
};

} // namespace

int main(int argc, char* argv[]) {
    // As the console runs: the GUI thread renders.
    qputenv("QSG_RENDER_LOOP", QByteArrayLiteral("windows"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane Corp."));
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption radarsOpt(QStringLiteral("radars"), QStringLiteral("scanning radars, 0 to 4"),
                                       QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption tracksOpt(QStringLiteral("tracks"), QStringLiteral("tracks per radar"),
                                       QStringLiteral("M"), QStringLiteral("16"));
    const QCommandLineOption rateOpt(QStringLiteral("rate"), QStringLiteral("packets per second per radar"),
                                     QStringLiteral("HZ"), QStringLiteral("10"));
    const QCommandLineOption tailOpt(QStringLiteral("tail"), QStringLiteral("tail persistence in seconds"),
                                     QStringLiteral("S"), QStringLiteral("10"));
    const QCommandLineOption detOpt(QStringLiteral("detections"),
                                    QStringLiteral("points per detection packet"), QStringLiteral("D"),
                                    QStringLiteral("64"));
    const QCommandLineOption measOpt(QStringLiteral("measurements"),
                                     QStringLiteral("points per measurement packet"), QStringLiteral("K"),
                                     QStringLiteral("32"));
    const QCommandLineOption scanOpt(QStringLiteral("scan-seconds"),
                                     QStringLiteral("hands-off scanning after the tails are full"),
                                     QStringLiteral("S"), QStringLiteral("20"));
    const QCommandLineOption panOpt(QStringLiteral("pan-seconds"),
                                    QStringLiteral("scanning while dragging the map"), QStringLiteral("S"),
                                    QStringLiteral("15"));
    parser.addOptions({radarsOpt, tracksOpt, rateOpt, tailOpt, detOpt, measOpt, scanOpt, panOpt});
    parser.process(app);
    Load load;
    // Text that is not a number converts to 0 and is then clamped, so a mistyped option runs with
    // its lower bound instead of failing. Four is the limit because the radars stand in four
    // quadrants around the centre.
    load.radars = std::clamp(parser.value(radarsOpt).toInt(), 0, 4);
    load.tracks = std::clamp(parser.value(tracksOpt).toInt(), 0, 255);
    // The lower bound keeps the timer interval, 1000 / rate, from dividing by zero; the upper one
    // keeps it at 10 ms or more.
    load.rateHz = std::clamp(parser.value(rateOpt).toDouble(), 0.1, 100.0);
    load.tailSeconds = std::clamp(parser.value(tailOpt).toInt(), 1, 600);
    load.detections = std::clamp(parser.value(detOpt).toInt(), 0, 256);
    load.measurements = std::clamp(parser.value(measOpt).toInt(), 0, 256);
    const double scanSeconds = std::max(1.0, parser.value(scanOpt).toDouble());
    const double panSeconds = std::max(1.0, parser.value(panOpt).toDouble());

    // A working folder of its own with the ../ layout, offline.
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("rec"));
    QDir::setCurrent(root.filePath(QStringLiteral("bin")));
    Config* config = Config::getInstance();
    config->setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
    config->dataRecordEnable.recordingFolder = root.filePath(QStringLiteral("rec"));
    config->display.map = QStringLiteral("None");

    // The types have to be registered before the component below loads main.qml, because QML
    // resolves the type names while loading.
    qmlRegisterUncreatableType<GuiMgrModel>("GuiMgrModel", 1, 0, "GuiMgrModel", QStringLiteral("enums"));
    ConfigTableModel::registerTypes();
    registerMapModelTypes();

    // A probe takes the name and place of the system manager, so that the GUI manager gets its
    // init request from the sender SysMgr.
    kelda::test::ProbeController sysMgr(QStringLiteral("SysMgr"), 1);
    GuiMgr gui(QStringLiteral("GuiMgr"));
    sysMgr.start();
    gui.start();

    // The start-up CPU figure begins here, after the managers have started. It covers the QML
    // engine, loading the window and the whole wait until it settles, whereas the shown and
    // settled times count from the start of the process.
    const double gui0 = threadCpuSeconds();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Context properties are set before the component is created, so the bindings find them the
    // first time they are evaluated. Setting them later would make those bindings run again and
    // distort the start-up figures.
    engine.rootContext()->setContextProperty(QStringLiteral("guiMgr"), &gui);
    engine.rootContext()->setContextProperty(QStringLiteral("guiMgrModel"), &gui.getModel());
    engine.rootContext()->setContextProperty(QStringLiteral("guiMgrTerminalModel"), &gui.getTerminalModel());
    for (int slot = 0; slot < GuiMgr::RADAR_VIEWS; ++slot) {
        engine.rootContext()->setContextProperty(QStringLiteral("guiMgrRadarModel%1").arg(slot),
                                                 &gui.getRadarModel(slot));
    }
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/views/main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        std::fprintf(stderr, "main window: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    GuiMgrInitReq init;
    sysMgr.send(init, QStringLiteral("GuiMgr"), 0);

    // Set by the first frame that reaches the screen. If none arrives, the wait below gives up
    // after 120 s and shownAt is reported as -1.
    bool exposed = false;
    double shownAt = -1;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!exposed) {
            exposed = true;
            shownAt = secondsSince(PROCESS_START);
        }
    });
    // Settled: no item made or destroyed for two seconds.
    int items = -1;
    // The moment of the last change in the item count, not the end of the wait, so the two quiet
    // seconds are left out: a last change at 3.1 s is reported as 3.1 although the wait ends at
    // about 5.1. The 50 ms polling limits its precision.
    double settledAt = 0;
    Clock::time_point lastChange = Clock::now();
    runUntil(
        [&] {
            const int now = countItems(window->contentItem());
            if (now != items) {
                items = now;
                lastChange = Clock::now();
                settledAt = secondsSince(PROCESS_START);
            }
            // Without the check for a first frame, a window slow to appear could pass for settled
            // while its item count stands still.
            return exposed && secondsSince(lastChange) > 2.0;
        },
        120);
    const double startupGuiCpu = threadCpuSeconds() - gui0;
    runFor(1.0);
    const double idleRss = residentMiB();
    const QSize windowSize = window->size();

    // The timer handler below goes through this list by reference, so it is filled completely
    // before the timer starts.
    std::vector<ScanningRadar> radars;
    for (int slot = 0; slot < load.radars; ++slot) {
        radars.emplace_back(gui.getRadarModel(slot), slot, load);
    }
    uint32_t sequence = 0;
    QTimer scanTimer;
    // Qt's default coarse timer may be off by some percent, which would alter the load being
    // compared.
    scanTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&scanTimer, &QTimer::timeout, [&] {
        const int64_t nowMs = QDateTime::currentMSecsSinceEpoch();
        ++sequence;
        for (ScanningRadar& r : radars) {
            r.packet(nowMs, sequence);
        }
    });
    // The interval is in whole milliseconds, so the true rate can differ slightly from the one
    // printed: 30 Hz becomes 33 ms, or 30.3 Hz.
    scanTimer.start(static_cast<int>(std::lround(1000.0 / load.rateHz)));

    // The tails grow for one persistence time, then stay at their length.
    runFor(load.tailSeconds + 1.0);
    const double rssTailsFull = residentMiB();
    const Clock::time_point scanStart = Clock::now();
    const double scanCpu0 = threadCpuSeconds();
    double rssMax = rssTailsFull;
    int scanFrames = 0;
    const QMetaObject::Connection countFrames =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++scanFrames; });
    // Runs in slices of a second to sample memory between them. The last slice may end past the
    // time asked for, so the results below are divided by the time that really passed.
    while (secondsSince(scanStart) < scanSeconds) {
        runFor(1.0);
        rssMax = std::max(rssMax, residentMiB());
    }
    // CPU seconds per second of wall time: 6 s of CPU over 20 s is 0.30 cores.
    const double scanGuiCores = (threadCpuSeconds() - scanCpu0) / secondsSince(scanStart);
    const double scanWall = secondsSince(scanStart);
    // Disconnected before the drag phase, so its frames don't count towards the hands-off frame
    // rate.
    QObject::disconnect(countFrames);
    const double rssScanEnd = residentMiB();

    // Dragging the map to and fro at 60 Hz while the radars scan; every frame redraws every layer.
    QObject* baseMap = nullptr;
    // Looks for the first item that has a baseMap property and takes the map object from it. If
    // there is none, the drag phase is skipped and the report shows 0 frames with all times 0.
    for (QQuickItem* item : window->findChildren<QQuickItem*>()) {
        if (item->metaObject()->indexOfProperty("baseMap") >= 0) {
            baseMap = item->property("baseMap").value<QObject*>();
            break;
        }
    }
    std::vector<double> frameMs;
    if (baseMap) {
        // Every drag position is computed from this fixed centre, so rounding does not add up and
        // the map stays near the radars.
        const QGeoCoordinate centre = baseMap->property("center").value<QGeoCoordinate>();
        Clock::time_point lastFrame = Clock::now();
        bool first = true;
        // Collects the time between successive frames; the first frame has no predecessor and just
        // sets the start. The handler refers to locals of this block, so the event loop must not
        // run again once the block has ended.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const Clock::time_point now = Clock::now();
            if (!first) {
                frameMs.push_back(std::chrono::duration<double, std::milli>(now - lastFrame).count());
            }
            first = false;
            lastFrame = now;
        });
        const Clock::time_point panStart = Clock::now();
        QTimer pan;
        pan.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pan, &QTimer::timeout, [&] {
            // The position follows elapsed time, not the number of timer ticks, so a slow build
            // drags along the same path with fewer steps. The distance swings between -1500 and
            // 1500 m about every 7.9 s, a negative one lying on the opposite side, while the
            // azimuth drifts between 60 and 120 degrees.
            const double t = secondsSince(panStart);
            baseMap->setProperty("center", QVariant::fromValue(centre.atDistanceAndAzimuth(
                                               1500.0 * std::sin(0.8 * t), 90.0 + 30.0 * std::cos(0.3 * t))));
        });
        pan.start(16);
        runFor(panSeconds);
        pan.stop();
    }
    scanTimer.stop();

    std::printf("load: %d radars x %d tracks at %.1f Hz, tails %d s, %d detections and %d measurements per "
                "packet; window %dx%d, platform %s\n",
                load.radars, load.tracks, load.rateHz, load.tailSeconds, load.detections, load.measurements,
                windowSize.width(), windowSize.height(), qPrintable(QGuiApplication::platformName()));
    std::printf("startup: shown %.2f s, settled %.2f s (%d items), GUI thread %.2f s of CPU\n", shownAt,
                settledAt, items, startupGuiCpu);
    std::printf("idle: RSS %.0f MiB\n", idleRss);
    std::printf(
        "scanning, hands off (%.0f s): GUI thread %.2f cores, %.1f frames/s; RSS tails full %.0f MiB, "
        "max %.0f MiB, end %.0f MiB\n",
        scanWall, scanGuiCores, scanFrames / scanWall, rssTailsFull, rssMax, rssScanEnd);
    std::printf(
        "scanning, dragging the map (%.0f s): %zu frames, frame time median %.1f ms, p90 %.1f ms, p99 "
        "%.1f ms, max %.1f ms\n",
        panSeconds, frameMs.size(), percentile(frameMs, 0.5), percentile(frameMs, 0.9),
        percentile(frameMs, 0.99), percentile(frameMs, 1.0));
    // _Exit does not flush the stdio buffers, so without this the report could be lost when the
    // output goes to a file or a pipe.
    std::fflush(stdout);
    // The managers' charts and the window go down with the process; a clean shut-down is not measured.
    std::_Exit(0);
}
