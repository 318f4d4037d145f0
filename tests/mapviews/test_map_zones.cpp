#include "MasksModelStandIn.h"
#include "models/mapmodels/PolygonZoneMaskModel.h"
#include "models/mapmodels/ZoneMaskModel.h"
#include "views/QmlTestSupport.h"

#include <QGeoCoordinate>
#include <QQmlExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace kelda;
using namespace kelda::test;

// The radar view of slot 0 as the zone layer sees it: its zone masks, their sectors (a fan of 5-degree
// steps at the far range) and the hard-zone option.
const QByteArray ZONE_RADAR_STAND_IN = R"(
import QtQuick 2.15
import QtPositioning 5.15
QtObject {
    property real heading: 0
    property bool zoneHardOption: false
    property var zoneMaskModel: null
    property var origin: QtPositioning.coordinate(47.6062, -122.3321)
    signal guiConfigureFov(var coordList)
    signal guiDisplayFov(bool show)
    signal guiClearFov()
    signal guiDisplayAimAssist(bool show, var coordList)
    signal guiCalculateZoneMask(bool show)
    function atRadarAzElR(az, el, r) { return origin.atDistanceAndAzimuth(r, heading + az) }
    function getRangeRings(scale) { return [] }
    function transformZoneMask(p) {
        var out = [origin.latitude, origin.longitude]
        for (var a = p[0]; a <= p[1]; a += 5) {
            var c = origin.atDistanceAndAzimuth(p[3], heading + a)
            out.push(c.latitude, c.longitude)
        }
        return out
    }
}
)";

// The map in a shown window over the masks stand-in of the GUI model, with the real polygon zone
// model and one radar's real zone-mask model. Clicks and drags go through the window.
class MapZonesTest : public ::testing::Test {
protected:
    // The order matters: both context properties and the first polygon row must exist before the
    // window is created, because the map's bindings look them up while it loads. A failed ASSERT
    // here makes gtest skip the test body.
    void SetUp() override {
        registerProgramTypes();
        m_model = m_harness.create(MASKS_MODEL_STAND_IN);
        ASSERT_NE(m_model, nullptr);
        // The cast makes the variant hold a plain QObject*, the form in which QML can use the
        // model as an object.
        m_model->setProperty("polygonZoneMaskModel", QVariant::fromValue(static_cast<QObject*>(&m_polygons)));
        m_harness.setContextProperty("guiMgrModel", m_model);
        m_radar = m_harness.create(ZONE_RADAR_STAND_IN);
        ASSERT_NE(m_radar, nullptr);
        m_radar->setProperty("zoneMaskModel", QVariant::fromValue(static_cast<QObject*>(&m_zones)));
        m_harness.setContextProperty("guiMgrRadarModel0", m_radar);
        // The zone being drawn is in the list before the map shows it, as the back end adds it.
        m_polygons.addData(PolygonZoneData(QString(), nullptr, PolygonZoneData::AGL_UNLIMITED_M, 0, true));
        m_capture = std::make_unique<QtMessageCapture>();
        m_window = qobject_cast<QQuickWindow*>(
            m_harness.create("import QtQuick 2.15\nimport QtQuick.Window 2.15\nWindow { width: 800; height: "
                             "600; visible: true\n CorvMap { objectName: \"map\"; sidePanelWidth: 300 } }"));
        ASSERT_NE(m_window, nullptr);
        // The window has to be on screen before the tests send it clicks or rely on items being
        // laid out by its polish.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        m_map = m_window->findChild<QQuickItem*>(QStringLiteral("map"));
        ASSERT_NE(m_map, nullptr);
        // A fixed zoom ties pixels to degrees, which the tests with nearby clicks and marker
        // positions depend on.
        eval("baseMap.zoomLevel = 16");
        model("drawZoneMaskLayer(true)");
        // The zone being drawn has its group on the map before anything is drawn into it.
        ASSERT_TRUE(waitFor([&] { return !named("polygonZone").isEmpty(); }));
    }
    // Makes every test also a check for QML messages: a binding error or warning fails it even
    // when all its own expectations held.
    void TearDown() override {
        const QStringList messages = qmlMessages(m_capture->messages());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }

