/*
 * Presents the radar settings as a table for QML, one row per setting and one column per radar.
 * Cell values, option lists, tool tips and enabled states are worked out on request from the GUI
 * manager's staging configuration, with the application mode and FPGA version taken from the live
 * singleton. Edits travel the other way: an input handler checks the row, then passes the value as
 * text to settingsSetValue() or, for a button, raises an event on the GUI manager. The model
 * itself holds the radar state and the IMU and GPS state of each column, and their setters signal
 * the view when one changes.
 */
#include "models/guimgr/ConfigTableModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/GuiAddCmdsEditClicked.h"
#include "events/GuiSettingsGenerateBtnClicked.h"
#include "events/GuiSettingsSyncGpsBtnClicked.h"
#include "events/GuiSettingsSyncImuBtnClicked.h"
#include "models/guimgr/GuiMgrModel.h"

#include <QQmlEngine>

namespace kelda {

namespace {

using Field = GuiMgrModel::SettingsConfigId;
using Type = ConfigTableModel::CellType;
using Val = ConfigTableModel::Validator;

// What is fixed for a row whatever the radar. Anything that depends on the product mode of a
// column is decided in the methods instead, as rowValidator() does for the altitude.
struct RowSpec {
    const char* header;
    Type type;
    Field field; // `max` where the cell has no write path
    Val validator;
};

// One entry per table row, in row order.
const RowSpec ROW_SPECS[ConfigTableModel::ROWS] = {
    {"Label", Type::TextField, Field::radarLabel, Val::Label},
    {"IPv4 Address", Type::TextField, Field::ipAddress, Val::IpAddress},
    {"Product Mode", Type::Dropdown, Field::productMode, Val::None},
    {"Mission Set", Type::Dropdown, Field::missionSet, Val::None},
    {"Sync GPS", Type::Button, Field::max, Val::None},
    {"Latitude (°)", Type::TextField, Field::latitude, Val::Latitude},
    {"Longitude (°)", Type::TextField, Field::longitude, Val::Longitude},
    {"Altitude (m)", Type::TextField, Field::altitudeMeter, Val::Altitude},
    {"Heading (°)", Type::TextField, Field::headingDegree, Val::Heading},
    {"Sync IMU", Type::Button, Field::max, Val::None},
    {"Pitch (°)", Type::TextField, Field::pitchDegree, Val::PitchRoll},
    {"Roll (°)", Type::TextField, Field::rollDegree, Val::PitchRoll},
    {"Range Min (m)", Type::TextField, Field::minRangeMeter, Val::Range},
    {"Range Max (m)", Type::TextField, Field::maxRangeMeter, Val::Range},
    {"Search Az Min (°)", Type::TextField, Field::fovAzMinSearchDegree, Val::AzDegree},
    {"Search Az Max (°)", Type::TextField, Field::fovAzMaxSearchDegree, Val::AzDegree},
    {"Search El Min (°)", Type::TextField, Field::fovElMinSearchDegree, Val::ElDegree},
    {"Search El Max (°)", Type::TextField, Field::fovElMaxSearchDegree, Val::ElDegree},
    {"Track Az Min (°)", Type::TextField, Field::fovAzMinTrackDegree, Val::AzDegree},
    {"Track Az Max (°)", Type::TextField, Field::fovAzMaxTrackDegree, Val::AzDegree},
    {"Track El Min (°)", Type::TextField, Field::fovElMinTrackDegree, Val::ElDegree},
    {"Track El Max (°)", Type::TextField, Field::fovElMaxTrackDegree, Val::ElDegree},
    {"Freq Channel", Type::Dropdown, Field::freqChannel, Val::None},
    {"TCM", Type::CheckBox, Field::tcmEnable, Val::None},
    {"TCM Channel", Type::Dropdown, Field::tcmChannel, Val::None},
    {"VEXIL", Type::CheckBox, Field::vexilEnable, Val::None},
    {"VEXIL Max", Type::Dropdown, Field::vexilMaxChannels, Val::None},
    {"VEXIL Channel", Type::Dropdown, Field::vexilChannel, Val::None},
    {"Extra Cmds", Type::CheckBox, Field::additionalCmdsEnable, Val::None},
    {"Extra Cmds", Type::Button, Field::max, Val::None},
    {"Gen Script", Type::Button, Field::max, Val::None},
};

// Rows whose edit role shows a value and whose checks state shows a flag.
enum Row {
    // These numbers are indexes into ROW_SPECS. A row inserted or moved there must be moved here
    // as well, and so must the bare numbers 14 to 21 used in data() and toolTipText().
    LABEL = 0,
    IP = 1,
    PRODUCT = 2,
    MISSION = 3,
    SYNC_GPS = 4,
    LAT = 5,
    LON = 6,
    ALT = 7,
    HEADING = 8,
    SYNC_IMU = 9,
    PITCH = 10,
    ROLL = 11,
    RANGE_MIN = 12,
    RANGE_MAX = 13,
    // Eight field-of-view limits: search azimuth min and max, search elevation min and max, then
    // the same four for track.
    FOV_FIRST = 14,
    FOV_LAST = 21,
    FREQ = 22,
    TCM = 23,
    TCM_CH = 24,
    VEXIL = 25,
    VEXIL_MAX = 26,
    VEXIL_CH = 27,
    CMDS_ENABLE = 28,
    CMDS_EDIT = 29,
    GEN_SCRIPT = 30
};

// The order matters: the dropdown reports a position, not a name, so "L1" is 0, "U1" is 5 and
// "U17" is 21.
const char* const BRENVO_CHANNELS[22] = {"L1",  "L2",  "L3",  "L4",  "L5",  "U1", "U2",  "U3",
                                         "U4",  "U5",  "U6",  "U7",  "U8",  "U9", "U10", "U11",
                                         "U12", "U13", "U14", "U15", "U16", "U17"};

// Answer of data() for a cell that has nothing to show in the role asked for, such as the check
// state of a text row.
const QString NA = QStringLiteral("N/A");
const QString NO_STAGING = QStringLiteral("No staging config");
const QString ENGINEERING = QStringLiteral("engineering");

// Product mode is a property of one radar, so two columns of the same table can follow different
// rules.
bool isBrenvo(const RadarConfig& radar) {
    return radar.general.productMode == ProductModeId::BRENVO;
}

// Reads the live configuration, not the staging copy: a mode changed only in staging has no effect
// here. The comparison is case-sensitive.
bool engineeringMode() {
    return Config::getInstance()->application.appMode == ENGINEERING;
}

// Shown and read back in the C locale whatever the operator's locale, so a comma decimal never reaches
// the parser.
QString fixed(double value, int decimals) {
    // The 'f' format also rules out exponents: 0.00001 with 6 decimals reads "0.000010", not
    // "1e-05".
    return QString::number(value, 'f', decimals);
}

// The first arg() fills %1 and the second fills the lowest marker left, %2. The patterns are UTF-8
// text, and the limits are whole numbers.
QString range(const char* pattern, int low, int high) {
    return QString::fromUtf8(pattern).arg(low).arg(high);
}

// Two product modes have a fixed range of their own. For the others the upper limit depends on the
// FPGA version, so the product mode has to be examined first.
QString rangeToolTip(const RadarConfig& radar) {
    switch (radar.general.productMode) {
    case ProductModeId::BRENVO:
        return range("Brenvo: %1 to %2", GuiMgrModel::RANGE_ORV_MIN, GuiMgrModel::RANGE_ORV_MAX);
    case ProductModeId::MIRAXA:
        return range("Miraxa: %1 to %2", GuiMgrModel::RANGE_MX_MIN, GuiMgrModel::RANGE_MX_MAX);
    default:
        break;
    }
    const QString& fpga = Config::getInstance()->fpgaVersion;
    if (fpga == QLatin1String("A1a")) {
        return range("Talvex A1a/B1a: %1 to %2", GuiMgrModel::RANGE_MIN, GuiMgrModel::RANGE_A1a_MAX);
    }
    if (fpga == QLatin1String("B1b")) {
        return range("Talvex B1b: %1 to %2", GuiMgrModel::RANGE_MIN, GuiMgrModel::RANGE_B1b_MAX);
    }
    // Taken for any other version text, an empty one included. The text then shows what was found
    // instead of limits that may not apply.
    return QStringLiteral("Unknown FPGA %1").arg(fpga);
}

// GPS sync needs both the BRENVO product mode and engineering mode. Without them the reported
// state is not looked at, so the text agrees with the disabled button.
QString gpsToolTip(const RadarConfig& radar, ConfigTableModel::ImuGpsState state) {
    if (!isBrenvo(radar) || !engineeringMode()) {
        return QStringLiteral("GPS data not available");
    }
    switch (state) {
    case ConfigTableModel::ImuGpsState::Available:
        return QStringLiteral("Sync Latitude/Longitude/Altitude/Heading with GPS");
    case ConfigTableModel::ImuGpsState::Unavailable:
        return QStringLiteral("GPS data not available");
    case ConfigTableModel::ImuGpsState::RadarDisconnected:
        return QStringLiteral("Connect to radar to enable GPS sync");
    default:
        return QStringLiteral("Unknown IMU state");
    }
}

// Unlike GPS sync, IMU sync is open to the other product modes in any application mode; only
// BRENVO needs engineering mode for it.
QString imuToolTip(const RadarConfig& radar, ConfigTableModel::ImuGpsState state) {
    if (isBrenvo(radar) && !engineeringMode()) {
        return QStringLiteral("IMU data not available");
    }
    switch (state) {
    case ConfigTableModel::ImuGpsState::Available:
        return QStringLiteral("Sync Pitch/Roll with IMU");
    case ConfigTableModel::ImuGpsState::Waiting:
        return QStringLiteral("Waiting for IMU data...");
    case ConfigTableModel::ImuGpsState::Unavailable:
        return QStringLiteral("IMU data not available");
    case ConfigTableModel::ImuGpsState::NoStatus:
        return QStringLiteral("Status port must be enabled");
    case ConfigTableModel::ImuGpsState::RadarDisconnected:
        return QStringLiteral("Connect to radar to enable IMU sync");
    }
    // Reached only by a value that has no case above. The switch has no default, so a compiler
    // that checks enum switches can point out a state added later.
    return QStringLiteral("Unknown IMU state");
}

// Each text equals its own position: numbered(3) gives "0", "1", "2". The position a dropdown
// reports is therefore also the number the operator picked.
QStringList numbered(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) {
        out << QString::number(i);
    }
    return out;
}

} // namespace

