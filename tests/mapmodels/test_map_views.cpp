#include "MapModelsTestSupport.h"

#include "models/maptracks/MapModelTypes.h"
#include "models/maptracks/TrackMetaDataModel.h"

#include <QDir>
#include <QFile>
#include <QGeoCoordinate>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace kelda::test {

// Stand-in for the GUI manager's data model: the members the label views read and call.
class FakeGuiMgrModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double logicalDpi MEMBER m_logicalDpi CONSTANT)
    Q_PROPERTY(bool engMode MEMBER m_engMode)
    Q_PROPERTY(QString selectedLabel MEMBER m_selectedLabel)
    Q_PROPERTY(int metaDataMask MEMBER m_metaDataMask)

public:
    // The density is a constant property that sends no change signal, so it is fixed before the
    // view loads. show() makes a new object for another density.
    explicit FakeGuiMgrModel(double logicalDpi) : m_logicalDpi(logicalDpi) {}

    // Read by the console's style.
    Q_INVOKABLE QString getAppVersion() const { return QStringLiteral("0.1.0"); }
    Q_INVOKABLE QString getAppPlatform() const { return QStringLiteral("test"); }

    // Keeps each call as one text of time, id, radar index and version, such as "1700000000123 3 1
    // 0.1.0". The time passes through a QVariant and is read as 64 bits, since it does not fit an
    // int.
    Q_INVOKABLE void generateLabel(const QVariant& time, uint id, int radarIdx, const QString& version) {
        m_labels << QStringLiteral("%1 %2 %3 %4").arg(time.toLongLong()).arg(id).arg(radarIdx).arg(version);
    }

    double m_logicalDpi;
    // The tests write this and the next two members directly and no signal follows. QML sees a new
    // value only when it reads the property again, as a click handler does.
    bool m_engMode = false;
    QString m_selectedLabel;
    int m_metaDataMask = 0;
    QStringList m_labels;
};

// Stand-in for the GUI manager's controller: the events the views raise.
class FakeGuiMgr : public QObject {
    Q_OBJECT

public:
    // Names are kept in order and the tests compare the whole list, so an event raised twice fails
    // as well as a missing one.
    Q_INVOKABLE void raise(const QString& name) { m_raised << name; }
    QStringList m_raised;
};

namespace {

using State = TrackMetaDataModel::MetaDataState;

const QString DOUBLES = QStringLiteral(MAPMODELS_QML_DOUBLES);

// The item of that name in the visual tree below `root`: delegates of a Repeater are children of the
// item they are placed in, not of the object that made them.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    // A null root is allowed so that searches can be chained: item() passes the result of one as
    // the root of the next.
    if (root == nullptr) {
        return nullptr;
    }
    // Depth first, and the first match wins. Names such as "head" occur once per track, so a
    // search for them has to start at the track's own item.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

class MapViews : public QtWarningsFail {
protected:
    // Runs once, before the first test. The types must be registered before any QML is loaded, and
    // the directory must exist because QImage::save does not create it.
    static void SetUpTestSuite() {
        registerMapModelTypes();
        QDir().mkpath(QStringLiteral(MAPMODELS_SCREENSHOTS));
    }

    void SetUp() override {
        // The base comes first, so that a warning raised while the tracks are added already
        // counts.
        QtWarningsFail::SetUp();
        // Track 3 becomes row 0 with mask 3, and track 8 becomes row 1 with mask 1. The tests use
        // these row numbers directly.
        m_tracks.model.addOrUpdate(track(3, 5, bit(0) | bit(1)));
        m_tracks.model.addOrUpdate(track(8, 8, bit(0)));
    }

    static int bit(int n) { return 1 << n; }

    static TrackMetaData track(uint32_t id, uint8_t colour, int32_t mask) {
        TrackMetaData t;
        t.radarIdx = 1;
        t.id = id;
        t.metaDataMask = mask;
        t.confidence = 91.0f;
        t.time = 1700000000123;
        t.startTime = t.time - 65000;
        t.position = QGeoCoordinate(48.1, 11.5, 300.0);
        // Class and colour take the same number: 5 is drawn as #8ACA74 and 8 as #C0C0C0 in the
        // colour test.
        t.trackClass = colour;
        t.trackColor = colour;
        t.heading = 90.0;
        return t;
    }

