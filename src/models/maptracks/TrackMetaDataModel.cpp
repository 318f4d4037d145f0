/*
 * Keeps track records sorted by id, renders the label text of each one and offers both to the
 * views as list rows. A record enters through addOrUpdate, which finds its row by binary search,
 * carries over what must survive from the old record and has computeStr rebuild the text. Each
 * record taken in counts as one tail point, and removeTailPoints subtracts the points that were
 * freed until the row goes. updateAutoHidden compares the visible ids with those of the last
 * applied call, so a label changes when its track crosses between the two sets. Rows shift on
 * insertion and removal, so ids are looked up afresh and row numbers are not stored.
 */
#include "models/maptracks/TrackMetaDataModel.h"

#include "common/Log.h"
#include "models/guimgr/GuiMgrModel.h"
#include "models/mapmodels/ModelIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelda {

namespace {

using State = TrackMetaDataModel::MetaDataState;

using Field = GuiMgrModel::MetaDataFields;

// Given as UTF-8 bytes because computeStr decodes the finished buffer with QString::fromUtf8.
constexpr const char* DEGREE = "\xC2\xB0";

uint8_t stateValue(State s) {
    return static_cast<uint8_t>(s);
}

double velocityOf(const TrackMetaData& t) {
    // The squares are summed in float and the root is taken in double: 3, 4 and 0 give 25 and then
    // 5.
    const float sumOfSquares = t.velX * t.velX + t.velY * t.velY + t.velZ * t.velZ;
    return std::sqrt(static_cast<double>(sumOfSquares));
}

// Wraps rather than overflows for times that no radar sends.
int64_t lifetimeOf(const TrackMetaData& t) {
    // A start later than the time still comes out negative: 1000 and 3000 yield -2000, which
    // appendDuration prints as -0:02.
    return static_cast<int64_t>(static_cast<uint64_t>(t.time) - static_cast<uint64_t>(t.startTime));
}

// A line "<name>: <value rounded><unit>". The values come from radar packets: one that is not a number
// has nothing to show, and one beyond the int range is shown at the end of that range.
void appendRounded(char* buf, size_t* len, const char* name, double value, const char* unit) {
    // NaN passes through std::round and std::clamp unchanged, and converting it to int is
    // undefined, so it has to leave here. Infinities take the same exit and are not clamped.
    if (!std::isfinite(value)) {
        Log::appendFormatted(buf, TrackMetaDataModel::LABEL_BUFFER_SIZE, len, "%s: N/A\n", name);
        return;
    }
    // The clamp has to precede the cast, since converting a double outside the int range is
    // undefined. std::round takes halves away from zero: 2.5 shows as 3 and -2.5 as -3.
    const double rounded = std::clamp(std::round(value), static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    Log::appendFormatted(buf, TrackMetaDataModel::LABEL_BUFFER_SIZE, len, "%s: %d%s\n", name,
                         static_cast<int>(rounded), unit);
}

// "<name>: h:mm:ss", or "<name>: m:ss" under an hour; a negative duration gets its sign in front.
void appendDuration(char* buf, size_t* len, const char* name, int64_t ms) {
    const char* sign = ms < 0 ? "-" : "";
    // Negating after the conversion to unsigned also works for the smallest int64_t, whose
    // magnitude does not fit the signed type.
    const uint64_t magnitude = ms < 0 ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
    // Parts of a second are dropped: 3725999 ms is 3725 s, which leaves 125 s after one hour and
    // prints 1:02:05. 65000 ms has no hours and prints 1:05.
    const unsigned long long seconds = magnitude / 1000;
    const unsigned long long hours = seconds / 3600;
    const unsigned long long rest = seconds - 3600 * hours;
    if (hours != 0) {
        Log::appendFormatted(buf, TrackMetaDataModel::LABEL_BUFFER_SIZE, len, "%s: %s%llu:%.2llu:%.2llu\n",
                             name, sign, hours, rest / 60, rest % 60);
    } else {
        Log::appendFormatted(buf, TrackMetaDataModel::LABEL_BUFFER_SIZE, len, "%s: %s%llu:%.2llu\n", name,
                             sign, rest / 60, rest % 60);
    }
}

} // namespace

TrackMetaDataModel::TrackMetaDataModel(QObject* parent) : QAbstractListModel(parent) {}

int TrackMetaDataModel::rowCount(const QModelIndex& parent) const {
    // A list has no children below its rows, so a valid parent reports none.
    return parent.isValid() ? 0 : count();
}

QVariant TrackMetaDataModel::data(const QModelIndex& index, int role) const {
    // The row is used as an unchecked vector index further down, so this test has to come first.
    if (!isIndexOf(*this, index)) {
        return {};
    }
    const TrackMetaData& t = m_tracks[static_cast<size_t>(index.row())];
    switch (role) {
    case LatitudeRole:
        return t.position.latitude();
    case LongitudeRole:
        return t.position.longitude();
    case AltitudeRole:
        return t.position.altitude();
    case HeadingRole:
        return t.heading;
    case StateRole:
        // Integer fields are cast to int, uint or qint64, which QVariant holds directly whatever
        // type the platform uses for a fixed-width integer.
        return static_cast<int>(t.state);
    case IdRole:
        return static_cast<uint>(t.id);
    case RangeRole:
        return t.range;
    case VelocityRole:
        // Computed on each read, as the lifetime is, so it cannot lag behind the stored
        // components.
        return velocityOf(t);
    case BearingRole:
        return t.bearing;
    case AzRole:
        return t.az;
    case ElRole:
        return t.el;
    case RcsRole:
        return t.rcs;
    case LifetimeRole:
        return static_cast<qint64>(lifetimeOf(t));
    case ConfidenceRole:
        return t.confidence;
    case TocaRole:
        return static_cast<qint64>(t.toca);
    case DocaRole:
        return t.doca;
    case AutoHiddenRole:
        return t.autoHidden;
    case TimeRole:
        return static_cast<qint64>(t.time);
    case DispStrRole:
        return t.dispStr;
    case DecimatedRole:
        return t.decimated;
    case TrackClassRole:
        return static_cast<int>(t.trackClass);
    case PClassRole:
        return t.pClass;
    case TrackColorRole:
        return static_cast<int>(t.trackColor);
    default:
        return {};
    }
}

Qt::ItemFlags TrackMetaDataModel::flags(const QModelIndex& index) const {
    if (!isIndexOf(*this, index)) {
        return Qt::NoItemFlags;
    }
    // The flag covers the whole row; which roles really take a new value is decided in setData.
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

// Writing the state does not touch dispStr, although computeStr depends on it. That is why
// updateAutoHidden calls refreshLabel after its writes.
bool TrackMetaDataModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!isIndexOf(*this, index)) {
        return false;
    }
    TrackMetaData& t = m_tracks[static_cast<size_t>(index.row())];
    switch (role) {
    case AutoHiddenRole:
        t.autoHidden = value.toBool();
        break;
    case DecimatedRole:
        t.decimated = value.toBool();
        break;
    case StateRole: {
        // The views cycle the state through the three states; any other number would leave the label in
        // none of them.
        bool ok = false;
        const int state = value.toInt(&ok);
        // The states run from 0 to 2. The range is tested before narrowing, because 256 cast to
        // uint8_t would become 0 and pass for SHORT. toInt also gives 0 for a value it cannot
        // convert, hence the test of ok.
        if (!ok || state < 0 || state >= static_cast<int>(State::NUM_META_DATA_STATES)) {
            Log::getInstance().print(DEBUG, UI, "TrackMetaDataModel: label state %s refused",
                                     value.toString().toUtf8().constData());
            return false;
        }
        t.state = static_cast<uint8_t>(state);
        break;
    }
    default:
        break;
    }
    emit dataChanged(index, index, {role});
    return true;
}

