#include "DisplayTabHarness.h"
#include "models/mapmodels/MapPointLayer.h"
#include "models/mapmodels/MeasModel.h"
#include "models/maptracks/MapModelTypes.h"
#include "models/maptracks/TrackMetaDataModel.h"
#include "models/maptracks/TrackModel.h"
#include "views/QmlTestSupport.h"

#include "arlink/meas_packet.h"

#include <QGeoCoordinate>
#include <QImage>
#include <QPainter>
#include <QQmlExpression>
#include <QQuickItemGrabResult>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace kelda;
using namespace kelda::test;

// A radar view model of slot 0 as the map sees it: the four item models, the velocity scale, the
// geometry calls and the signals. The field of view is a 120-degree sector of 3 km looking north-east.
const QByteArray RADAR_STAND_IN = R"(
import QtQuick 2.15
import QtPositioning 5.15
QtObject {
    property real heading: 45
    property int nVelocities: 64
    property real dv: 0.5
    property bool zoneHardOption: false
    property var trackModel: null
    property var trackMetaModel: null
    property var measModel: null
    property var detModel: null
    property var zoneMaskModel: null
    property var origin: QtPositioning.coordinate(47.6062, -122.3321)
    signal guiConfigureFov(var coordList)
    signal guiDisplayFov(bool show)
    signal guiClearFov()
    signal guiDisplayAimAssist(bool show, var coordList)
    signal guiCalculateZoneMask(bool show)
    function atRadarAzElR(az, el, r) { return origin.atDistanceAndAzimuth(r, heading + az) }
    function sector(r) {
        var out = []
        for (var a = -60; a <= 60; a += 5) {
            var c = origin.atDistanceAndAzimuth(r, heading + a)
            out.push(c.latitude, c.longitude)
        }
        return out
    }
    function fovList() { return [origin.latitude, origin.longitude].concat(sector(3000)) }
    function getRangeRings(scale) {
        var out = []
        if (!(scale > 0)) return out
        for (var k = 1; k * scale <= 3000 && k <= 20; ++k) out = out.concat(sector(k * scale))
        return out
    }
}
)";