    // Shows a view of the harness `file` with the given screen density.
    void show(const char* file, double logicalDpi = 96.0) {
        // This replaces the object that the QML of an earlier view still refers to, so a test that
        // calls show() again must reset m_view first.
        m_guiMgrModel = std::make_unique<FakeGuiMgrModel>(logicalDpi);
        m_view = std::make_unique<QQuickView>();
        QQmlEngine* engine = m_view->engine();
        // The console's own style when the program has one, else the stand-in.
        if (!QFile::exists(QStringLiteral(":/style/qmldir"))) {
            engine->addImportPath(DOUBLES);
        } else {
            engine->addImportPath(QStringLiteral("qrc:/"));
        }
        // Context properties and import paths are set before setSource, because the bindings are
        // evaluated while the file loads. A name unknown at that moment gives a QML warning, which
        // fails the test.
        engine->rootContext()->setContextProperty(QStringLiteral("guiMgrModel"), m_guiMgrModel.get());
        engine->rootContext()->setContextProperty(QStringLiteral("guiMgr"), &m_guiMgr);
        engine->rootContext()->setContextProperty(QStringLiteral("trackMetaModel"), &m_tracks.model);
        m_view->setSource(QUrl::fromLocalFile(DOUBLES + QLatin1Char('/') + QLatin1String(file)));
        // A failed ASSERT leaves show() alone, not the test that called it.
        ASSERT_EQ(m_view->status(), QQuickView::Ready);
        m_view->show();
        // Clicks and grabs need a window that is really on its (offscreen) screen, which happens
        // some time after show().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    QQuickItem* item(const QString& track, const char* name) const {
        return findItem(findItem(m_view->rootObject(), track), QLatin1String(name));
    }

    void clickOn(QQuickItem* target, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(target, nullptr);
        // Scene coordinates are also window coordinates in a QQuickView, so the mapped centre can
        // be clicked directly once rounded to whole pixels.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, modifiers, centre.toPoint());
    }

    State stateOf(int row) const {
        return static_cast<State>(m_tracks.model.index(row).data(TrackMetaDataModel::StateRole).toInt());
    }
    void setState(int row, State s) {
        m_tracks.model.setData(m_tracks.model.index(row), static_cast<int>(s), TrackMetaDataModel::StateRole);
    }

    // The window as drawn: a grab through the item's layer, which the software scene graph supports
    // offscreen.
    QImage grab() {
        const QSharedPointer<QQuickItemGrabResult> result = m_view->rootObject()->grabToImage();
        if (!result) {
            return {};
        }
        // The grab completes with a later frame, so the image is not there yet. The spy is
        // connected before the event loop runs again and cannot miss the signal. Every failure
        // returns a null image, which screenshot() turns into a test failure.
        QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
        if (!ready.wait(30000)) {
            return {};
        }
        return result->image();
    }

    void screenshot(const char* name) {
        const QImage image = grab();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QStringLiteral(MAPMODELS_SCREENSHOTS "/%1.png").arg(QLatin1String(name))));
    }

    Tested<TrackMetaDataModel> m_tracks;
    std::unique_ptr<FakeGuiMgrModel> m_guiMgrModel;
    FakeGuiMgr m_guiMgr;
    // Declared last and so destroyed first: the view goes before the objects its context
    // properties point to.
    std::unique_ptr<QQuickView> m_view;
};

TEST_F(MapViews, AHeadClickCyclesItsLabelAndSkipsAnEmptyShortLabel) {
    struct Case {
        State before;
        int mask;
        State after;
    };
    // Mask 1 walks the full cycle from SHORT to FULL to NONE and back to SHORT. With mask 0 the
    // short label would be empty, so NONE goes straight to FULL.
    const Case cases[] = {{State::SHORT, 1, State::FULL},
                          {State::FULL, 1, State::NONE},
                          {State::NONE, 1, State::SHORT},
                          {State::NONE, 0, State::FULL},
                          {State::SHORT, 0, State::FULL}};
    show("TrackLabelsHarness.qml");
    for (const Case& c : cases) {
        // State and mask in one number: the tens give the state, the last digit the mask.
        SCOPED_TRACE(static_cast<int>(c.before) * 10 + c.mask);
        setState(0, c.before);
        // Set before each case, so that a click which clears the flag can be told from one which
        // leaves it.
        m_tracks.model.setData(m_tracks.model.index(0), true, TrackMetaDataModel::AutoHiddenRole);
        m_guiMgrModel->m_metaDataMask = c.mask;
        m_guiMgr.m_raised.clear();
        clickOn(item(QStringLiteral("track3"), "head"));
        EXPECT_EQ(stateOf(0), c.after);
        // Out of NONE the operator owns the label; otherwise the flag is left alone.
        EXPECT_EQ(m_tracks.model.index(0).data(TrackMetaDataModel::AutoHiddenRole).toBool(),
                  c.before != State::NONE);
        EXPECT_EQ(m_guiMgr.m_raised, QStringList{QStringLiteral("MetaDataStateChanged")});
    }
    EXPECT_EQ(stateOf(1), State::SHORT) << "the other track's label";
}