// Every column starts as disconnected, which keeps the sync buttons disabled until a setter
// reports Available. The owner may be null: staging() then gives null and the input handlers pass
// nothing on.
ConfigTableModel::ConfigTableModel(GuiMgrModel* owner) : m_guiMgrModel(owner) {
    m_imuState.fill(ImuGpsState::RadarDisconnected);
    m_gpsState.fill(ImuGpsState::RadarDisconnected);
}

// Has to run before QML that imports this module is loaded. Registering the class as creatable
// from QML requires that it can be constructed without arguments.
void ConfigTableModel::registerTypes() {
    qmlRegisterType<ConfigTableModel>("ConfigTableModel", 1, 0, "ConfigTableModel");
    // Registers the pointer type under its name, so that Qt can carry it in a QVariant and in
    // queued calls.
    qRegisterMetaType<ConfigTableModel*>("ConfigTableModel*");
}

// Returns a borrowed pointer, null without an owner or a staging copy. It is good only while the
// GUI manager keeps that copy, so each method fetches it anew and must not store it.
const Config* ConfigTableModel::staging() const {
    return m_guiMgrModel ? m_guiMgrModel->getStagingConfig().get() : nullptr;
}

// The table is flat. Qt asks for the children of a cell through a valid parent, and the answer
// must be 0 or a view would take each cell for a nested table.
int ConfigTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ROWS;
}