QHash<int, QByteArray> TrackMetaDataModel::roleNames() const {
    return {
        {LatitudeRole, "latitude"},
        {LongitudeRole, "longitude"},
        {AltitudeRole, "altitude"},
        {HeadingRole, "heading"},
        {StateRole, "state"},
        {IdRole, "id"},
        {RangeRole, "range"},
        {VelocityRole, "velocity"},
        {BearingRole, "bearing"},
        {AzRole, "az"},
        {ElRole, "el"},
        {RcsRole, "rcs"},
        {LifetimeRole, "lifetime"},
        {ConfidenceRole, "confidence"},
        {TocaRole, "toca"},
        {DocaRole, "doca"},
        {AutoHiddenRole, "autoHidden"},
        {TimeRole, "time"},
        {DispStrRole, "dispStr"},
        {DecimatedRole, "decimated"},
        {TrackClassRole, "trackClass"},
        {PClassRole, "pClass"},
        {TrackColorRole, "trackColor"},
    };
}

// lower_bound stops at the first id that is not smaller than the key. With ids 3, 7 and 9, a
// search for 7 gives row 1, while a search for 8 stops at the 9 and gives -1. The end test comes
// first because the end iterator must not be dereferenced.
int TrackMetaDataModel::rowOf(uint32_t id) const {
    const auto it = std::lower_bound(m_tracks.begin(), m_tracks.end(), id,
                                     [](const TrackMetaData& t, uint32_t key) { return t.id < key; });
    if (it == m_tracks.end() || it->id != id) {
        return -1;
    }
    return static_cast<int>(it - m_tracks.begin());
}