// A local tile set of flat, labelled tiles around the default centre, zoom 12 to 16.
void writeTiles(const QString& tilesDir) {
    const double lat = 47.6062 * M_PI / 180.0;
    const double lon = -122.3321;
    for (int z = 12; z <= 16; ++z) {
        const double n = std::pow(2.0, z);
        const int cx = static_cast<int>((lon + 180.0) / 360.0 * n);
        const int cy =
            static_cast<int>((1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / M_PI) / 2.0 * n);
        for (int x = cx - 4; x <= cx + 4; ++x) {
            for (int y = cy - 3; y <= cy + 3; ++y) {
                const QString dir = QStringLiteral("%1/geo_tiff_tile_set/%2/%3").arg(tilesDir).arg(z).arg(x);
                QDir().mkpath(dir);
                QImage tile(256, 256, QImage::Format_RGB32);
                tile.fill((x + y) % 2 ? QColor(0x4f, 0x6d, 0x4a) : QColor(0x5b, 0x7a, 0x55));
                QPainter p(&tile);
                p.setPen(QColor(0xc8, 0xd4, 0xb8));
                p.drawRect(0, 0, 255, 255);
                p.drawText(8, 20, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
                p.end();
                ASSERT_TRUE(tile.save(QStringLiteral("%1/%2.png").arg(dir).arg(y)));
            }
        }
    }
}

// The map view in a shown window over the real GUI manager model and a stand-in radar view of slot
// 0, with tracks and measurements in the map models.
class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            qmlRegisterUncreatableType<GuiMgrModel>("GuiMgrModel", 1, 0, "GuiMgrModel",
                                                    QStringLiteral("enums"));
            registerMapModelTypes();
            return true;
        }();
        (void)registered;
        m_gui.model().setTilesDirectory(m_gui.root() + QStringLiteral("/bin/tiles"));
        writeTiles(m_gui.root() + QStringLiteral("/bin/tiles"));
        m_harness.setContextProperty("guiMgr", &m_gui.m_gui);
        m_harness.setContextProperty("guiMgrModel", &m_gui.model());
        m_radar = m_harness.create(RADAR_STAND_IN);
        ASSERT_NE(m_radar, nullptr);
        m_radar->setProperty("trackModel", QVariant::fromValue(static_cast<QObject*>(&m_tracks)));
        m_radar->setProperty("trackMetaModel", QVariant::fromValue(static_cast<QObject*>(&m_meta)));
        m_radar->setProperty("measModel", QVariant::fromValue(static_cast<QObject*>(&m_meas)));
        m_radar->setProperty("detModel", QVariant::fromValue(static_cast<QObject*>(&m_dets)));
        m_harness.setContextProperty("guiMgrRadarModel0", m_radar);
        m_capture = std::make_unique<QtMessageCapture>();
        // Inside its window from the start, as in the main window.
        m_window = qobject_cast<QQuickWindow*>(
            m_harness.create("import QtQuick 2.15\nimport QtQuick.Window 2.15\nWindow { width: 1000; height: "
                             "700; visible: true\n"
                             " CorvMap { objectName: \"map\"; sidePanelWidth: 300 } }"));
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_map = m_window->findChild<QQuickItem*>(QStringLiteral("map"));
        ASSERT_NE(m_map, nullptr);
        // The scale bar is measured once the map has settled; the rings are drawn at its length.
        ASSERT_TRUE(waitFor([&] { return eval("scale.scaleValue").toDouble() > 0; }));
    }
    void TearDown() override {
        const QStringList messages = qmlMessages(m_capture->messages());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }

    QVariant eval(const QString& expression) {
        QQmlExpression expr(qmlContext(m_map), m_map, expression);
        QVariant value = expr.evaluate();
        EXPECT_FALSE(expr.hasError())
            << expression.toStdString() << ": " << expr.error().toString().toStdString();
        return value;
    }
    QVariant eval(const char* expression) { return eval(QString::fromLatin1(expression)); }
    void emitRadar(const char* signal, const QString& args = QString()) {
        QQmlExpression expr(qmlContext(m_radar), m_radar,
                            QString::fromLatin1(signal) + QLatin1Char('(') + args + QLatin1Char(')'));
        expr.evaluate();
        EXPECT_FALSE(expr.hasError()) << expr.error().toString().toStdString();
    }

    void addTracks() {
        const QGeoCoordinate origin(47.6062, -122.3321);
        for (uint32_t id = 1; id <= 3; ++id) {
            TrackMetaData meta;
            for (int k = 0; k < 8; ++k) {
                const QGeoCoordinate c = origin.atDistanceAndAzimuth(800.0 * id + 40.0 * k, 20.0 * id + 10.0);
                TrackPoint p{c.latitude(), c.longitude(), 50.0, 1000 + k, id, static_cast<uint8_t>(id), true};
                int32_t row = 0;
                int32_t popped = 0;
                m_tracks.addPoint(p, row, popped);
                meta.position = c;
            }
            meta.id = id;
            meta.heading = 20.0 * id + 10.0;
            meta.trackClass = static_cast<uint8_t>(id);
            meta.trackColor = static_cast<uint8_t>(id);
            meta.dispStr = QStringLiteral("ID %1").arg(id);
            meta.tailCount = 8;
            m_meta.addOrUpdate(meta);
        }
        m_tracks.notifyRange(0, 23);
    }

    // One packet of points into a detection or measurement model, as the radar view adds them.
    static void addPoints(MeasModel& model,
                          const std::vector<std::pair<QGeoCoordinate, arlink::meas_data>>& points) {
        model.startPacket();
        for (const auto& [position, point] : points) {
            model.addDetection(point, position);
        }
        model.clearUnused();
        // Every row, so that the rows of a longer previous packet are notified too.
        model.notifyRows(MeasModel::MAX_POINTS - 1);
    }

    // What the window shows now.
    QImage grab() {
        const QSharedPointer<QQuickItemGrabResult> result = m_window->contentItem()->grabToImage();
        if (!result) {
            ADD_FAILURE() << "no grab";
            return {};
        }
        QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
        EXPECT_TRUE(ready.wait(10000));
        return result->image();
    }

    // Where the map puts a coordinate, in window pixels.
    QPoint pixelOf(const QGeoCoordinate& c) {
        QObject* layer = eval("overlays[4]").value<QObject*>();
        QPointF at(-1, -1);
        EXPECT_TRUE(QMetaObject::invokeMethod(layer, "fromCoordinate", Q_RETURN_ARG(QPointF, at),
                                              Q_ARG(QGeoCoordinate, c), Q_ARG(bool, false)));
        return at.toPoint();
    }

    // Whether a pixel within 3 of `at` shows a colour that `matches`.
    static bool shownNear(const QImage& image, QPoint at, const std::function<bool(const QColor&)>& matches) {
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (image.rect().contains(p) && matches(image.pixelColor(p))) {
                    return true;
                }
            }
        }
        return false;
    }
    static std::function<bool(const QColor&)> near(const QColor& wanted) {
        return [wanted](const QColor& c) {
            return std::abs(c.red() - wanted.red()) <= 8 && std::abs(c.green() - wanted.green()) <= 8 &&
                   std::abs(c.blue() - wanted.blue()) <= 8;
        };
    }
    static std::function<bool(const QColor&)> hueNear(int wanted) {
        return [wanted](const QColor& c) {
            return c.hsvSaturationF() > 0.5 && std::abs(c.hsvHue() - wanted) <= 4;
        };
    }
    // A point drawn green (slowly closing) and one drawn magenta (fast opening, large echo).
    static arlink::meas_data greenPoint() {
        arlink::meas_data p{};
        p.vradial = -0.25f;
        p.nDetections = 1;
        return p;
    }
    static arlink::meas_data magentaPoint() {
        arlink::meas_data p{};
        p.vradial = 15.75f;
        p.rcsEst = 30.0f;
        p.nDetections = 3;
        return p;
    }

    DisplayTabHarness m_gui;
    TrackMetaDataModel m_meta;
    TrackModel m_tracks{m_meta};
    MeasModel m_meas;
    MeasModel m_dets;
    QmlHarness m_harness;
    QObject* m_radar = nullptr;
    std::unique_ptr<QtMessageCapture> m_capture;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_map = nullptr;
};