// The width stays the same however many radars the configuration holds. Methods that read a radar
// therefore check the column against radars.size() too.
int ConfigTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMNS;
}

// Text fields and dropdowns answer in the edit role, check boxes in the check state role, and
// buttons and check box captions in the display role. A cell asked in one of the other two roles
// answers "N/A".
QVariant ConfigTableModel::data(const QModelIndex& index, int role) const {
    const Config* cfg = staging();
    if (!cfg) {
        return NO_STAGING;
    }
    // checkIndex() rejects an index that is invalid, outside the table or has a parent. The second
    // test is still needed: with two radars configured, column 2 can lie inside the table but has
    // no entry in radars.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        index.column() >= cfg->radars.size()) {
        return QVariant();
    }
    const int row = index.row();
    const RadarConfig& radar = cfg->radars[index.column()];
    switch (role) {
    case Qt::EditRole:
        switch (row) {
        case LABEL:
            return radar.general.label;
        case IP:
            return radar.general.ipAddress;
        case PRODUCT:
            return static_cast<int>(radar.general.productMode);
        case MISSION:
            return static_cast<int>(radar.general.operationMode);
        case LAT:
            // Six decimals of a degree resolve about 0.11 m of latitude; the altitude and the
            // angles below are shown with one.
            return fixed(radar.physical.latitude, 6);
        case LON:
            return fixed(radar.physical.longitude, 6);
        case ALT:
            return fixed(radar.physical.altitudeMeter, 1);
        case HEADING:
            return fixed(radar.physical.headingDegree, 1);
        case PITCH:
            return fixed(radar.physical.pitchDegree, 1);
        case ROLL:
            return fixed(radar.physical.rollDegree, 1);
        case RANGE_MIN:
            return radar.fov.minRangeMeter;
        case RANGE_MAX:
            return radar.fov.maxRangeMeter;
        // Rows 14 to 21 are FOV_FIRST to FOV_LAST, in the order of ROW_SPECS.
        case 14:
            return radar.fov.fovAzMinSearchDegree;
        case 15:
            return radar.fov.fovAzMaxSearchDegree;
        case 16:
            return radar.fov.fovElMinSearchDegree;
        case 17:
            return radar.fov.fovElMaxSearchDegree;
        case 18:
            return radar.fov.fovAzMinTrackDegree;
        case 19:
            return radar.fov.fovAzMaxTrackDegree;
        case 20:
            return radar.fov.fovElMinTrackDegree;
        case 21:
            return radar.fov.fovElMaxTrackDegree;
        case FREQ:
            return static_cast<int>(radar.channel.freqChannel);
        case TCM_CH:
            return static_cast<int>(radar.channel.tcmChannel);
        case VEXIL_MAX:
            // Position in the option list, not the channel count. The options are "2", "3" and
            // "4", so a maximum of 3 gives position 1. This offset and the list in getOptions()
            // must change together.
            return radar.channel.vexilMaxChannels - 2;
        case VEXIL_CH:
            return static_cast<int>(radar.channel.vexilChannel);
        default:
            return NA;
        }
    case Qt::CheckStateRole:
        switch (row) {
        case TCM:
            return radar.channel.tcmEnable;
        case VEXIL:
            return radar.channel.vexilEnable;
        case CMDS_ENABLE:
            return radar.general.additionalCmdsEnable;
        default:
            return NA;
        }
    case Qt::DisplayRole:
        switch (row) {
        case SYNC_GPS:
        case SYNC_IMU:
            return QStringLiteral("Sync");
        case TCM:
        case VEXIL:
        case CMDS_ENABLE:
            return QStringLiteral("Enable");
        case CMDS_EDIT:
            return QStringLiteral("Edit");
        case GEN_SCRIPT:
            return QStringLiteral("Generate");
        default:
            return NA;
        }
    default:
        // Qt's own presentation roles (size hint, font, alignment, colours) need values of their own
        // type; a text there would break the views that ask for them.
        return role >= Qt::UserRole ? QVariant(NA) : QVariant();
    }
}

