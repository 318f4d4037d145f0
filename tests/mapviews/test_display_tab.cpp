/*
 * Drives the display settings through the GUI manager's model and checks which configuration
 * copies reach the probe that plays the configuration manager. A test builds a harness, which
 * resets the shared Config to its defaults, changes Config where it needs other starting values,
 * and then calls start(), whose entry into the tab loads them. After a model call or a raised
 * event, applied() returns the copies sent since its previous call, having made them current and
 * answered them. Later changes in the same test are therefore judged against what the earlier ones
 * stored.
 */
#include "DisplayTabHarness.h"

#include <QFile>
#include <QSignalSpy>

#include <cmath>

#include <functional>

namespace {

using namespace kelda;
using namespace kelda::test;
using Id = GuiMgrModel::DisplayTabConfigId;

// The steps run in order on one harness, so a step starts from whatever the last stored step left.
// The heading steps show the tolerance: with 120.0 stored, a move of 0.04 sends nothing and a move
// of 0.1 is sent.
TEST(DisplayTab, SettingsAreStoredOnlyWhenTheyChangeBeyondTheirTolerance) {
    struct Step {
        const char* what;
        std::function<void(DisplayTabHarness&)> act;
        bool stored;
        // Null for the steps that store nothing. Calling it then would throw
        // std::bad_function_call, so the loop looks at `stored` first.
        std::function<bool(const Config&)> holds;
    };
    const std::vector<Step> steps = {
        {"track tail 15", [](DisplayTabHarness& h) { h.model().sendGuiTrackTailUpdated(15); }, true,
         [](const Config& c) { return c.display.trackTailSec == 15; }},
        {"track tail 15 again", [](DisplayTabHarness& h) { h.model().sendGuiTrackTailUpdated(15); }, false,
         nullptr},
        {"heading of slot 2 to 120",
         [](DisplayTabHarness& h) {
             // The selected slot stays in force, so the later heading steps, which select nothing,
             // edit slot 2 as well.
             h.model().headingRadarSelect(2);
             h.model().sendGuiHeadingUpdated(120.0);
         },
         true,
         [](const Config& c) {
             return c.radars[2].physical.headingDegree == 120.0f &&
                    c.radars[0].physical.headingDegree != 120.0f;
         }},
        {"heading 120.04", [](DisplayTabHarness& h) { h.model().sendGuiHeadingUpdated(120.04); }, false,
         nullptr},
        {"heading 120.1", [](DisplayTabHarness& h) { h.model().sendGuiHeadingUpdated(120.1); }, true,
         [](const Config& c) { return qFuzzyCompare(c.radars[2].physical.headingDegree, 120.1f); }},
        {"AGL minimum 30", [](DisplayTabHarness& h) { h.model().sendGuiTrackFilterAglMinUpdated(40.0); },
         true, [](const Config& c) { return c.display.trackFiltering.trackFilterAglMin == 40.0; }},
        {"AGL minimum up by exactly 0.05",
         [](DisplayTabHarness& h) { h.model().sendGuiTrackFilterAglMinUpdated(40.05); }, false, nullptr},
        {"AGL minimum NaN",
         [](DisplayTabHarness& h) { h.model().sendGuiTrackFilterAglMinUpdated(std::nan("")); }, false,
         nullptr},
        {"velocity maximum 250",
         [](DisplayTabHarness& h) { h.model().sendGuiTrackFilterVelMaxUpdated(250.0f); }, true,
         [](const Config& c) { return c.display.trackFiltering.trackFilterVelMax == 250.0f; }},
        {"RCS check on", [](DisplayTabHarness& h) { h.model().sendGuiTrackFilterRcsEnableUpdated(true); },
         true, [](const Config& c) { return c.display.trackFiltering.trackFilterRcsCheck; }},
        {"confidence 40", [](DisplayTabHarness& h) { h.model().sendGuiTrackFilterConfUpdated(40); }, true,
         [](const Config& c) { return c.display.trackFiltering.trackFilterConf == 40; }},
        {"class selection mask 0 from the view",
         [](DisplayTabHarness& h) { h.model().sendGuiDisplaySettingUpdated(Id::CLASS_SELECTED_MASK, 0u); },
         true, [](const Config& c) { return c.display.classifier.classSelectionMask == 0; }},
        {"an id outside the table",
         [](DisplayTabHarness& h) { h.model().sendGuiDisplaySettingUpdated(static_cast<Id>(21), 5u); }, false,
         nullptr},
        {"metadata mask",
         [](DisplayTabHarness& h) {
             // The mask has to be in the model before the event is raised, because the event
             // carries nothing but its name.
             h.model().setMetaDataMask(0b101);
             h.raise("MetaDataMaskChanged");
         },
         true, [](const Config& c) { return c.display.metaDataMask == 0b101; }},
    };
    DisplayTabHarness h;
    h.start();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(h);
        const auto sent = h.applied();
        // A fatal check, since the following steps start from the configuration this one should
        // have left, and `sent[0]` below needs an element.
        ASSERT_EQ(sent.size(), s.stored ? 1u : 0u);
        if (s.stored) {
            EXPECT_TRUE(s.holds(*sent[0]));
        }
    }
}