    // Evaluates in the scope object's own QML context, so ids of its document, such as baseMap,
    // resolve as well as its properties. With a null scope or a QML error the test is marked
    // failed but goes on; a null scope yields an invalid variant, which reads as 0 or false.
    QVariant evalOn(QObject* scope, const QString& expression) {
        if (!scope) {
            ADD_FAILURE() << "no object for " << expression.toStdString();
            return QVariant();
        }
        QQmlExpression expr(qmlContext(scope), scope, expression);
        QVariant value = expr.evaluate();
        EXPECT_FALSE(expr.hasError())
            << expression.toStdString() << ": " << expr.error().toString().toStdString();
        // Script arrays and objects can arrive wrapped in a QJSValue; unwrapping them lets callers
        // use the ordinary QVariant conversions.
        return value.canConvert<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    }
    QVariant eval(const char* expression) { return evalOn(m_map, QString::fromLatin1(expression)); }
    // Changes the GUI model or calls into it, then runs pending events so that queued reactions in
    // the map are done before the next check.
    void model(const char* expression) {
        evalOn(m_model, QString::fromLatin1(expression));
        QCoreApplication::processEvents();
    }
    int calls(const char* name) {
        return evalOn(m_model, QStringLiteral("callsOf('%1').length").arg(QLatin1String(name))).toInt();
    }

    // The drawing of zone row 0 begins, as the back end starts it for a new zone.
    void startDrawing() {
        model("drawingPolygon = true");
        model("polygonZoneItemsSelected(0)");
        model("enableMaskCreateToolTip(true)");
        model("showPolygonMarkers(true)");
    }
    void rightClick(QPoint at) {
        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }
    // The map's own conversion supplies the expected value, so the tests need no projection
    // arithmetic. It holds only for the current centre and zoom.
    QGeoCoordinate coordinateAt(QPoint at) {
        return evalOn(m_map, QStringLiteral("overlays[0].toCoordinate(Qt.point(%1, %2), false)")
                                 .arg(at.x())
                                 .arg(at.y()))
            .value<QGeoCoordinate>();
    }
    // The expression runs in the layer's context, where QtPositioning must resolve. Twelve
    // significant digits keep about nine decimals of a longitude; the default of six would turn
    // -122.332145 into -122.332, many metres off. The result is rounded to a whole pixel.
    QPoint pixelOf(const QGeoCoordinate& c) {
        QObject* layer = eval("overlays[0]").value<QObject*>();
        return evalOn(layer, QStringLiteral("fromCoordinate(QtPositioning.coordinate(%1, %2), false)")
                                 .arg(c.latitude(), 0, 'g', 12)
                                 .arg(c.longitude(), 0, 'g', 12))
            .toPointF()
            .toPoint();
    }
    // The map items named `name`, wherever the item views put them.
    static void collect(QObject* from, const QString& name, QSet<QObject*>& found, QSet<QObject*>& seen) {
        // An object can be reached both as a QObject child and as a visual child, so the seen set
        // stops repeated visits and endless recursion.
        if (!from || seen.contains(from)) {
            return;
        }
        seen.insert(from);
        if (from->objectName() == name) {
            found.insert(from);
        }
        for (QObject* child : from->children()) {
            collect(child, name, found, seen);
        }
        // Visual parent and QObject parent can differ for an item, so its childItems are walked in
        // addition to its children.
        if (auto* item = qobject_cast<QQuickItem*>(from)) {
            for (QQuickItem* child : item->childItems()) {
                collect(child, name, found, seen);
            }
        }
    }
    // Searches the window's items and also the engine's children, sharing one seen set. The list
    // comes from a QSet, so its order is unspecified: callers must not take position for row,
    // which is why group() compares each item's index.
    QList<QObject*> named(const char* name) {
        QSet<QObject*> found;
        QSet<QObject*> seen;
        collect(m_window->contentItem(), QString::fromLatin1(name), found, seen);
        collect(&m_harness.engine(), QString::fromLatin1(name), found, seen);
        return found.values();
    }
    // The map's group of zone row `row`.
    QObject* group(int row) {
        for (QObject* g : named("polygonZone")) {
            if (evalOn(g, QStringLiteral("index")).toInt() == row) {
                return g;
            }
        }
        ADD_FAILURE() << "no polygon group of row " << row;
        return nullptr;
    }
    // Whether a shown point marker is centred on `at`.
    bool markerAt(QPoint at) {
        // A std::function is used because the lambda calls itself. The marker's class is matched
        // by its name, and a centre up to 2 pixels away, x and y differences added, still counts,
        // which absorbs rounding.
        std::function<bool(QQuickItem*)> search = [&](QQuickItem* item) {
            if (item->inherits("QDeclarativeGeoMapQuickItem") && item->isVisible() &&
                (centreOf(item) - at).manhattanLength() <= 2) {
                return true;
            }
            const QList<QQuickItem*> children = item->childItems();
            return std::any_of(children.begin(), children.end(), search);
        };
        return search(m_window->contentItem());
    }
    // Read from the map's items, whereas points() reads the C++ model; checking both shows whether
    // the two agree. While a zone is open its points are in the line, and after closing they are
    // in the polygon.
    int lineLength() { return evalOn(group(0), QStringLiteral("polyline.pathLength()")).toInt(); }
    int polygonLength() { return evalOn(group(0), QStringLiteral("polygon.path.length")).toInt(); }
    int points() { return m_polygons.getCoordsModel(0)->count(); }
    bool tooltipShown() { return eval("overlays[0].tooltip.visible").toBool(); }