void TrackMetaDataModel::addOrUpdate(const TrackMetaData& record) {
    const int row = rowOf(record.id);
    TrackMetaData t = record;
    if (row < 0) {
        t.tailCount = 1;
        // The text is built before the insertion, so views reading the row on endInsertRows find
        // it complete.
        computeStr(t);
        // Inserting at the lower bound keeps the ids ascending, which rowOf depends on: id 5 goes
        // between 3 and 7.
        const auto it = std::lower_bound(m_tracks.begin(), m_tracks.end(), t.id,
                                         [](const TrackMetaData& r, uint32_t key) { return r.id < key; });
        const int newRow = static_cast<int>(it - m_tracks.begin());
        beginInsertRows(QModelIndex(), newRow, newRow);
        m_tracks.insert(it, std::move(t));
        endInsertRows();
        return;
    }
    TrackMetaData& old = m_tracks[static_cast<size_t>(row)];
    // The new record replaces the old one whole, so the values to keep are copied into it first.
    // The metaDataMask is not among them: it comes from the new record.
    t.tailCount = old.tailCount + 1;
    t.state = old.state;
    t.autoHidden = old.autoHidden;
    // Clearing the mark makes the next markDecimated call for this track answer false again.
    t.decimated = false;
    computeStr(t);
    old = std::move(t);
    const QModelIndex changed = index(row);
    // An empty role list tells the views that every role may have changed.
    emit dataChanged(changed, changed, {});
}

// An unmarked row is marked and the update turned down; the next call finds the mark and answers
// true, but leaves it set. Only an update through addOrUpdate, or a write from outside, clears it,
// so a caller that gets true has to go on to addOrUpdate for the alternation to continue.
bool TrackMetaDataModel::markDecimated(uint32_t id) {
    const int row = rowOf(id);
    if (row < 0 || m_tracks[static_cast<size_t>(row)].decimated) {
        return true;
    }
    setData(index(row), true, DecimatedRole);
    return false;
}

void TrackMetaDataModel::setRole(int row, const QVariant& value, int role) {
    setData(index(row), value, role);
}

// The row must exist: it indexes m_tracks unchecked, so a -1 from rowOf has to be caught by the
// caller.
void TrackMetaDataModel::refreshLabel(int row) {
    computeStr(m_tracks[static_cast<size_t>(row)]);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {DispStrRole});
}