TEST(DisplayTab, RadarFilterSendsTheWholeMaskAndOutOfRangeSlotsAreRefused) {
    DisplayTabHarness h;
    Config::getInstance()->display.trackFiltering.trackFilterRadarMask = 0b0011;
    h.start();
    // Slot 2 is bit 2: 0b0011 with 0b0100 added gives 0b0111, so the slots already selected must
    // stay in the copy.
    h.model().sendGuiTrackFilterRadarUpdated(2, true);
    auto sent = h.applied();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->display.trackFiltering.trackFilterRadarMask, 0b0111u);
    // The edit starts from 0b0111, which applied() has just made current, so clearing bit 0 gives
    // 0b0110.
    h.model().sendGuiTrackFilterRadarUpdated(0, false);
    sent = h.applied();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->display.trackFiltering.trackFilterRadarMask, 0b0110u);
    // Slots run from 0 to 3, so 4 and -1 lie just outside on either side; neither may send a copy.
    h.model().sendGuiTrackFilterRadarUpdated(4, true);
    h.model().sendGuiTrackFilterRadarUpdated(-1, true);
    EXPECT_TRUE(h.applied().empty());
}

// No applied() runs between the first three calls, so no request has been answered when the next
// setting arrives. Each copy is a whole configuration that replaces the current one, so a later
// copy built without the earlier settings would undo them.
TEST(DisplayTab, SettingsChangedBeforeTheFirstIsStoredAreAllKept) {
    DisplayTabHarness h;
    h.start();
    // A range slider's release sends both ends at once, before either is stored.
    h.model().sendGuiTrackFilterRcsMinUpdated(-20.0f);
    h.model().sendGuiTrackFilterRcsMaxUpdated(40.0f);
    h.model().sendGuiTrackTailUpdated(30);
    const auto sent = h.applied();
    ASSERT_EQ(sent.size(), 3u);
    // Read from the current configuration rather than from one copy: after the third replacement
    // it must still hold the values brought by the first two.
    const TrackFilterConfig& filter = Config::getInstance()->display.trackFiltering;
    EXPECT_EQ(filter.trackFilterRcsMin, -20.0f);
    EXPECT_EQ(filter.trackFilterRcsMax, 40.0f);
    EXPECT_EQ(Config::getInstance()->display.trackTailSec, 30u);

    // Set and set back before the first is stored: the second still goes out, or the first would stay.
    h.model().sendGuiTrackTailUpdated(45);
    h.model().sendGuiTrackTailUpdated(30);
    EXPECT_EQ(h.applied().size(), 2u);
    EXPECT_EQ(Config::getInstance()->display.trackTailSec, 30u);
}