TEST_F(MapViews, ABoxClickCyclesTheLabelUnlessAnEngineerCtrlClicksWithAClassChosen) {
    struct Case {
        const char* what;
        bool engMode;
        const char* selected;
        Qt::KeyboardModifiers modifiers;
        bool writesArtifact;
    };
    // Writing an artifact takes three things: engineering mode, a chosen class and Ctrl. Each of
    // the first three cases lacks exactly one of them, the last has all.
    const Case cases[] = {
        {"operator", false, "airborne/uas", Qt::ControlModifier, false},
        {"engineer without Ctrl", true, "airborne/uas", Qt::NoModifier, false},
        {"engineer without a class", true, "", Qt::ControlModifier, false},
        {"engineer labelling", true, "airborne/uas", Qt::ControlModifier, true},
    };
    show("TrackLabelsHarness.qml");
    QQuickItem* box = item(QStringLiteral("track3"), "box");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to SHORT for each case, so that a cycling click shows as FULL and a labelling click
        // as no change.
        setState(0, State::SHORT);
        m_guiMgrModel->m_engMode = c.engMode;
        m_guiMgrModel->m_selectedLabel = QString::fromUtf8(c.selected);
        m_guiMgrModel->m_labels.clear();
        m_guiMgr.m_raised.clear();
        clickOn(box, c.modifiers);
        if (c.writesArtifact) {
            EXPECT_EQ(m_guiMgrModel->m_labels, QStringList{QStringLiteral("1700000000123 3 1 0.1.0")});
            EXPECT_EQ(stateOf(0), State::SHORT);
            EXPECT_TRUE(m_guiMgr.m_raised.isEmpty());
            EXPECT_TRUE(box->property("artifactWritten").toBool());
        } else {
            EXPECT_TRUE(m_guiMgrModel->m_labels.isEmpty());
            EXPECT_EQ(stateOf(0), State::FULL);
            EXPECT_EQ(m_guiMgr.m_raised, QStringList{QStringLiteral("MetaDataStateChanged")});
        }
    }
    // The labelling case is last in the table, so the picture shows the box after its artifact was
    // written.
    screenshot("track_labels_artifact");
}

TEST_F(MapViews, ABoxFollowsItsLabelTextAndIsGoneWithoutOne) {
    show("TrackLabelsHarness.qml");
    QQuickItem* box = item(QStringLiteral("track3"), "box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    const qreal shortHeight = box->height();
    EXPECT_GT(box->width(), 10.0);

    setState(0, State::FULL);
    m_tracks.model.setMetaDataMask(bit(0) | bit(1));
    // Nine times as many lines, but only four times the height is asked for, which leaves room for
    // margins and font differences.
    EXPECT_GT(box->height(), 4 * shortHeight) << "eighteen lines in place of two";
    screenshot("track_labels_full");

    setState(0, State::NONE);
    m_tracks.model.setMetaDataMask(bit(0) | bit(1));
    EXPECT_FALSE(box->isVisible());

    // An empty short label: no box to see or to click, not even at the one point a 0 by 0 item contains.
    setState(0, State::SHORT);
    m_tracks.model.setMetaDataMask(0);
    // Unlike NONE, an empty short label leaves the item visible and shrinks it to nothing, so
    // visibility alone would not tell the two apart.
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->width(), 0.0);
    EXPECT_EQ(box->height(), 0.0);
    const QPointF where = box->mapToScene(QPointF(0, 0));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, where.toPoint());
    // A click that reached the box would have moved the label on to FULL.
    EXPECT_EQ(stateOf(0), State::SHORT);
}