void TrackMetaDataModel::updateAutoHidden(const std::set<uint32_t>& visibleIds,
                                          const std::set<uint32_t>& filteredIds, bool apply) {
    // Ids that have a row are left out because count() already includes them and totalCount() adds
    // both numbers. Repeated ids count once in the set.
    for (uint32_t id : filteredIds) {
        if (rowOf(id) < 0) {
            m_pendingIds.insert(id);
        }
    }
    // Leaving before m_visibleIds is replaced means the next applied call still compares with the
    // last applied set.
    if (!apply) {
        return;
    }
    // Handles the tracks that left. With {1, 2} before and {2, 3} now, track 1 is hidden here, 3
    // is looked at in the second loop and 2 is left alone. A label already at NONE is passed over
    // and not marked autoHidden, so a label switched off by hand does not reappear when its track
    // returns.
    for (uint32_t id : m_visibleIds) {
        const int row = visibleIds.count(id) != 0 ? -1 : rowOf(id);
        if (row >= 0 && m_tracks[static_cast<size_t>(row)].state != stateValue(State::NONE)) {
            setRole(row, static_cast<int>(State::NONE), StateRole);
            setRole(row, true, AutoHiddenRole);
            refreshLabel(row);
        }
    }
    for (uint32_t id : visibleIds) {
        const int row = m_visibleIds.count(id) != 0 ? -1 : rowOf(id);
        // Only labels marked autoHidden are brought back. Their earlier state was overwritten by
        // NONE, so one that was FULL returns as SHORT.
        if (row >= 0 && m_tracks[static_cast<size_t>(row)].autoHidden) {
            setRole(row, false, AutoHiddenRole);
            setRole(row, static_cast<int>(State::SHORT), StateRole);
            refreshLabel(row);
        }
    }
    // Both loops need the previous set, so it is replaced last.
    m_visibleIds = visibleIds;
}

void TrackMetaDataModel::setMetaDataMask(int32_t mask) {
    for (size_t row = 0; row < m_tracks.size(); ++row) {
        m_tracks[row].metaDataMask = mask;
        // The text is rebuilt even under an unchanged mask, because a state written through
        // setData may not show in it yet.
        refreshLabel(static_cast<int>(row));
    }
}

void TrackMetaDataModel::removeTailPoints(const TailCounts& counts) {
    for (const auto& [id, freed] : counts) {
        // Looked up for each id in turn, since a removal earlier in the loop shifts the rows
        // behind it.
        const int row = rowOf(id);
        if (row < 0) {
            continue;
        }
        TrackMetaData& t = m_tracks[static_cast<size_t>(row)];
        t.tailCount -= freed;
        // A count that went below zero has no tail left either; keeping the row would leave its label on
        // the map for good.
        if (t.tailCount <= 0) {
            // This erases the element that t refers to, so t must not be used afterwards. A count
            // of 5 with 3 freed stays at 2; freeing 2 more brings it to 0 and ends here.
            removeTrack(id);
        }
    }
    m_pendingIds.clear();
}

// The id may remain in m_visibleIds; updateAutoHidden passes over it because rowOf then gives -1.
void TrackMetaDataModel::removeTrack(uint32_t id) {
    const int row = rowOf(id);
    if (row < 0) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_tracks.erase(m_tracks.begin() + row);
    endRemoveRows();
}

void TrackMetaDataModel::clear() {
    beginResetModel();
    m_tracks.clear();
    endResetModel();
}

const char* TrackMetaDataModel::className(uint8_t trackClass) {
    // The class code is the index, so the names must stay in the order of the codes. A surplus
    // name fails to compile, but a missing one would leave a null pointer at the end.
    static const char* const NAMES[GuiMgrModel::NUM_TRACK_CLASSES] = {
        "UAV", "UAV-MR", "UAV-FW", "Walker", "Plane", "Bird", "Vehicle", "Clutter"};
    // NUM_TRACK_CLASSES itself means no class: the label says so like any code it does not know.
    return trackClass < GuiMgrModel::NUM_TRACK_CLASSES ? NAMES[trackClass] : "UNSUPPORTED CLASS!";
}