    // A triangle right-clicked onto the map.
    const QPoint m_corners[3] = {{400, 300}, {500, 300}, {450, 380}};
    void drawTriangle() {
        for (const QPoint& p : m_corners) {
            rightClick(p);
        }
        ASSERT_EQ(points(), 3);
    }

    // Members are destroyed in reverse order, so the capture and both zone models go before the
    // harness. The raw pointers below are not deleted by the fixture.
    QmlHarness m_harness;
    PolygonZoneMaskModel m_polygons;
    ZoneMaskModel m_zones;
    QObject* m_model = nullptr;
    QObject* m_radar = nullptr;
    std::unique_ptr<QtMessageCapture> m_capture;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_map = nullptr;
};

TEST_F(MapZonesTest, RightClicksDrawAPolygonAndAClickOnTheFirstPointClosesIt) {
    startDrawing();
    QTest::mouseMove(m_window, QPoint(300, 200));
    QCoreApplication::processEvents();
    EXPECT_TRUE(tooltipShown());
    EXPECT_EQ(eval("overlays[0].tooltip.text").toString(), QStringLiteral("Right click on map to begin"));
    EXPECT_EQ(eval("overlays[0].tooltip.x").toInt(), 300);
    // The hint sits 20 pixels below the pointer: 200 + 20 = 220.
    EXPECT_EQ(eval("overlays[0].tooltip.y").toInt(), 220);

    rightClick(m_corners[0]);
    // The first point ends the hint.
    QTest::mouseMove(m_window, QPoint(320, 210));
    EXPECT_FALSE(tooltipShown());
    rightClick(m_corners[1]);
    rightClick(m_corners[2]);
    EXPECT_EQ(points(), 3);
    EXPECT_EQ(lineLength(), 3);
    EXPECT_EQ(polygonLength(), 0);
    EXPECT_TRUE(evalOn(group(0), QStringLiteral("showMarkers")).toBool());
    const QGeoCoordinate second = m_polygons.getCoordsModel(0)->coordinateAt(1);
    // A difference of 1e-9 degrees is about a tenth of a millimetre, so the clicked coordinate has
    // to reach the model practically unrounded.
    EXPECT_NEAR(second.latitude(), coordinateAt(m_corners[1]).latitude(), 1e-9);
    EXPECT_NEAR(second.longitude(), coordinateAt(m_corners[1]).longitude(), 1e-9);

    // On the first point again: refused as a duplicate, and the polygon closes.
    rightClick(m_corners[0]);
    EXPECT_EQ(points(), 3);
    EXPECT_EQ(polygonLength(), 3);
    EXPECT_EQ(lineLength(), 0);
    EXPECT_EQ(calls("doneAddingMarkers"), 1);

    // Once the back end has left drawing, right clicks add nothing.
    model("drawingPolygon = false");
    rightClick(QPoint(600, 200));
    EXPECT_EQ(points(), 3);
    EXPECT_EQ(calls("doneAddingMarkers"), 1);
}