QVariant ConfigTableModel::headerData(int section, Qt::Orientation orientation, int /*role*/) const {
    if (orientation == Qt::Vertical) {
        if (section >= 0 && section < ROWS) {
            // Some headers hold a degree sign, which takes two bytes in UTF-8; reading them as
            // Latin-1 would show two wrong characters.
            return QString::fromUtf8(ROW_SPECS[section].header);
        }
        return QStringLiteral("%1").arg(section);
    }
    // Columns are counted from 0 but shown from 1: section 0 is "Radar 1".
    return QStringLiteral("Radar %1").arg(section + 1);
}

QVariant ConfigTableModel::headerData(int section, Qt::Orientation orientation) const {
    return headerData(section, orientation, Qt::DisplayRole);
}

// Names by which QML delegates reach the roles. This replaces the set of the base class, so no
// other role can be reached by name, and renaming one breaks the delegates that use it.
QHash<int, QByteArray> ConfigTableModel::roleNames() const {
    return {{Qt::DisplayRole, "display"}, {Qt::EditRole, "edit"}, {Qt::CheckStateRole, "check_state"}};
}

// True for rows 4 to 27, 29 and 30. The first four rows and the check box for extra commands have
// no tool tip.
bool ConfigTableModel::hasToolTip(int section) const {
    return (section >= SYNC_GPS && section <= VEXIL_CH) || section == CMDS_EDIT || section == GEN_SCRIPT;
}