// NONE gives an empty text, FULL shows every line and SHORT shows those selected by the mask. The
// order of the blocks is the order of the lines on the label.
void TrackMetaDataModel::computeStr(TrackMetaData& t) {
    if (t.state == stateValue(State::NONE)) {
        t.dispStr.clear();
        return;
    }
    const bool full = t.state == stateValue(State::FULL);
    // The field values are bit positions, not masks: a mask of 5 selects the fields numbered 0 and
    // 2.
    const auto shown = [&](Field bit) { return full || (t.metaDataMask & (1 << bit)) != 0; };

    char buf[LABEL_BUFFER_SIZE];
    buf[0] = '\0';
    size_t len = 0;
    if (shown(GuiMgrModel::TRACK_ID)) {
        // Radars are numbered from 1 on the label and ids padded to three digits: index 0 with id
        // 7 reads R1.007. Widening before the addition keeps the largest index from overflowing.
        Log::appendFormatted(buf, sizeof buf, &len, "R%lld.%.3u\n", static_cast<long long>(t.radarIdx) + 1,
                             static_cast<unsigned>(t.id));
    }
    if (shown(GuiMgrModel::CONFIDENCE)) {
        appendRounded(buf, &len, "Conf", t.confidence, "%");
    }
    if (shown(GuiMgrModel::AGL)) {
        // showAgl decides which of the two height lines carries a number; the other one reads N/A.
        if (t.showAgl) {
            appendRounded(buf, &len, "AGL", t.agl, " m");
        } else {
            Log::appendFormatted(buf, sizeof buf, &len, "AGL: N/A\n");
        }
    }
    if (shown(GuiMgrModel::ALTITUDE)) {
        if (t.showAgl) {
            Log::appendFormatted(buf, sizeof buf, &len, "Alt: N/A\n");
        } else {
            appendRounded(buf, &len, "Alt", t.position.altitude(), " m");
        }
    }
    if (shown(GuiMgrModel::RANGE)) {
        appendRounded(buf, &len, "Rng", t.range, " m");
    }
    if (shown(GuiMgrModel::RCS)) {
        appendRounded(buf, &len, "RCS", t.rcs, " dBsm");
    }
    if (shown(GuiMgrModel::VELOCITY)) {
        Log::appendFormatted(buf, sizeof buf, &len, "Vel: %.1f m/s\n", velocityOf(t));
    }
    if (shown(GuiMgrModel::HEADING)) {
        appendRounded(buf, &len, "Hdg", t.heading, DEGREE);
    }
    if (shown(GuiMgrModel::BEARING)) {
        appendRounded(buf, &len, "Brg", t.bearing, DEGREE);
    }
    if (shown(GuiMgrModel::AZ)) {
        appendRounded(buf, &len, "Az", t.az, DEGREE);
    }
    if (shown(GuiMgrModel::EL)) {
        appendRounded(buf, &len, "El", t.el, DEGREE);
    }
    if (shown(GuiMgrModel::LATITUDE)) {
        Log::appendFormatted(buf, sizeof buf, &len, "Lat: %.5f\n", t.position.latitude());
    }
    if (shown(GuiMgrModel::LONGITUDE)) {
        Log::appendFormatted(buf, sizeof buf, &len, "Lon: %.5f\n", t.position.longitude());
    }
    if (shown(GuiMgrModel::TOCA)) {
        appendDuration(buf, &len, "TOCA", t.toca);
    }
    if (shown(GuiMgrModel::DOCA)) {
        Log::appendFormatted(buf, sizeof buf, &len, "DOCA: %.1f m\n", static_cast<double>(t.doca));
    }
    if (shown(GuiMgrModel::AGE)) {
        appendDuration(buf, &len, "Age", lifetimeOf(t));
    }
    if (shown(GuiMgrModel::PCLASS)) {
        Log::appendFormatted(buf, sizeof buf, &len, "Class: %s\n", className(t.trackClass));
        // pClass is scaled from a fraction, so 0.873 reads 87.3%, whereas confidence is printed
        // without scaling.
        Log::appendFormatted(buf, sizeof buf, &len, "p(Class): %.1f%%\n",
                             100.0 * static_cast<double>(t.pClass));
    }
    // Drops the last newline, which would add an empty line to the label. When no field is
    // selected len is 0, and decrementing it would wrap around.
    if (len > 0) {
        buf[--len] = '\0';
    }
    t.dispStr = QString::fromUtf8(buf, static_cast<int>(len));
}

} // namespace kelda