TEST_F(MapViewTest, ZoomButtonsStepByHalfALevelAndStopAtTheLimits) {
    const struct {
        double from;
        bool in;
        double to;
    } cases[] = {{14, true, 14.5},  {18.7, true, 19}, {19, true, 19},
                 {14, false, 13.5}, {5.3, false, 5},  {5, false, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        eval(QStringLiteral("baseMap.zoomLevel = %1").arg(c.from));
        eval(c.in ? "zoomIn()" : "zoomOut()");
        EXPECT_NEAR(eval("baseMap.zoomLevel").toDouble(), c.to, 1e-9);
    }
}

TEST_F(MapViewTest, ScaleBarTakesTheRoundLengthNearestTheDistanceAndWritesKilometresAboveOne) {
    const struct {
        double d;
        int length;
        const char* text;
    } cases[] = {{74, 50, "50 m"},          {76, 100, "100 m"},   {1400, 1000, "1000 m"},
                 {1600, 2000, "2 km"},      {4000, 5000, "5 km"}, {160000, 200000, "200 km"},
                 {3e6, 2000000, "2000 km"}, {3, 5, "5 m"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        const int length = eval(QStringLiteral("scale.roundLength(%1)").arg(c.d)).toInt();
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(eval(QStringLiteral("scale.formatLength(%1)").arg(length)).toString(),
                  QString::fromLatin1(c.text));
    }
    EXPECT_EQ(eval("scale.formatLength(1500)").toString(), QStringLiteral("1.5 km"));
}

TEST_F(MapViewTest, SwitchingTheSourceKeepsCentreZoomAndBearing) {
    eval("baseMap.zoomLevel = 15.5");
    eval("baseMap.bearing = 30");
    eval("baseMap.center = defaultCenter.atDistanceAndAzimuth(700, 40)");
    const double lat = eval("baseMap.center.latitude").toDouble();
    const double lon = eval("baseMap.center.longitude").toDouble();
    QObject* before = eval("baseMap").value<QObject*>();
    emit m_gui.model().noneMapType();
    EXPECT_TRUE(eval("!baseMap.visible || baseMap.opacity === 0").toBool());
    EXPECT_EQ(eval("baseMap").value<QObject*>(), before);
    emit m_gui.model().geoTIFFImportMapType();
    EXPECT_NE(eval("baseMap").value<QObject*>(), before);
    EXPECT_EQ(eval("sourceName").toString(), QStringLiteral("geotiff"));
    EXPECT_EQ(eval("baseMap.activeMapType.name").toString(), QStringLiteral("Custom URL Map"));
    EXPECT_NEAR(eval("baseMap.zoomLevel").toDouble(), 15.5, 1e-9);
    EXPECT_NEAR(eval("baseMap.bearing").toDouble(), 30, 1e-6);
    EXPECT_NEAR(eval("baseMap.center.latitude").toDouble(), lat, 1e-9);
    EXPECT_NEAR(eval("baseMap.center.longitude").toDouble(), lon, 1e-9);
    EXPECT_EQ(eval("baseMap.opacity").toDouble(), 1.0);
    EXPECT_EQ(eval("opacityScaler").toDouble(), 5.0);
    // Every overlay follows the new base map.
    EXPECT_EQ(eval("overlays[3].parent === baseMap && overlays[3].zoomLevel === baseMap.zoomLevel").toBool(),
              true);
}

TEST_F(MapViewTest, FieldOfViewIsDrawnClosedWithFreshRingsAndClearedWithoutTrace) {
    emitRadar("guiConfigureFov", QStringLiteral("fovList()"));
    emitRadar("guiDisplayFov", QStringLiteral("true"));
    const int points = eval("overlays[1].fovs[0].polygon.path.length").toInt();
    EXPECT_EQ(points, 26);
    EXPECT_EQ(eval("overlays[1].fovs[0].outline.path.length").toInt(), points + 1);
    EXPECT_TRUE(eval("overlays[1].fovs[0].label.visible && overlays[1].fovs[0].rings.visible").toBool());
    EXPECT_GT(eval("overlays[1].fovs[0].rings.path.length").toInt(), 0);
    emitRadar("guiDisplayAimAssist", QStringLiteral("true, [47.6062, -122.3321, 47.62, -122.31]"));
    emitRadar("guiDisplayFov", QStringLiteral("false"));
    // Hidden: outline, rings and label go with it, the aim-assist line stays.
    EXPECT_FALSE(eval("overlays[1].fovs[0].label.visible || overlays[1].fovs[0].rings.visible").toBool());
    EXPECT_TRUE(eval("overlays[1].fovs[0].aimAssist.visible").toBool());
    emitRadar("guiClearFov");
    EXPECT_EQ(eval("overlays[1].fovs[0].polygon.path.length + overlays[1].fovs[0].rings.path.length").toInt(),
              0);
    emitRadar("guiConfigureFov", QStringLiteral("fovList()"));
    EXPECT_EQ(eval("overlays[1].fovs[0].outline.path.length").toInt(), points + 1);
}

TEST_F(MapViewTest, VelocityColoursMeetAtMagentaAndMeasurementDotsFollowRcs) {
    // nVelocities 64, dv 0.5: maxV 15.75, minV -16.25.
    EXPECT_NEAR(MapPointLayer::velocityHue(64, 0.5, 15.75), 300.0 / 360, 1e-9);
    EXPECT_NEAR(MapPointLayer::velocityHue(64, 0.5, -16.25), 300.0 / 360, 1e-9);
    EXPECT_NEAR(MapPointLayer::velocityHue(64, 0.5, -0.25), 120.0 / 360, 1e-9);
    // No velocity scale yet (a radar not connected) and velocities that are no number stay magenta.
    EXPECT_NEAR(MapPointLayer::velocityHue(0, 0.5, 3), 300.0 / 360, 1e-9);
    EXPECT_NEAR(MapPointLayer::velocityHue(64, 0.5, std::nan("")), 300.0 / 360, 1e-9);
    EXPECT_DOUBLE_EQ(MapPointLayer::measurementDiameter(5), 8.5);
    EXPECT_DOUBLE_EQ(MapPointLayer::measurementDiameter(-80), 5);
    EXPECT_DOUBLE_EQ(MapPointLayer::measurementDiameter(45), 12);
    const QVariantList palette = eval("classPalette").toList();
    EXPECT_EQ(MapPointLayer::classColor(palette, 12), palette.last().value<QColor>());
    EXPECT_EQ(eval("classColor(12)").toString(), eval("classPalette[classPalette.length - 1]").toString());
}

// The dense layers are painted from the models; the map holds items only for live tracks (heads and
// labels), however many rows the point models keep.
TEST_F(MapViewTest, TheMapHoldsItemsOnlyForWhatItShows) {
    const std::function<int(const QQuickItem*)> count = [&](const QQuickItem* item) {
        int n = 1;
        for (const QQuickItem* child : item->childItems()) {
            n += count(child);
        }
        return n;
    };
    const auto items = [&] { return count(m_window->contentItem()); };
    const int empty = items();
    EXPECT_LT(empty, 400);
    addTracks();
    ASSERT_TRUE(waitFor([&] { return items() > empty; }));
    settle(200);
    // Three tracks: a head and a label box each, with their few parts.
    EXPECT_LT(items() - empty, 3 * 20);
    m_tracks.clear();
    ASSERT_TRUE(waitFor([&] { return items() == empty; }));
}

TEST_F(MapViewTest, TailDotsShowInUseRowsInTheirClassColourWhereTheMapPutsThemAndMoveWithIt) {
    addTracks();
    const QGeoCoordinate origin(47.6062, -122.3321);
    // The first dot of each track's tail, away from its head and label.
    const auto firstDot = [&](uint32_t id) {
        return origin.atDistanceAndAzimuth(800.0 * id, 20.0 * id + 10.0);
    };
    const auto classColour = [&](int code) {
        return QColor(eval("classPalette").toList().at(code).toString());
    };
    QImage shot = grab();
    for (uint32_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(shownNear(shot, pixelOf(firstDot(id)), near(classColour(static_cast<int>(id)))));
    }

    // The map moves; the dots go with it.
    eval("baseMap.center = defaultCenter.atDistanceAndAzimuth(300, 250)");
    eval("baseMap.zoomLevel = 14.5");
    eval("baseMap.bearing = 25");
    shot = grab();
    EXPECT_TRUE(shownNear(shot, pixelOf(firstDot(1)), near(classColour(1))));

    // A recoloured class recolours its dots.
    QVariantList palette = eval("classPalette").toList();
    palette[1] = QStringLiteral("#00ff00");
    m_map->setProperty("classPalette", palette);
    shot = grab();
    EXPECT_TRUE(shownNear(shot, pixelOf(firstDot(1)), near(QColor(0, 255, 0))));

    // Freed rows leave nothing behind.
    m_tracks.removeOlderThan(1000);
    shot = grab();
    for (uint32_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(shownNear(shot, pixelOf(firstDot(id)),
                               near(id == 1 ? QColor(0, 255, 0) : classColour(static_cast<int>(id)))));
    }
}

TEST_F(MapViewTest, DetectionsAndMeasurementsTakeTheirVelocityHueAndShowOnlyWhileSwitchedOnAndInUse) {
    const QGeoCoordinate origin(47.6062, -122.3321);
    const QGeoCoordinate det = origin.atDistanceAndAzimuth(900, 200);
    const QGeoCoordinate meas = origin.atDistanceAndAzimuth(900, 250);
    const arlink::meas_data green = greenPoint();
    const arlink::meas_data magenta = magentaPoint();
    addPoints(m_dets, {{det, green}});
    addPoints(m_meas, {{meas, magenta}});

    m_gui.model().setDisplayDet(true);
    m_gui.model().setDisplayMeas(true);
    QImage shot = grab();
    EXPECT_TRUE(shownNear(shot, pixelOf(det), near(QColor(0, 255, 0))));
    EXPECT_TRUE(shownNear(shot, pixelOf(meas), hueNear(300)));

    m_gui.model().setDisplayDet(false);
    shot = grab();
    EXPECT_FALSE(shownNear(shot, pixelOf(det), hueNear(120)));
    EXPECT_TRUE(shownNear(shot, pixelOf(meas), hueNear(300)));

    // The next, empty, measurement packet frees the row.
    addPoints(m_meas, {});
    shot = grab();
    EXPECT_FALSE(shownNear(shot, pixelOf(meas), hueNear(300)));
}

// The tail dots, detections and measurements sit where the map puts their coordinates (as it puts the
// heads) at every zoom the map allows, from the whole world to its closest, at any bearing, and on both
// sides of the date line.
TEST_F(MapViewTest, PointLayersSitWhereTheMapPutsTheirPointsAtEveryZoomAndBearingAndAcrossTheDateLine) {
    QObject* overlay = eval("overlays[4]").value<QObject*>();
    const auto coordinateAt = [&](const QPointF& at) {
        QGeoCoordinate c;
        EXPECT_TRUE(QMetaObject::invokeMethod(overlay, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, c),
                                              Q_ARG(QPointF, at), Q_ARG(bool, false)));
        return c;
    };
    // Each layer in a colour of its own: tails of class 3, detections green, measurements magenta.
    const int tailClass = 3;
    const QColor tailColour(eval("classPalette").toList().at(tailClass).toString());
    const arlink::meas_data green = greenPoint();
    const arlink::meas_data magenta = magentaPoint();
    m_gui.model().setDisplayDet(true);
    m_gui.model().setDisplayMeas(true);
    // Where the points lie in the view, as fractions of its size, clear of the controls at its edges and
    // on both sides of its centre.
    const std::vector<QPointF> tails = {{0.3, 0.3}, {0.62, 0.35}, {0.45, 0.72}};
    const std::vector<QPointF> dets = {{0.22, 0.6}, {0.56, 0.58}};
    const std::vector<QPointF> meas = {{0.38, 0.46}, {0.68, 0.7}};

    struct View {
        const char* name;
        double latitude;
        double longitude;
        double bearing;
    };
    // Centred a hair off the date line, so that the points straddle it at every zoom.
    const View views[] = {{"radar site", 47.6062, -122.3321, 0},
                          {"radar site turned", 47.6062, -122.3321, 200},
                          {"west of the date line", 10.0, 179.9999999, 135},
                          {"east of the date line", -35.0, -179.9999999, 290}};
    const auto check = [&](const char* mapType, double zoom, const View& view) {
        SCOPED_TRACE(
            QStringLiteral("%1 map, zoom %2, %3").arg(mapType).arg(zoom).arg(view.name).toStdString());
        QObject* baseMap = eval("baseMap").value<QObject*>();
        baseMap->setProperty("bearing", view.bearing);
        baseMap->setProperty("zoomLevel", zoom);
        baseMap->setProperty("center", QVariant::fromValue(QGeoCoordinate(view.latitude, view.longitude)));
        ASSERT_NEAR(eval("overlays[4].zoomLevel").toDouble(), zoom, 1e-9);
        const QSizeF size(m_map->width(), m_map->height());
        const auto place = [&](const std::vector<QPointF>& fractions) {
            std::vector<QGeoCoordinate> out;
            for (const QPointF& f : fractions) {
                out.push_back(coordinateAt(QPointF(f.x() * size.width(), f.y() * size.height())));
            }
            return out;
        };
        const std::vector<QGeoCoordinate> tailAt = place(tails);
        const std::vector<QGeoCoordinate> detAt = place(dets);
        const std::vector<QGeoCoordinate> measAt = place(meas);
        if (std::abs(view.longitude) > 179) {
            // The view really spans the date line: points lie on both sides of it.
            const auto across = [&](const QGeoCoordinate& c) {
                return (c.longitude() < 0) != (view.longitude < 0);
            };
            ASSERT_TRUE(std::any_of(tailAt.begin(), tailAt.end(), across));
            ASSERT_FALSE(std::all_of(tailAt.begin(), tailAt.end(), across));
        }
        m_tracks.clear();
        int32_t first = -1;
        int32_t last = -1;
        for (size_t i = 0; i < tailAt.size(); ++i) {
            const TrackPoint p{tailAt[i].latitude(),         tailAt[i].longitude(),           0.0, 1000,
                               static_cast<uint32_t>(i + 1), static_cast<uint8_t>(tailClass), true};
            int32_t popped = -1;
            m_tracks.addPoint(p, last, popped);
            first = first < 0 ? last : first;
        }
        m_tracks.notifyRange(first, last);
        std::vector<std::pair<QGeoCoordinate, arlink::meas_data>> detPoints;
        for (const QGeoCoordinate& c : detAt) {
            detPoints.emplace_back(c, green);
        }
        addPoints(m_dets, detPoints);
        std::vector<std::pair<QGeoCoordinate, arlink::meas_data>> measPoints;
        for (const QGeoCoordinate& c : measAt) {
            measPoints.emplace_back(c, magenta);
        }
        addPoints(m_meas, measPoints);

        const QImage shot = grab();
        for (const QGeoCoordinate& c : tailAt) {
            EXPECT_TRUE(shownNear(shot, pixelOf(c), near(tailColour))) << "tail dot at " << c.longitude();
        }
        for (const QGeoCoordinate& c : detAt) {
            EXPECT_TRUE(shownNear(shot, pixelOf(c), near(QColor(0, 255, 0))))
                << "detection at " << c.longitude();
        }
        for (const QGeoCoordinate& c : measAt) {
            EXPECT_TRUE(shownNear(shot, pixelOf(c), hueNear(300))) << "measurement at " << c.longitude();
        }
    };

    // The None map has no minimum zoom of its own: at its lowest the whole world fills the view.
    emit m_gui.model().noneMapType();
    const double lowest = eval("baseMap.minimumZoomLevel").toDouble();
    const double highest = eval("baseMap.maximumZoomLevel").toDouble();
    ASSERT_LT(lowest, 2.5);
    ASSERT_GE(highest, 19);
    for (const double zoom : {lowest, lowest + 0.4, 3.0, 3.4, 4.0, 5.0, 8.0, 12.0, 16.0, 19.0, highest}) {
        for (const View& view : views) {
            check("None", zoom, view);
        }
    }
    // The local tile set's map neither.
    emit m_gui.model().geoTIFFImportMapType();
    const double tiffLowest = eval("baseMap.minimumZoomLevel").toDouble();
    ASSERT_LT(tiffLowest, 2.5);
    for (const View& view : views) {
        check("GeoTIFF", tiffLowest, view);
    }
}

// A head is turned to its track's heading about its own centre, which stays on the track's point, so the
// track's last tail dot lies under it whatever the heading and the map's bearing.
TEST_F(MapViewTest, HeadsAreCentredOnTheirTracksAtEveryHeadingAndBearing) {
    addTracks();
    const QGeoCoordinate origin(47.6062, -122.3321);
    const auto headsPlaced = [&] {
        std::vector<QQuickItem*> heads;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (QString::fromLatin1(item->metaObject()->className())
                    .startsWith(QLatin1String("CorvaneTriangle"))) {
                heads.push_back(item);
            }
            for (QQuickItem* child : item->childItems()) {
                walk(child);
            }
        };
        walk(m_window->contentItem());
        return heads;
    };
    ASSERT_TRUE(waitFor([&] { return headsPlaced().size() == 3; }));
    for (const double bearing : {0.0, 90.0, 200.0, 315.0}) {
        SCOPED_TRACE(bearing);
        eval(QStringLiteral("baseMap.bearing = %1").arg(bearing));
        for (QQuickItem* head : headsPlaced()) {
            const uint32_t id =
                QQmlExpression(qmlContext(head), head, QStringLiteral("model.id")).evaluate().toUInt();
            SCOPED_TRACE(id);
            const QGeoCoordinate point = origin.atDistanceAndAzimuth(800.0 * id + 280.0, 20.0 * id + 10.0);
            // Waited for: the map places its items before the next frame.
            const auto centre = [&] {
                return head->mapToScene(QPointF(head->width() / 2, head->height() / 2));
            };
            const auto onPoint = [&] { return (centre() - QPointF(pixelOf(point))).manhattanLength() <= 2; };
            EXPECT_TRUE(waitFor(onPoint)) << centre().x() << "," << centre().y() << " for "
                                          << pixelOf(point).x() << "," << pixelOf(point).y();
        }
    }
}