QVariant ConfigTableModel::toolTipText(int row, int column) const {
    const Config* cfg = staging();
    if (!cfg) {
        return NO_STAGING;
    }
    // Both column limits are needed, because the column indexes the radars of the configuration as
    // well as the state arrays, which have COLUMNS entries. What fails the test gets its
    // coordinates as text, for example "0 2" for the label row of the third radar.
    if (column < 0 || column >= cfg->radars.size() || column >= COLUMNS || !hasToolTip(row)) {
        return QStringLiteral("%1 %2").arg(row).arg(column);
    }
    const RadarConfig& radar = cfg->radars[column];
    const bool brenvo = isBrenvo(radar);
    switch (row) {
    case SYNC_GPS:
        return gpsToolTip(radar, m_gpsState[column]);
    // Pitch and roll take their limits from the latitude constants, so a change of those alters
    // all three texts.
    case LAT:
    case PITCH:
    case ROLL:
        return range("%1 to %2", GuiMgrModel::LATITUDE_MIN, GuiMgrModel::LATITUDE_MAX);
    case LON:
        return range("%1 to %2", GuiMgrModel::LONGITUDE_MIN, GuiMgrModel::LONGITUDE_MAX);
    case ALT:
        return brenvo ? range("Brenvo (MSL): %1 to %2", GuiMgrModel::ALTITUDE_ORV_MIN,
                              GuiMgrModel::ALTITUDE_ORV_MAX)
                      : range("Talvex (AGL): %1 to %2", GuiMgrModel::ALTITUDE_MIN, GuiMgrModel::ALTITUDE_MAX);
    case HEADING:
        return range("%1 to %2", GuiMgrModel::HEADING_MIN, GuiMgrModel::HEADING_MAX);
    case SYNC_IMU:
        return imuToolTip(radar, m_imuState[column]);
    case RANGE_MIN:
    case RANGE_MAX:
        return rangeToolTip(radar);
    // The azimuth rows: 14 and 15 for search, 18 and 19 for track. The elevation rows lie between
    // and after them.
    case 14:
    case 15:
    case 18:
    case 19:
        return brenvo ? range("Brenvo: %1 to %2", GuiMgrModel::AZ_ORV_MIN, GuiMgrModel::AZ_ORV_MAX)
                      : range("Talvex: even numbers %1 to %2", GuiMgrModel::AZ_MIN, GuiMgrModel::AZ_MAX);
    case 16:
    case 17:
    case 20:
    case 21:
        return brenvo ? range("Brenvo: %1 to %2", GuiMgrModel::EL_ORV_MIN, GuiMgrModel::EL_ORV_MAX)
                      : range("Talvex: even numbers %1 to %2", GuiMgrModel::EL_MIN, GuiMgrModel::EL_MAX);
    case FREQ:
        return QStringLiteral("Frequency Channel");
    case TCM:
        return QStringLiteral("Time Channel Mitigation");
    case TCM_CH:
        return QStringLiteral("TCM Channel");
    case VEXIL:
        return QStringLiteral("Pulse Repetition Interval Skew Mitigation");
    case VEXIL_MAX:
        return QStringLiteral("Max Number of VEXIL channels");
    case VEXIL_CH:
        return QStringLiteral("Vexil Channel: 0 to (Max-1)");
    case CMDS_EDIT:
        // One command per line, in the order they are stored.
        return radar.additionalCmds.isEmpty() ? QStringLiteral("No additional commands")
                                              : radar.additionalCmds.join(QLatin1Char('\n'));
    case GEN_SCRIPT:
        return QStringLiteral("This will generate a complete script for\nexternal use, combining Vidara\n"
                              "settings and Extra Commands");
    // Each row that hasToolTip() admits has a case above, so this is reached only if a row is
    // added there and not here.
    default:
        return QStringLiteral("%1 %2").arg(row).arg(column);
    }
}

