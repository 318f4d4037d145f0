/*
 * Checks how the settings table and settingsSetValue read and change the staging copy of the
 * configuration, while the live configuration in Config::getInstance() stays beside it as the
 * reference for what counts as changed. Edits enter through the table's handlers (text, drop-down,
 * check box) or through settingsSetValue, and are read back from cells or straight from the staged
 * structure. Rows stand for fields and columns for radars, both from zero. A staging copy has to
 * be made with resetStagingConfig before the table has anything to show; the last test covers the
 * state before that.
 */
#include "GuiMgrHarness.h"

#include "events/GuiAddCmdsEditClicked.h"
#include "events/GuiSettingsGenerateBtnClicked.h"
#include "events/GuiSettingsSyncGpsBtnClicked.h"
#include "events/GuiSettingsSyncImuBtnClicked.h"
#include "models/guimgr/ConfigTableModel.h"

#include <QAbstractItemModelTester>
#include <QLocale>

namespace {

using namespace kelda;
using namespace kelda::test;

using Id = GuiMgrModel::SettingsConfigId;
using CellType = ConfigTableModel::CellType;
using RadarState = ConfigTableModel::RadarState;
using ImuGpsState = ConfigTableModel::ImuGpsState;
using Validator = ConfigTableModel::Validator;

// The GUI manager with a staging copy of a default configuration and its table model under the tester.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // The staging copy comes first, so that the tester already walks a filled table when it is
        // built. From then on it repeats its checks on the table's change signals, and Fatal ends
        // the test program at a broken model rule instead of printing a warning.
        model().resetStagingConfig();
        m_tester = std::make_unique<QAbstractItemModelTester>(
            &table(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    GuiMgrModel& model() { return m_h.model(); }
    ConfigTableModel& table() { return *model().getConfigTableModel(); }
    // Fetched again at each call, because the model can put another object in place of the staging
    // copy. Do not hold the returned reference across a reset or a save.
    Config& staged() { return *model().getStagingConfig(); }
    RadarConfig& radar(int i) { return staged().radars[i]; }
    // The default role gives the value as it is edited. Button captions need DisplayRole and the
    // state of a check box needs CheckStateRole, so those calls name their role.
    QVariant cell(int row, int column, int role = Qt::EditRole) {
        return table().data(table().index(row, column), role);
    }

    GuiMgrHarness m_h;
    // Declared after the harness and so destroyed before it: the tester watches a table that is
    // reached through m_h and must go while that table still exists.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(Settings, TableShapeHeadersAndRoles) {
    EXPECT_EQ(table().rowCount(), 31);
    EXPECT_EQ(table().columnCount(), 4);
    // A cell has no children. Answering 31 here as well would make the table look like an endless
    // tree to the tester and to views.
    EXPECT_EQ(table().rowCount(table().index(0, 0)), 0);
    EXPECT_EQ(table().headerData(2, Qt::Horizontal).toString(), "Radar 3");
    // Rows run from 0 to 30, so section 31 is one past the end, and the header falls back to the
    // bare number.
    EXPECT_EQ(table().headerData(31, Qt::Vertical).toString(), "31");
    // Rows 28 and 29 carry the same header, so the row type is what tells the check box from the
    // button that opens the editor.
    EXPECT_EQ(table().headerData(28, Qt::Vertical).toString(), "Extra Cmds");
    EXPECT_EQ(table().headerData(29, Qt::Vertical).toString(), "Extra Cmds");
    EXPECT_EQ(table().rowType(28), CellType::CheckBox);
    EXPECT_EQ(table().rowType(29), CellType::Button);
    EXPECT_EQ(cell(29, 0, Qt::DisplayRole).toString(), "Edit");
    EXPECT_EQ(cell(30, 0, Qt::DisplayRole).toString(), "Generate");
    EXPECT_EQ(cell(4, 0, Qt::DisplayRole).toString(), "Sync");
    const auto roles = table().roleNames();
    EXPECT_EQ(roles.value(Qt::DisplayRole), "display");
    EXPECT_EQ(roles.value(Qt::EditRole), "edit");
    EXPECT_EQ(roles.value(Qt::CheckStateRole), "check_state");
    EXPECT_FALSE(table().hasToolTip(28));
    EXPECT_TRUE(table().hasToolTip(29));
}

TEST_F(Settings, CellsShowTheStagingRadarInTheCLocale) {
    // German writes a decimal comma, so the points expected below show that the cells do not
    // follow the default locale. The default holds for the whole process and is put back at the
    // end; the checks between are EXPECTs, so a failed one still reaches that line.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    radar(1).physical.latitude = 12.5f;
    radar(1).physical.altitudeMeter = 250.5f;
    radar(1).physical.headingDegree = 90.0f;
    radar(1).channel.vexilMaxChannels = 2;
    radar(1).channel.tcmEnable = true;
    EXPECT_EQ(cell(5, 1).toString(), "12.500000");
    EXPECT_EQ(cell(7, 1).toString(), "250.5");
    EXPECT_EQ(cell(8, 1).toString(), "90.0");
    // The cell holds a drop-down index, not the count: index is count minus 2, so 2 channels show
    // as 0, and 4 channels would show as 2.
    EXPECT_EQ(cell(26, 1).toInt(), 0);
    EXPECT_EQ(cell(23, 1, Qt::CheckStateRole).toBool(), true);
    // The edit role of this check box row carries no value, just a placeholder text; the state is
    // found under CheckStateRole.
    EXPECT_EQ(cell(23, 1).toString(), "N/A");
    // What the table shows, typed back, is read as the same number: a comma decimal is refused.
    table().onTextInput(5, 1, cell(5, 1).toString());
    EXPECT_FLOAT_EQ(radar(1).physical.latitude, 12.5f);
    EXPECT_FALSE(model().settingsSetValue(Id::latitude, QStringLiteral("13,5"), 1));
    EXPECT_FLOAT_EQ(radar(1).physical.latitude, 12.5f);
    QLocale::setDefault(QLocale::c());
}

TEST_F(Settings, ProductModeChangesOptionsValidatorAndEnablement) {
    EXPECT_EQ(table().getOptions(3, 0).size(), 3);
    EXPECT_EQ(table().getOptions(22, 0), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(table().rowValidator(7, 0), Validator::Altitude);
    // Choosing a product rewrites more than the mode. The options of rows 3 and 22, the altitude
    // validator and the enabled rows follow it, and fields whose old value belongs to the other
    // product get new defaults.
    table().onDropdownSelected(2, 0, 2);
    EXPECT_EQ(radar(0).general.productMode, ProductModeId::BRENVO);
    EXPECT_EQ(table().getOptions(3, 0).last(), "Dismount");
    const QStringList channels = table().getOptions(22, 0);
    ASSERT_EQ(channels.size(), 22);
    EXPECT_EQ(channels.first(), "L1");
    EXPECT_EQ(channels.last(), "U17");
    EXPECT_EQ(table().rowValidator(7, 0), Validator::OrvAltitude);
    // Column 1 keeps its product, so the same rows must stay enabled there: enablement is decided
    // per radar, not per row.
    for (int row : {12, 23, 25, 30}) {
        EXPECT_FALSE(table().cellEnabled(row, 0)) << row;
        EXPECT_TRUE(table().cellEnabled(row, 1)) << row;
    }
    // The channel moves with the product because the lists differ in length: 12 lies within the 22
    // Brenvo entries but outside the three entries 0, 1 and 2. Going back to the first product
    // returns it to 0 for the same reason.
    EXPECT_EQ(radar(0).channel.freqChannel, 12);
    EXPECT_EQ(radar(0).fov.minRangeMeter, 100);
    table().onDropdownSelected(2, 0, 0);
    EXPECT_EQ(table().getOptions(3, 0).size(), 3);
    EXPECT_EQ(radar(0).channel.freqChannel, 0);
}

TEST_F(Settings, EnablementAsOneTableForEachRadarState) {
    // The application mode is read from the live configuration, whereas the product modes below
    // are read from the staging copy.
    Config::getInstance()->application.appMode = QStringLiteral("engineering");
    radar(0).general.productMode = ProductModeId::TALVEX;
    radar(1).general.productMode = ProductModeId::BRENVO;
    // With both sensors available, rows 4 and 9 depend on nothing but the product, the application
    // mode and the radar state in the cases that follow.
    for (int i = 0; i < 2; ++i) {
        table().setImuState(i, ImuGpsState::Available);
        table().setEnableGps(i, ImuGpsState::Available);
    }
    radar(0).channel.tcmEnable = false;
    radar(0).channel.vexilEnable = true;
    // Per state, the enabled rows of a Talvex radar (column 0) and of a Brenvo radar (column 1).
    struct Case {
        RadarState state;
        std::set<int> talvex;
        std::set<int> brenvo;
    };
    // The widest sets, from which the cases subtract. Talvex has 29 of the 31 rows, lacking 4 (GPS
    // sync) and 24; Brenvo has 24, keeping row 4 but lacking seven others.
    std::set<int> allTalvex, allBrenvo;
    for (int r = 0; r < 31; ++r) {
        if (r != 4 && r != 24) {
            allTalvex.insert(r);
        }
        if (r != 12 && r != 23 && r != 24 && r != 25 && r != 26 && r != 27 && r != 30) {
            allBrenvo.insert(r);
        }
    }
    // The set is taken by value, so erasing rows for one case leaves the two base sets whole for
    // the next. Erasing a row that is absent does nothing.
    auto without = [](std::set<int> s, std::initializer_list<int> rows) {
        for (int r : rows) {
            s.erase(r);
        }
        return s;
    };
    // Without a connection the sync buttons (4 and 9) are off; with one they come on and rows 1, 2
    // and 28 are locked instead. Scanning leaves a short list, and a settings error or playback
    // leaves nothing enabled for either product.
    const std::vector<Case> cases = {
        {RadarState::Disconnected, without(allTalvex, {9}), without(allBrenvo, {4, 9})},
        {RadarState::Connected, without(allTalvex, {1, 2, 28}), without(allBrenvo, {1, 2, 28})},
        {RadarState::Scanning, {0, 5, 6, 7, 8, 9, 10, 11}, {0, 4, 5, 6, 7, 8, 9, 10, 11}},
        {RadarState::SettingsError, {}, {}},
        {RadarState::Playback, {}, {}},
    };
    for (const Case& c : cases) {
        table().setRadarState(c.state);
        std::set<int> talvex, brenvo;
        // The enabled rows are gathered as a set and compared whole, so a row enabled by mistake
        // fails the case just as a missing one does.
        for (int r = 0; r < 31; ++r) {
            if (table().cellEnabled(r, 0)) {
                talvex.insert(r);
            }
            if (table().cellEnabled(r, 1)) {
                brenvo.insert(r);
            }
        }
        EXPECT_EQ(talvex, c.talvex) << static_cast<int>(c.state);
        EXPECT_EQ(brenvo, c.brenvo) << static_cast<int>(c.state);
    }
    // In the product mode the GPS button never enables and IMU only for Talvex and Miraxa.
    Config::getInstance()->application.appMode = QStringLiteral("product");
    // The loop ended in Playback, where no row is enabled. Connected has to be set again, or the
    // checks for a disabled cell would pass for the wrong reason.
    table().setRadarState(RadarState::Connected);
    EXPECT_FALSE(table().cellEnabled(4, 1));
    EXPECT_FALSE(table().cellEnabled(9, 1));
    EXPECT_TRUE(table().cellEnabled(9, 0));
}

TEST_F(Settings, ToolTipsFollowProductFpgaAndSyncStates) {
    Config::getInstance()->application.appMode = QStringLiteral("engineering");
    radar(1).general.productMode = ProductModeId::BRENVO;
    table().setEnableGps(1, ImuGpsState::Waiting);
    EXPECT_EQ(table().toolTipText(4, 1).toString(), "Unknown IMU state");
    EXPECT_EQ(table().toolTipText(4, 0).toString(), "GPS data not available");
    table().setImuState(0, ImuGpsState::NoStatus);
    EXPECT_EQ(table().toolTipText(9, 0).toString(), "Status port must be enabled");
    struct Case {
        const char* fpga;
        const char* expected;
    };
    for (const Case& c : {Case{"A1a", "Talvex A1a/B1a: 21 to 5987"}, Case{"B1b", "Talvex B1b: 21 to 2997"},
                          Case{"B1a", "Unknown FPGA B1a"}}) {
        Config::getInstance()->fpgaVersion = QString::fromLatin1(c.fpga);
        EXPECT_EQ(table().toolTipText(12, 0).toString(), c.expected);
    }
    // The FPGA version is still the one the table did not recognise in the last case, yet the
    // range is given: the Brenvo text does not depend on the version.
    EXPECT_EQ(table().toolTipText(12, 1).toString(), "Brenvo: 100 to 25000");
    EXPECT_EQ(table().toolTipText(7, 1).toString(), "Brenvo (MSL): -1000 to 1000000");
    radar(2).additionalCmds = QStringList{"a", "b"};
    EXPECT_EQ(table().toolTipText(29, 2).toString(), "a\nb");
    EXPECT_EQ(table().toolTipText(29, 3).toString(), "No additional commands");
}

TEST_F(Settings, ChangeNotificationsOnlyOnRealChanges) {
    int layouts = 0;
    QObject::connect(&table(), &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    QSignalSpy data(&table(), &QAbstractItemModel::dataChanged);
    // Forced to false, so that the first click is a real change whatever the default is. The
    // second click asks for the value already there and must stay silent.
    radar(0).channel.tcmEnable = false;
    table().onCheckboxClicked(23, 0, true);
    EXPECT_TRUE(radar(0).channel.tcmEnable);
    EXPECT_EQ(layouts, 1);
    table().onCheckboxClicked(23, 0, true);
    EXPECT_EQ(layouts, 1);
    table().setImuState(2, ImuGpsState::Available);
    table().setImuState(2, ImuGpsState::Available);
    EXPECT_EQ(layouts, 2);
    // A configuration holding more than four radars still refreshes only the table's own cells.
    staged().radars.append(RadarConfig());
    table().refresh();
    // One dataChanged in the whole test: it comes from refresh(), so the check box and sensor
    // changes above were told by layoutChanged alone. Its lower right corner is row 30, column 3,
    // although the configuration now holds five radars.
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.at(0).at(1).value<QModelIndex>(), table().index(30, 3));
}

TEST_F(Settings, VexilMaxShowsIndexAndStoresCount) {
    // Index 2 is stored as 2 + 2 = 4 channels, and reading the cell subtracts the 2 again.
    table().onDropdownSelected(26, 0, 2);
    EXPECT_EQ(radar(0).channel.vexilMaxChannels, 4);
    EXPECT_EQ(cell(26, 0).toInt(), 2);
}

TEST_F(Settings, ButtonsRaiseTheirEventsForTheColumn) {
    m_h.start();
    radar(2).general.productMode = ProductModeId::TALVEX;
    table().onButtonClicked(4, 2); // GPS sync is for Brenvo radars only
    table().onButtonClicked(9, 2);
    table().onButtonClicked(29, 1);
    table().onButtonClicked(30, 3);
    // The product is looked at when the button is clicked: the same row 4 that raised nothing for
    // the Talvex radar in column 2 raises its event for column 3.
    radar(3).general.productMode = ProductModeId::BRENVO;
    table().onButtonClicked(4, 3);
    settle(20);
    EXPECT_EQ(m_h.slotsOf<GuiSettingsSyncGpsBtnClicked>("GuiSettingsSyncGpsBtnClicked"), QList<int>{3});
    EXPECT_EQ(m_h.slotsOf<GuiSettingsSyncImuBtnClicked>("GuiSettingsSyncImuBtnClicked"), QList<int>{2});
    EXPECT_EQ(m_h.slotsOf<GuiAddCmdsEditClicked>("GuiAddCmdsEditClicked"), QList<int>{1});
    EXPECT_EQ(m_h.slotsOf<GuiSettingsGenerateBtnClicked>("GuiSettingsGenerateBtnClicked"), QList<int>{3});
}

TEST_F(Settings, SetValueConvertsRefusesAndMarksChanges) {
    struct Case {
        Id field;
        QString text;
        uint32_t radar;
        bool accepted;
        bool changed;
    };
    const Config& live = *Config::getInstance();
    // Seven decimals, so that the text reads back as the same float. The case that types the live
    // value relies on this to count as no change.
    const QString liveLat = QString::number(live.radars[0].physical.latitude, 'f', 7);
    // Acceptance and change are separate: a live value typed again is accepted but changes
    // nothing. 1e40 is a proper number but exceeds the float range of about 3.4e38. Radar index 4
    // is one past the last radar and is refused for a label, while ports, recording and way points
    // belong to no radar and ignore it. The commands are refused here because they are stored
    // through their editor. A flag takes 2 as on.
    const std::vector<Case> cases = {
        {Id::latitude, QStringLiteral("45.25"), 0, true, true},
        {Id::latitude, liveLat, 0, true, false},
        {Id::latitude, QStringLiteral("abc"), 0, false, false},
        {Id::latitude, QStringLiteral("1e40"), 0, false, false},
        {Id::freqChannel, QStringLiteral("300"), 0, false, false},
        {Id::freqChannel, QStringLiteral("1"), 0, true, true},
        {Id::radarLabel, QStringLiteral("R1"), 4, false, false},
        {Id::radarLabel, live.radars[0].general.label, 0, true, false},
        {Id::productMode, QStringLiteral("3"), 0, false, false},
        {Id::radarConfigPath, QStringLiteral("/tmp/x.json"), 4, false, false},
        {Id::additionalCmds, QStringLiteral("x"), 0, false, false},
        {Id::dataPortEnableTrack, QString::fromLatin1(live.dataPortEnable.track ? "0" : "1"), 4, true, true},
        {Id::dataRecordEnableRvmap, QString::fromLatin1(live.dataRecordEnable.rvmap ? "0" : "2"), 4, true,
         true},
        {Id::dataRecordEnableRecordingFolder, QStringLiteral("/data"), 4, true, true},
        {Id::waypoint2Longitude, QStringLiteral("-12.5"), 4, true, true},
        {Id::max, QStringLiteral("1"), 4, false, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that settingsModified() tells of this one edit and not of
        // an earlier one.
        model().resetStagingConfig();
        EXPECT_EQ(model().settingsSetValue(c.field, c.text, c.radar), c.accepted)
            << static_cast<int>(c.field) << " " << c.text.toStdString();
        EXPECT_EQ(model().settingsModified(), c.changed)
            << static_cast<int>(c.field) << " " << c.text.toStdString();
    }
    model().resetStagingConfig();
    // Recording and data ports both have an rvmap flag. Toggling the recording one must leave its
    // neighbour and its namesake as they were.
    model().settingsSetValue(Id::dataRecordEnableRvmap, live.dataRecordEnable.rvmap ? "0" : "1");
    EXPECT_NE(staged().dataRecordEnable.rvmap, live.dataRecordEnable.rvmap);
    EXPECT_EQ(staged().dataRecordEnable.measurement, live.dataRecordEnable.measurement);
    EXPECT_EQ(staged().dataPortEnable.rvmap, live.dataPortEnable.rvmap);
    model().settingsSetValue(Id::waypoint2Longitude, "-12.5");
    // Field names count way points from 1 and the array from 0, so waypoint2 is element 1.
    EXPECT_FLOAT_EQ(staged().wayPoints[1].longitude, -12.5f);
    EXPECT_FLOAT_EQ(Config::getInstance()->wayPoints[1].longitude, live.wayPoints[1].longitude);
}

TEST_F(Settings, MissionSetResetsTheFieldOfView) {
    struct Case {
        ProductModeId product;
        const char* mission;
        int searchElMax;
    };
    for (const Case& c : {Case{ProductModeId::TALVEX, "0", 12}, Case{ProductModeId::TALVEX, "2", 40},
                          Case{ProductModeId::BRENVO, "3", 12}, Case{ProductModeId::BRENVO, "1", 40}}) {
        model().resetStagingConfig();
        // Written straight into the staging copy, which bypasses the defaults that a product
        // choice in the table brings; what changes afterwards is the work of the mission alone.
        radar(0).general.productMode = c.product;
        radar(0).general.operationMode = 7; // so that every case is a change
        radar(0).fov.fovAzMinSearchDegree = -10;
        radar(0).fov.minRangeMeter = 50;
        model().settingsSetValue(Id::missionSet, QString::fromLatin1(c.mission), 0);
        EXPECT_TRUE(model().settingsModified());
        EXPECT_EQ(radar(0).fov.fovAzMinSearchDegree, -60);
        EXPECT_EQ(radar(0).fov.fovElMinSearchDegree, -24);
        // The same limit belongs to different mission numbers in the two products: 12 for Talvex 0
        // and Brenvo 3, 40 for Talvex 2 and Brenvo 1. The angles are reset, but the range set
        // above stays at 50.
        EXPECT_EQ(radar(0).fov.fovElMaxSearchDegree, c.searchElMax);
        EXPECT_EQ(radar(0).fov.minRangeMeter, 50);
    }
}

TEST_F(Settings, ValidationNamesEveryInvalidField) {
    struct Case {
        const char* name;
        std::function<void(Config&)> edit;
        QStringList invalid;
    };
    const std::vector<Case> cases = {
        {"defaults pass", [](Config&) {}, {}},
        {"latitude and roll",
         [](Config& c) {
             c.radars[1].physical.latitude = 91;
             c.radars[1].physical.rollDegree = -91;
         },
         {"Radar 2: Latitude", "Radar 2: Roll"}},
        {"Brenvo altitude may be negative",
         [](Config& c) {
             c.radars[0].general.productMode = ProductModeId::BRENVO;
             c.radars[0].physical.altitudeMeter = -500;
             // The range is set by hand because writing the mode directly brings no Brenvo
             // defaults, and this product's ranges start at 100. Otherwise the range could be
             // reported beside the altitude under test.
             c.radars[0].fov.minRangeMeter = 100;
             c.radars[0].fov.maxRangeMeter = 20000;
         },
         {}},
        {"Talvex altitude may not",
         [](Config& c) { c.radars[0].physical.altitudeMeter = -500; },
         {"Radar 1: Altitude"}},
        {"a swapped pair names both",
         [](Config& c) {
             // Each angle is acceptable by itself; 20 as minimum above 10 as maximum is what
             // fails, and since either could be the mistake, both are named.
             c.radars[2].fov.fovAzMinTrackDegree = 20;
             c.radars[2].fov.fovAzMaxTrackDegree = 10;
         },
         {"Radar 3: Track Az Min", "Radar 3: Track Az Max"}},
        {"Talvex steps are even",
         [](Config& c) { c.radars[0].fov.fovElMinSearchDegree = -23; },
         {"Radar 1: Search El Min"}},
        {"azimuths are listed before elevations",
         [](Config& c) {
             // The elevation is edited first but listed second: the order comes from the
             // validation, not from the edits.
             c.radars[0].fov.fovElMaxSearchDegree = 42;
             c.radars[0].fov.fovAzMaxTrackDegree = 61;
         },
         {"Radar 1: Track Az Max", "Radar 1: Search El Max"}},
        {"range and VEXIL",
         [](Config& c) {
             c.radars[3].fov.maxRangeMeter = 6000;
             // Channels are numbered below the count, so a channel equal to the count is already
             // one too high.
             c.radars[3].channel.vexilChannel = c.radars[3].channel.vexilMaxChannels;
         },
         {"Radar 4: Range Max", "Radar 4: VEXIL Ch #"}},
        {"only labelled way points",
         [](Config& c) {
             c.wayPoints[0].label = "WP";
             c.wayPoints[0].longitude = 181;
             // An empty label marks a way point as unused: its latitude of 95 is not reported.
             c.wayPoints[1].label.clear();
             c.wayPoints[1].latitude = 95;
         },
         {"Waypoint 1: Longitude"}},
    };
    for (const Case& c : cases) {
        model().resetStagingConfig();
        c.edit(staged());
        // The result and the list must agree, and the list is built anew on each run, as nothing
        // from an earlier case may appear in it.
        EXPECT_EQ(model().validateSettings(), c.invalid.isEmpty()) << c.name;
        EXPECT_EQ(model().invalidFields(), c.invalid) << c.name;
    }
}

// Uses its own harness instead of the fixture, whose SetUp would already have made a staging copy.
// The table then answers with a notice or an empty list, and edits are refused.
TEST(SettingsTable, WithoutStagingCopy) {
    GuiMgrHarness h;
    ConfigTableModel& table = *h.model().getConfigTableModel();
    EXPECT_EQ(table.data(table.index(0, 0), Qt::EditRole).toString(), "No staging config");
    EXPECT_EQ(table.toolTipText(5, 0).toString(), "No staging config");
    EXPECT_TRUE(table.getOptions(2, 0).isEmpty());
    EXPECT_TRUE(table.cellEnabled(1, 0));
    EXPECT_EQ(table.rowValidator(0, 0), Validator::None);
    EXPECT_FALSE(h.model().settingsSetValue(Id::latitude, QStringLiteral("1"), 0));
}

} // namespace