TEST_F(MapZonesTest, AClickNearTheFirstPointClosesThePolygonWithoutKeepingThatPoint) {
    startDrawing();
    drawTriangle();
    const QGeoCoordinate first = m_polygons.getCoordsModel(0)->coordinateAt(0);
    // An offset of 0.0001 degrees of latitude is about 11 metres. Rounding to a pixel shifts it a
    // little, so the next asserts confirm that the click is neither on the first corner's pixel
    // nor 0.0002 degrees or more away.
    const QPoint near = pixelOf(QGeoCoordinate(first.latitude() + 0.0001, first.longitude()));
    ASSERT_NE(near, m_corners[0]);
    const QGeoCoordinate clicked = coordinateAt(near);
    ASSERT_LT(std::fabs(clicked.latitude() - first.latitude()), 0.0002);
    rightClick(near);
    EXPECT_EQ(points(), 3);
    EXPECT_EQ(polygonLength(), 3);
    EXPECT_EQ(lineLength(), 0);
    EXPECT_EQ(calls("doneAddingMarkers"), 1);
}

TEST_F(MapZonesTest, UndoOfTheOnlyPointBringsTheHintBack) {
    startDrawing();
    rightClick(m_corners[0]);
    EXPECT_EQ(lineLength(), 1);
    QTest::mouseMove(m_window, QPoint(300, 200));
    EXPECT_FALSE(tooltipShown());
    // Undo has two halves, played in turn: the polygon model loses the point, then the call on the
    // GUI model lets the map shorten its line.
    m_polygons.removeLastMarker(0);
    model("removeLastMarker(0)");
    EXPECT_EQ(lineLength(), 0);
    QTest::mouseMove(m_window, QPoint(310, 200));
    QCoreApplication::processEvents();
    EXPECT_TRUE(tooltipShown());
    // A second undo has nothing left to take.
    model("removeLastMarker(0)");
    EXPECT_EQ(lineLength(), 0);
}

TEST_F(MapZonesTest, DraggingAPointMovesItInTheModelAndOnTheMapWithTheMapHeldStill) {
    startDrawing();
    drawTriangle();
    // Closes the triangle first, since the drag is checked on the finished polygon's path.
    rightClick(m_corners[0]);
    ASSERT_EQ(polygonLength(), 3);
    model("drawingPolygon = false");
    model("editingPolygon = true");
    const QVariant centre = eval("baseMap.center");
    // A point's marker takes its place on the map at the window's next polish; pressed before, the press
    // would fall on the map.
    ASSERT_TRUE(waitFor([&] { return markerAt(m_corners[1]); }));

    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, m_corners[1]);
    EXPECT_EQ(eval("selectedMarkerIndex").toInt(), 1);
    EXPECT_FALSE(eval("baseMap.gesture.enabled").toBool());
    QTest::mouseMove(m_window, QPoint(520, 320));
    QTest::mouseMove(m_window, QPoint(540, 340));
    // The release lies 10 pixels beyond the last move in x and y, and the expected coordinate is
    // that of the release, so the end of the drag has to count too.
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(550, 350));
    QCoreApplication::processEvents();
    EXPECT_EQ(eval("selectedMarkerIndex").toInt(), -1);
    EXPECT_TRUE(eval("baseMap.gesture.enabled").toBool());
    EXPECT_EQ(eval("baseMap.center"), centre);

    // Converting after the drag is valid because the centre was just shown to be unchanged; a
    // panned map would give another coordinate for this pixel.
    const QGeoCoordinate target = coordinateAt(QPoint(550, 350));
    const QGeoCoordinate moved = m_polygons.getCoordsModel(0)->coordinateAt(1);
    EXPECT_NEAR(moved.latitude(), target.latitude(), 1e-9);
    EXPECT_NEAR(moved.longitude(), target.longitude(), 1e-9);
    EXPECT_NEAR(evalOn(group(0), QStringLiteral("polygon.path[1].latitude")).toDouble(), target.latitude(),
                1e-9);
    // Still three points: the drag replaced the coordinate at index 1 and added none.
    EXPECT_EQ(m_polygons.getCoordsModel(0)->count(), 3);

    // Not while editing: a press on a point moves nothing.
    model("editingPolygon = false");
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, m_corners[0]);
    EXPECT_EQ(eval("selectedMarkerIndex").toInt(), -1);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, m_corners[0]);
}