// The operator's clicks go through the window to the label box, the head and the radar name, past every
// layer above them, the point layers included, as over the console's tile map.
TEST_F(MapViewTest, ClicksOnALabelBoxAHeadAndARadarNameReachThem) {
    emit m_gui.model().geoTIFFImportMapType();
    addTracks();
    // Short labels with one field, so that the boxes have something to click.
    m_meta.setMetaDataMask(1);
    emitRadar("guiConfigureFov", QStringLiteral("fovList()"));
    emitRadar("guiDisplayFov", QStringLiteral("true"));
    const auto itemsOf = [&](const char* type) {
        std::vector<QQuickItem*> found;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(type))) {
                found.push_back(item);
            }
            for (QQuickItem* child : item->childItems()) {
                walk(child);
            }
        };
        walk(m_window->contentItem());
        return found;
    };
    const auto centreOf = [](const QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    };
    // Placed: a box's map item moves it to its track once its size is known.
    const auto placed = [&] {
        const std::vector<QQuickItem*> boxes = itemsOf("CorvTrackMetaDataBox");
        return boxes.size() == 3 && std::all_of(boxes.begin(), boxes.end(), [&](const QQuickItem* box) {
                   return box->width() > 0 && centreOf(box).x() > box->width();
               });
    };
    ASSERT_TRUE(waitFor(placed));
    const auto idOf = [&](QQuickItem* delegate) {
        return QQmlExpression(qmlContext(delegate), delegate, QStringLiteral("model.id")).evaluate().toUInt();
    };
    // A box, and the head of another track.
    QQuickItem* box = itemsOf("CorvTrackMetaDataBox").front();
    const std::vector<QQuickItem*> heads = itemsOf("CorvaneTriangle");
    const auto other =
        std::find_if(heads.begin(), heads.end(), [&](QQuickItem* h) { return idOf(h) != idOf(box); });
    ASSERT_NE(other, heads.end());
    QQuickItem* head = *other;

    // Detections and measurements painted right under the box and the head.
    const auto coordinateAt = [&](const QPointF& at) {
        QGeoCoordinate c;
        QObject* layer = eval("overlays[4]").value<QObject*>();
        EXPECT_TRUE(QMetaObject::invokeMethod(layer, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, c),
                                              Q_ARG(QPointF, at), Q_ARG(bool, false)));
        return c;
    };
    arlink::meas_data point{};
    point.nDetections = 2;
    const std::vector<std::pair<QGeoCoordinate, arlink::meas_data>> under = {
        {coordinateAt(centreOf(box)), point}, {coordinateAt(centreOf(head)), point}};
    addPoints(m_dets, under);
    addPoints(m_meas, under);
    m_gui.model().setDisplayDet(true);
    m_gui.model().setDisplayMeas(true);
    const auto pointLayersCover = [&](const QQuickItem* item) {
        int covering = 0;
        for (const QQuickItem* layer : itemsOf("kelda::MapPointLayer")) {
            covering += layer->property("kind").toInt() != MapPointLayer::TailDots &&
                        layer->contains(layer->mapFromScene(centreOf(item)));
        }
        return covering == 2;
    };
    ASSERT_TRUE(waitFor([&] { return pointLayersCover(box) && pointLayersCover(head); }));

    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(item).toPoint());
    };
    // Rows are sorted by id, and the ids are 1 to 3.
    const auto stateOf = [&](QQuickItem* delegate) {
        return m_meta.data(m_meta.index(static_cast<int>(idOf(delegate)) - 1), TrackMetaDataModel::StateRole)
            .toInt();
    };
    const int shortState = static_cast<int>(TrackMetaDataModel::MetaDataState::SHORT);
    const int fullState = static_cast<int>(TrackMetaDataModel::MetaDataState::FULL);

    ASSERT_EQ(stateOf(box), shortState);
    click(box);
    EXPECT_EQ(stateOf(box), fullState);

    ASSERT_EQ(stateOf(head), shortState);
    click(head);
    EXPECT_EQ(stateOf(head), fullState);

    // The radar's name turns the map to the radar's heading.
    QQuickItem* name = eval("overlays[1].fovs[0].label.sourceItem").value<QQuickItem*>();
    ASSERT_NE(name, nullptr);
    click(name);
    EXPECT_NEAR(eval("baseMap.bearing").toDouble(), 45, 1e-6);
}

// Not a check: the picture of the map with local tiles, a radar's field of view, range rings and
// tracks, for looking at. Kept in the build folder.
TEST_F(MapViewTest, Screenshot) {
    emit m_gui.model().geoTIFFImportMapType();
    eval("baseMap.zoomLevel = 14");
    addTracks();
    emitRadar("guiConfigureFov", QStringLiteral("fovList()"));
    emitRadar("guiDisplayFov", QStringLiteral("true"));
    emit m_gui.model().mapDisplayWp(0, QStringLiteral("Base"), 47.6062f, -122.3421f);
    settle(1500);
    // Through the item's layer, which the software scene graph supports offscreen.
    const QSharedPointer<QQuickItemGrabResult> result = m_window->contentItem()->grabToImage();
    ASSERT_TRUE(result);
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    ASSERT_TRUE(ready.wait(3000));
    const QImage shot = result->image();
    QDir().mkpath(QStringLiteral(MAPVIEWS_SCREENSHOTS));
    EXPECT_TRUE(shot.save(QStringLiteral(MAPVIEWS_SCREENSHOTS "/map.png")));
}

} // namespace