TEST(DisplayTab, EachMapChoiceEmitsItsSignalEveryTimeAndIsStoredOnce) {
    const struct {
        const char* event;
        const char* signal;
        const char* stored;
    } cases[] = {
        {"EsriStreetMapSelected", SIGNAL(esriStreetMapType()), "EsriStreet"},
        {"EsriSatelliteMapSelected", SIGNAL(esriSatelliteMapType()), "EsriSatellite"},
        {"MapboxSatelliteMapSelected", SIGNAL(mapboxSatelliteMapType()), "MapboxSatellite"},
        {"MapboxStreetMapSelected", SIGNAL(mapboxStreetMapType()), "MapboxStreet"},
        {"GeoTIFFImportSelected", SIGNAL(geoTIFFImportMapType()), "GeoTIFFImport"},
        {"NoneMapSelected", SIGNAL(noneMapType()), "None"},
    };
    DisplayTabHarness h;
    // A map other than the first row's, so that the first choice has something to store; each
    // later row then follows a different stored name.
    Config::getInstance()->display.map = QStringLiteral("EsriSatellite");
    h.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        QSignalSpy spy(&h.model(), c.signal);
        const bool storedBefore = Config::getInstance()->display.map == QLatin1String(c.stored);
        h.raise(c.event);
        const auto first = h.applied();
        h.raise(c.event);
        const auto second = h.applied();
        EXPECT_EQ(spy.count(), 2);
        ASSERT_EQ(first.size(), storedBefore ? 0u : 1u);
        if (!first.empty()) {
            EXPECT_EQ(first[0]->display.map, QString::fromLatin1(c.stored));
        }
        EXPECT_TRUE(second.empty());
    }
}