// A row outside the table counts as a text field. The check box and dropdown handlers, which test
// for their own type, therefore turn such a row away.
ConfigTableModel::CellType ConfigTableModel::rowType(int row) const {
    return row >= 0 && row < ROWS ? ROW_SPECS[row].type : CellType::TextField;
}

// The position of an entry is the value that is exchanged: data() gives the stored number in the
// edit role and onDropdownSelected() passes on the position chosen. Reordering a list changes what
// a stored number means.
QStringList ConfigTableModel::getOptions(int row, int column) const {
    const Config* cfg = staging();
    if (!cfg || column < 0 || column >= cfg->radars.size()) {
        return {};
    }
    const bool brenvo = isBrenvo(cfg->radars[column]);
    switch (row) {
    case PRODUCT:
        return {QStringLiteral("Talvex"), QStringLiteral("Miraxa"), QStringLiteral("Brenvo")};
    case MISSION:
        // The same stored number names different missions by product: 1 is "C-UAS_2" for BRENVO
        // and "cUAS" for the others.
        if (brenvo) {
            return {QStringLiteral("C-UAS_1"), QStringLiteral("C-UAS_2"), QStringLiteral("Coastal C-UAS"),
                    QStringLiteral("Dismount")};
        }
        return {QStringLiteral("Pedestrian"), QStringLiteral("cUAS"), QStringLiteral("Airplane")};
    case FREQ: {
        if (!brenvo) {
            return numbered(3);
        }
        QStringList names;
        for (const char* name : BRENVO_CHANNELS) {
            names << QString::fromLatin1(name);
        }
        return names;
    }
    case TCM_CH:
    case VEXIL_CH:
        return numbered(4);
    case VEXIL_MAX:
        // Here the position is not the number shown: "2" is position 0, which is why data()
        // subtracts 2.
        return {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    default:
        return {};
    }
}

QColor ConfigTableModel::rowColor(int /*row*/) const {
    return QColor(0, 0, 0, 255);
}

// Decides in three steps: the column must have a radar, then the radar state can close or open a
// cell outright, and what is left goes to cellEnabledByRow(). Without a staging configuration
// there is nothing to judge by, and cells count as enabled.
bool ConfigTableModel::cellEnabled(int row, int column) const {
    const Config* cfg = staging();
    if (!cfg) {
        return true;
    }
    if (column < 0 || column >= cfg->radars.size() || column >= COLUMNS) {
        return false;
    }
    const bool brenvo = isBrenvo(cfg->radars[column]);
    // Settled before the radar state is looked at. cellEnabledByRow() relies on this and does not
    // test the product again for GPS sync.
    if (row == SYNC_GPS && !brenvo) {
        return false;
    }
    switch (m_radarState) {
    // Without a connection neither sync can run, whatever IMU or GPS state was last reported. The
    // settings themselves stay open to the row rules.
    case RadarState::Disconnected:
        if (row == SYNC_GPS || row == SYNC_IMU) {
            return false;
        }
        break;
    case RadarState::Connected:
        // The label stays editable while connected or scanning; the early return skips the
        // remaining rules.
        if (row == LABEL) {
            return true;
        }
        if (row == IP || row == PRODUCT || row == CMDS_ENABLE) {
            return false;
        }
        break;
    case RadarState::Scanning:
        if (row == LABEL) {
            return true;
        }
        // While scanning, the rows from IP address to mission set and everything from the minimum
        // range down are closed. That leaves rows 4 to 11, the position, the attitude and their
        // sync buttons, to the row rules.
        if ((row >= IP && row <= MISSION) || row >= RANGE_MIN) {
            return false;
        }
        break;
    // Nothing can be edited in these two states, not even the label.
    case RadarState::SettingsError:
    case RadarState::Playback:
        return false;
    }
    return cellEnabledByRow(*cfg, row, column);
}

// The caller must have checked the column: it is used here without a test to index the radars and
// the state arrays.
bool ConfigTableModel::cellEnabledByRow(const Config& cfg, int row, int column) const {
    const RadarConfig& radar = cfg.radars[column];
    const bool brenvo = isBrenvo(radar);
    switch (row) {
    case SYNC_GPS:
        return engineeringMode() && m_gpsState[column] == ImuGpsState::Available;
    case SYNC_IMU:
        if (brenvo && !engineeringMode()) {
            return false;
        }
        return m_imuState[column] == ImuGpsState::Available;
    // These rows do not apply to a BRENVO radar. The maximum range is not among them and stays
    // enabled.
    case RANGE_MIN:
    case TCM:
    case VEXIL:
    case GEN_SCRIPT:
        return !brenvo;
    // A channel can be chosen only while its check box in the same column is set, so ticking that
    // box changes this answer. onCheckboxClicked() signals the view for that reason.
    case TCM_CH:
        return !brenvo && radar.channel.tcmEnable;
    case VEXIL_MAX:
    case VEXIL_CH:
        return !brenvo && radar.channel.vexilEnable;
    default:
        return true;
    }
}

void ConfigTableModel::onTextInput(int row, int column, const QString& text) {
    // Admits rows 0, 1, 5 to 8 and 10 to 21, exactly the text fields of ROW_SPECS. Row 9, the IMU
    // button, splits the last two groups. A text row added to the table must be added here or its
    // input is only logged.
    const bool writable =
        row == LABEL || row == IP || (row >= LAT && row <= HEADING) || (row >= PITCH && row <= FOV_LAST);
    if (!writable || !m_guiMgrModel) {
        Log::getInstance().print(WARN, SYSMGR, "Input: %d %d : %s\n", row, column,
                                 Config::logText(text).constData());
        return;
    }
    // The text goes on as typed; no range or format is checked here.
    m_guiMgrModel->settingsSetValue(ROW_SPECS[row].field, text, static_cast<uint32_t>(column));
}

void ConfigTableModel::onCheckboxClicked(int row, int column, bool state) {
    if (rowType(row) != CellType::CheckBox || row < 0 || row >= ROWS || !m_guiMgrModel) {
        Log::getInstance().print(WARN, SYSMGR, "Checked: %d %d : %d\n", row, column, state ? 1 : 0);
        return;
    }
    bool changed = false;
    // Compared before settingsSetValue() is called, because that call may update the staging
    // configuration and the old flag would be lost.
    if (const Config* cfg = staging(); cfg && column >= 0 && column < cfg->radars.size()) {
        const RadarConfig& radar = cfg->radars[column];
        // The type test above leaves three rows, so the last branch can only be the check box for
        // extra commands.
        const bool stored = row == TCM     ? radar.channel.tcmEnable
                            : row == VEXIL ? radar.channel.vexilEnable
                                           : radar.general.additionalCmdsEnable;
        changed = stored != state;
    }
    m_guiMgrModel->settingsSetValue(ROW_SPECS[row].field, state ? QStringLiteral("1") : QStringLiteral("0"),
                                    static_cast<uint32_t>(column));
    // Other cells depend on the flag: the TCM channel, for example, is enabled only with TCM. A
    // click that repeats the stored state changes none of them and needs no new layout.
    if (changed) {
        emit layoutChanged();
    }
}

// Buttons change no setting here. Each raises an event that carries the column, and the GUI
// manager does the work.
void ConfigTableModel::onButtonClicked(int row, int column) {
    if (!m_guiMgrModel) {
        return;
    }
    switch (row) {
    case SYNC_GPS: {
        const Config* cfg = staging();
        // Applies the product rule of cellEnabled() again, so a click on another product's column
        // raises nothing. The column is checked first because it indexes the radars.
        if (cfg && column >= 0 && column < cfg->radars.size() && isBrenvo(cfg->radars[column])) {
            GuiSettingsSyncGpsBtnClicked event(column);
            m_guiMgrModel->raiseEvent(event);
        }
        return;
    }
    case SYNC_IMU: {
        GuiSettingsSyncImuBtnClicked event(column);
        m_guiMgrModel->raiseEvent(event);
        return;
    }
    case CMDS_EDIT: {
        GuiAddCmdsEditClicked event(column);
        m_guiMgrModel->raiseEvent(event);
        return;
    }
    case GEN_SCRIPT: {
        GuiSettingsGenerateBtnClicked event(column);
        m_guiMgrModel->raiseEvent(event);
        return;
    }
    default:
        Log::getInstance().print(WARN, SYSMGR, "Clicked: %d %d\n", row, column);
    }
}

void ConfigTableModel::onDropdownSelected(int row, int column, int index) {
    if (rowType(row) != CellType::Dropdown || row < 0 || row >= ROWS || !m_guiMgrModel) {
        Log::getInstance().print(WARN, SYSMGR, "Selected: %d %d : %d\n", row, column, index);
        return;
    }
    // Passes on the position in the list, not the text: choosing "3" as the VEXIL maximum sends
    // "1".
    m_guiMgrModel->settingsSetValue(ROW_SPECS[row].field, QString::number(index),
                                    static_cast<uint32_t>(column));
    // The product mode decides the options, validators, tool tips and enabled cells of other rows
    // in the column, so the whole table has to be read again.
    if (row == PRODUCT) {
        refresh();
    }
}

ConfigTableModel::Validator ConfigTableModel::rowValidator(int row, int column) const {
    const Config* cfg = staging();
    if (!cfg || row < 0 || row >= ROWS) {
        return Validator::None;
    }
    // The altitude limits differ for BRENVO, so the validator depends on the column in this one
    // row.
    if (row == ALT && column >= 0 && column < cfg->radars.size() && isBrenvo(cfg->radars[column])) {
        return Validator::OrvAltitude;
    }
    return ROW_SPECS[row].validator;
}

// Signals only a real change, so a state that is reported again and again does not make the view
// lay itself out each time.
void ConfigTableModel::setRadarState(RadarState state) {
    if (state != m_radarState) {
        m_radarState = state;
        emit layoutChanged();
    }
}

// An index outside the columns is ignored; the test comes first because the index is used on the
// array right after it.
void ConfigTableModel::setImuState(int radarIdx, ImuGpsState state) {
    if (radarIdx >= 0 && radarIdx < COLUMNS && m_imuState[radarIdx] != state) {
        m_imuState[radarIdx] = state;
        emit layoutChanged();
    }
}

void ConfigTableModel::setEnableGps(int radarIdx, ImuGpsState state) {
    if (radarIdx >= 0 && radarIdx < COLUMNS && m_gpsState[radarIdx] != state) {
        m_gpsState[radarIdx] = state;
        emit layoutChanged();
    }
}

void ConfigTableModel::refresh() {
    const Config* cfg = staging();
    // Counts the columns that have data. The explicit int settles the type for std::min, as the
    // size of a Qt container is not an int in every Qt version.
    const int columns = cfg ? std::min<int>(COLUMNS, cfg->radars.size()) : COLUMNS;
    // With no radars the last column would be -1 and index() would return an invalid index.
    if (columns > 0) {
        // An empty role list tells the view that all roles may have changed.
        emit dataChanged(index(0, 0), index(ROWS - 1, columns - 1), {});
    }
    // Enabled states, options and validators come from methods and not from a role, so dataChanged
    // does not cover them. This signal is sent even when there is no column with data.
    emit layoutChanged();
}

} // namespace kelda