TEST_F(MapZonesTest, ZonesAreFilledByTheirStateAndHardZonesByTheirRadarsConnection) {
    // Polygon zones: the one being edited, a disabled one, one with a height limit, one without.
    m_polygons.addData(PolygonZoneData(QStringLiteral("off"), nullptr, 300.0f, 1, false, false));
    m_polygons.addData(PolygonZoneData(QStringLiteral("low"), nullptr, 300.0f, 2));
    m_polygons.addData(PolygonZoneData(QStringLiteral("open"), nullptr, PolygonZoneData::AGL_UNLIMITED_M, 3));
    QCoreApplication::processEvents();
    // Indexed by row, with row 0 being the zone from SetUp. Rows 1 and 2 share the 300 limit and
    // differ in being enabled, while rows 2 and 3 differ in the limit. Qt reads eight digits as
    // alpha first, so row 1 is fully transparent.
    const char* fills[] = {"#87ceeb", "#00000000", "#e3acfe", "#ffffff"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(evalOn(group(row), QStringLiteral("polyColor")).value<QColor>(), QColor(fills[row]));
    }
    // Each fill has a border of its own.
    EXPECT_NE(evalOn(group(1), QStringLiteral("borderColor")),
              evalOn(group(2), QStringLiteral("borderColor")));

    ZoneData hard;
    hard.name = QStringLiteral("wall");
    hard.azMin = -20;
    hard.azMax = 20;
    hard.rangeMin = 100;
    hard.rangeMax = 600;
    hard.maskType = 1;
    m_zones.addData(hard);
    QCoreApplication::processEvents();
    const auto sectors = named("zoneSector");
    ASSERT_EQ(sectors.size(), 1);
    QObject* sector = sectors.first();
    // The sector item exists as soon as the zone is added, but its path stays empty until the
    // radar asks for the masks.
    EXPECT_EQ(evalOn(sector, QStringLiteral("path.length")).toInt(), 0);
    evalOn(m_radar, QStringLiteral("guiCalculateZoneMask(true)"));
    EXPECT_EQ(evalOn(sector, QStringLiteral("path.length")).toInt(), 10);
    EXPECT_EQ(evalOn(sector, QStringLiteral("color")).value<QColor>(), QColor("black"));
    // With the hard option off, connecting slot 0 turns the hard zone from black to white;
    // switching the option on makes it black again while the connection stays.
    model("zoneRadarConnection(0, true)");
    EXPECT_EQ(evalOn(sector, QStringLiteral("color")).value<QColor>(), QColor("white"));
    m_radar->setProperty("zoneHardOption", true);
    EXPECT_EQ(evalOn(sector, QStringLiteral("color")).value<QColor>(), QColor("black"));
    evalOn(m_radar, QStringLiteral("guiCalculateZoneMask(false)"));
    EXPECT_EQ(evalOn(sector, QStringLiteral("path.length")).toInt(), 0);
}

} // namespace