// Entering shows what is stored and stores nothing but the map it shows instead of a GeoTIFF map it
// cannot show, once.
TEST(DisplayTab, EnteringLoadsEveryControlAndFallsBackFromADisabledGeoTiffMap) {
    struct Case {
        const char* map;
        bool geoTiffEnable;
        const char* shown;
        void (GuiMgrModel::*mapType)(); // the map the map view is told to show
        bool stored;                    // the shown map is written over the stored one
    };
    // With GeoTIFF off, the exact name GeoTIFFImport turns into EsriSatellite both in the view and
    // in the store. The lower-case name is not recognised: it is handed to the view as it stands,
    // the map view gets the none type, and the stored name stays.
    const Case cases[] = {
        {"GeoTIFFImport", false, "EsriSatellite", &GuiMgrModel::esriSatelliteMapType, true},
        {"GeoTIFFImport", true, "GeoTIFFImport", &GuiMgrModel::geoTIFFImportMapType, false},
        {"geotiffimport", false, "geotiffimport", &GuiMgrModel::noneMapType, false},
        {"None", false, "None", &GuiMgrModel::noneMapType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        DisplayTabHarness h;
        // applied() assigns into this same object, so the pointer stays good and the checks below
        // read the updated values.
        Config* config = Config::getInstance();
        config->display.map = QString::fromLatin1(c.map);
        config->application.geoTiffEnable = c.geoTiffEnable;
        config->display.trackTailSec = 25;
        config->display.metaDataMask = 0b11;
        config->radars[0].physical.headingDegree = 42.5f;
        config->dataPortEnable.measurement = false;
        // The spies have to exist before start(), as the tab's first entry emits during it. With
        // the refresh further down, that makes the two emissions expected below.
        QSignalSpy mapInit(&h.model(), &GuiMgrModel::guiInitMapType);
        QSignalSpy tail(&h.model(), &GuiMgrModel::guiInitTrackTailDuration);
        QSignalSpy mask(&h.model(), &GuiMgrModel::guiInitMetaDataMask);
        QSignalSpy heading(&h.model(), &GuiMgrModel::guiInitHeading);
        QSignalSpy meas(&h.model(), &GuiMgrModel::guiEnableShowMeasurements);
        QSignalSpy filters(&h.model(), &GuiMgrModel::guiInitTrackFilters);
        QSignalSpy mapType(&h.model(), c.mapType);
        h.start();
        // Answered before the refresh, so that after a fallback the second entry finds
        // EsriSatellite stored and has nothing left to write.
        const auto sent = h.applied();
        // The refresh after a configuration swap runs the whole entry again.
        h.raise("GuiDisplayTabRefresh");
        EXPECT_TRUE(h.applied().empty());
        ASSERT_EQ(mapInit.count(), 2);
        EXPECT_EQ(mapInit[0][0].toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(mapInit[1][0].toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(mapType.count(), 2);
        ASSERT_EQ(sent.size(), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(sent.front()->display.map, QString::fromLatin1(c.shown));
        }
        EXPECT_EQ(config->display.map, QString::fromLatin1(c.stored ? c.shown : c.map));
        ASSERT_EQ(tail.count(), 2);
        EXPECT_EQ(tail[0][0].toDouble(), 25.0);
        EXPECT_EQ(mask[0][0].toInt(), 0b11);
        EXPECT_EQ(h.model().getMetaDataMask(), 0b11);
        EXPECT_EQ(heading[0][0].toFloat(), 42.5f);
        EXPECT_EQ(meas[0], (QVariantList{false, true}));
        EXPECT_EQ(filters.count(), 2);
    }
}

TEST(DisplayTab, HeadingSlotSelectionLoadsThatSlotsHeadingAndRefusesUnknownSlots) {
    DisplayTabHarness h;
    Config::getInstance()->radars[3].physical.headingDegree = 270.0f;
    h.start();
    // Created after start(), so the heading emitted on entry is not counted.
    QSignalSpy heading(&h.model(), &GuiMgrModel::guiInitHeading);
    h.model().headingRadarSelect(3);
    settle(20);
    ASSERT_EQ(heading.count(), 1);
    EXPECT_EQ(heading[0][0].toFloat(), 270.0f);
    h.model().headingRadarSelect(7);
    settle(20);
    EXPECT_EQ(heading.count(), 1);
    // The refused slot 7 must leave slot 3 selected, which shows in where this heading is stored.
    h.model().sendGuiHeadingUpdated(10.0);
    const auto sent = h.applied();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->radars[3].physical.headingDegree, 10.0f);
}

TEST(DisplayTab, ClassifierValuesAreReadAndOtherIdsAreRefusedWithAnError) {
    DisplayTabHarness h;
    Config::getInstance()->display.classifier.classDeclarationThreshold = 70;
    Config::getInstance()->display.classifier.classSelectionMask = 0x1ff;
    h.start();
    EXPECT_EQ(h.model().getDisplayConfigValue(Id::CLASS_DECLARATION_THRESHOLD), QVariant(70u));
    EXPECT_EQ(h.model().getDisplayConfigValue(Id::CLASS_SELECTED_MASK), QVariant(0x1ffu));
    // A refused id still yields a value, 0, so the log line is what tells it from a real zero.
    EXPECT_EQ(h.model().getDisplayConfigValue(Id::MAP), QVariant(0));
    EXPECT_TRUE(
        h.logLines().contains(QStringLiteral("ERROR: Tried to get unsupported DisplayTabConfig value!")));
}

TEST(DisplayTab, ClearingTheTileCacheRemovesEveryFileButKeepsFolders) {
    DisplayTabHarness h;
    const QString tiles = h.root() + QStringLiteral("/bin/tiles");
    QDir().mkpath(tiles + QStringLiteral("/geo_tiff_tile_set/5"));
    // The names cover a file with an extension, one without, a hidden one and one in a subfolder;
    // only the last may survive.
    for (const char* name : {"a.png", "noextension", ".hidden", "geo_tiff_tile_set/5/1.png"}) {
        QFile f(tiles + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    h.start();
    h.raise("ClearCacheBtnClicked");
    QDir dir(tiles);
    // Without QDir::Hidden the listing would leave out .hidden, and the check would pass even with
    // that file still there.
    EXPECT_TRUE(dir.entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFile::exists(tiles + QStringLiteral("/geo_tiff_tile_set/5/1.png")));
}

} // namespace