TEST_F(MapViews, TheHeadIsDrawnInItsClassColourAndScaledOnDenseScreens) {
    show("TrackLabelsHarness.qml", 144.0);
    QQuickItem* head = item(QStringLiteral("track3"), "head");
    ASSERT_NE(head, nullptr);
    // Sizes grow with density over 96: 144 / 96 = 1.5, so the base size of 13 by 24 becomes 19.5
    // by 36.
    EXPECT_DOUBLE_EQ(head->width(), 19.5);
    EXPECT_DOUBLE_EQ(head->height(), 36.0);
    screenshot("track_labels_dense");

    const QImage image = grab();
    // The heart of the triangle holds the class colour: Bird, then Undeclared.
    const QPointF centre = head->mapToScene(QPointF(head->width() / 2, head->height() / 2));
    // A scene point serves as a pixel position here as long as the root item starts at the
    // window's corner and one unit is one pixel.
    EXPECT_EQ(QColor(image.pixel(centre.toPoint())), QColor(QStringLiteral("#8ACA74")));
    QQuickItem* other = item(QStringLiteral("track8"), "head");
    const QPointF otherCentre = other->mapToScene(QPointF(other->width() / 2, other->height() / 2));
    EXPECT_EQ(QColor(image.pixel(otherCentre.toPoint())), QColor(QStringLiteral("#C0C0C0")));

    m_view.reset();
    show("TrackLabelsHarness.qml", 96.0);
    // The earlier pointer died with the first view, so the item is looked up again.
    head = item(QStringLiteral("track3"), "head");
    EXPECT_DOUBLE_EQ(head->width(), 13.0);
    EXPECT_DOUBLE_EQ(head->height(), 24.0);
    screenshot("track_labels");
}

TEST_F(MapViews, TheLegendOpensOnItsHeaderAndRecolorsAClass) {
    show("LegendHarness.qml");
    QQuickItem* legend = findItem(m_view->rootObject(), QStringLiteral("legend"));
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->property("open").toBool());
    const qreal closedHeight = legend->height();
    screenshot("legend_closed");

    // Ten units below the top edge lies the header. The point is taken while the legend is closed
    // and used again at the end to close it.
    const QPointF header = legend->mapToScene(QPointF(legend->width() / 2, 10));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, header.toPoint());
    // The animation is known by its id, which is visible only inside the legend's own QML context,
    // so an expression evaluated there asks for its state.
    QQmlExpression opening(qmlContext(legend), legend, QStringLiteral("openAnimation.running"));
    // Both conditions are needed: the height passes the mark of 9 * 15 = 135 extra units while the
    // animation may still be running, and before it starts it is not running either.
    QTRY_VERIFY_WITH_TIMEOUT(legend->height() > closedHeight + 9 * 15 && !opening.evaluate().toBool(), 30000);
    EXPECT_TRUE(legend->property("open").toBool());
    screenshot("legend_open");

    QQuickItem* bird = findItem(legend, QStringLiteral("swatch5"));
    ASSERT_NE(bird, nullptr);
    EXPECT_EQ(bird->property("color").value<QColor>(), QColor(QStringLiteral("#8ACA74")));
    QObject* dialog = nullptr;
    // The dialog is not an item of the visual tree, so it is sought among the QObject children by
    // its title.
    for (QObject* child : legend->findChildren<QObject*>()) {
        if (child->property("title").toString() == QLatin1String("Select a color")) {
            dialog = child;
        }
    }
    ASSERT_NE(dialog, nullptr);
    // Accepting without a swatch chosen changes nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "accept"));
    clickOn(bird);
    // A click on the swatch loads the class's present colour into the dialog. The next line then
    // stands for the user's choice.
    EXPECT_EQ(dialog->property("color").value<QColor>(), QColor(QStringLiteral("#8ACA74")));
    dialog->setProperty("color", QColor(QStringLiteral("#123456")));
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "accept"));
    EXPECT_EQ(bird->property("color").value<QColor>(), QColor(QStringLiteral("#123456")));
    const QVariantList selections = m_view->rootObject()->property("selections").toList();
    // Exactly one entry also proves that the earlier accept, with no swatch chosen, reported
    // nothing.
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0].toList(), (QVariantList{5, QStringLiteral("#123456")}));

    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, header.toPoint());
    // Closed at once, then folded by its animation.
    QTRY_VERIFY_WITH_TIMEOUT(!legend->property("open").toBool(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(legend->height(), closedHeight, 30000);
}

} // namespace
} // namespace kelda::test

#include "test_map_views.moc"
