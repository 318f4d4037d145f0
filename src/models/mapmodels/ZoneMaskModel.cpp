/*
 * Keeps one radar slot's zone masks as rows of a flat Qt list model and marks the rows that hold a
 * track. addData finds its row by mask number, while the other edits take a row number; changes to
 * a single row are announced through signalRow. m_alertedIndexes remembers the row numbers given
 * to the last updateAlerted, so that the next call touches only the rows that differ. Because it
 * holds row numbers and not mask numbers, removeZone has to renumber it.
 */
#include "models/mapmodels/ZoneMaskModel.h"

#include "common/Log.h"
#include "models/mapmodels/ModelIndex.h"

#include <cstdio>

namespace kelda {

namespace {
// Splits the types into two families, ALERT on one side and SOFT and HARD on the other, for
// overlapsAlertZone.
bool isAlert(const ZoneData& zone) {
    return zone.maskType == static_cast<uint8_t>(ZoneMaskModel::ZoneMaskType::ALERT);
}
} // namespace

ZoneMaskModel::ZoneMaskModel(QObject* parent) : QAbstractListModel(parent) {}

ZoneMaskModel::~ZoneMaskModel() = default;

int ZoneMaskModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ZoneMaskModel::data(const QModelIndex& index, int role) const {
    if (!isIndexOf(*this, index)) {
        return {};
    }
    const ZoneData& z = *m_zoneData[static_cast<size_t>(index.row())];
    switch (role) {
    case NameRole:
        return z.name;
    case AzMinRole:
        return z.azMin;
    case AzMaxRole:
        return z.azMax;
    case ElMinRole:
        return z.elMin;
    case ElMaxRole:
        return z.elMax;
    case RangeMinRole:
        return z.rangeMin;
    case RangeMaxRole:
        return z.rangeMax;
    case VelocityMinFloatRole:
        return z.velocityMinFloat;
    case VelocityMaxFloatRole:
        return z.velocityMaxFloat;
    case RcsMinRole:
        return z.rcsMin;
    case RcsMaxRole:
        return z.rcsMax;
    case MaskIndexRole:
        return z.maskIndex;
    case RadarIndexRole:
        return z.radarIndex;
    case CurrentlySelRole:
        return z.currentlySelected;
    case EnabledRole:
        return z.enabled;
    case MaskTypeRole:
        // Handed out as an int, so views can compare it with the ZoneMaskType values as a plain
        // number.
        return static_cast<int>(z.maskType);
    case AlertedRole:
        return z.alerted;
    default:
        return {};
    }
}

// A role needs an entry both here and in the switch of data to reach a delegate. The selection
// flag is called currentlySel here, but currentlySelected in the polygon model.
QHash<int, QByteArray> ZoneMaskModel::roleNames() const {
    return {
        {NameRole, "name"},
        {AzMinRole, "azMin"},
        {AzMaxRole, "azMax"},
        {ElMinRole, "elMin"},
        {ElMaxRole, "elMax"},
        {RangeMinRole, "rangeMin"},
        {RangeMaxRole, "rangeMax"},
        {VelocityMinFloatRole, "velocityMinFloat"},
        {VelocityMaxFloatRole, "velocityMaxFloat"},
        {RcsMinRole, "rcsMin"},
        {RcsMaxRole, "rcsMax"},
        {MaskIndexRole, "maskIndex"},
        {RadarIndexRole, "radarIndex"},
        {CurrentlySelRole, "currentlySel"},
        {EnabledRole, "enabled"},
        {MaskTypeRole, "maskType"},
        {AlertedRole, "alerted"},
    };
}

bool ZoneMaskModel::checkRow(int32_t row, const char* operation) const {
    if (row >= 0 && row < count()) {
        return true;
    }
    Log::getInstance().print(WARN, UI, "ZoneMaskModel::%s: row %d is not in the list of %d zones", operation,
                             row, count());
    return false;
}

void ZoneMaskModel::signalRow(int32_t row) {
    const QModelIndex changed = index(row);
    // The empty role list means that all roles may have changed, so callers need not say which
    // field they wrote.
    emit dataChanged(changed, changed, {});
}

void ZoneMaskModel::addData(const ZoneData& zone) {
    Log::getInstance().print(DEBUG, UI,
                             "--- addData: maskIndex(%d) rangeMax(%d) rangeMin(%d) azMax(%d) azMin(%d)",
                             zone.maskIndex, zone.rangeMax, zone.rangeMin, zone.azMax, zone.azMin);
    // Tested before the search, so a bad type can neither overwrite a row nor add one.
    if (!isValidMaskType(zone.maskType)) {
        Log::getInstance().print(WARN, UI, "ZoneMaskModel::addData: mask type %u refused",
                                 static_cast<unsigned>(zone.maskType));
        return;
    }
    for (int32_t row = 0; row < count(); ++row) {
        if (m_zoneData[static_cast<size_t>(row)]->maskIndex == zone.maskIndex) {
            *m_zoneData[static_cast<size_t>(row)] = zone;
            // The record was overwritten where it stands, so the row order and pointers from
            // zoneAt stay valid.
            signalRow(row);
            return;
        }
    }
    // Only a new number gets this far. Unique numbers from 0 to 31 keep the list at 32 rows or
    // fewer.
    if (zone.maskIndex < 0 || zone.maskIndex >= ZONEMASK_MAX) {
        Log::getInstance().print(WARN, UI, "ZoneMaskModel::addData: mask number %d refused", zone.maskIndex);
        return;
    }
    beginInsertRows(QModelIndex(), count(), count());
    m_zoneData.push_back(std::make_unique<ZoneData>(zone));
    endInsertRows();
}

void ZoneMaskModel::removeZone(int32_t row) {
    // The rows behind the removed one move up, each with its alert flag, so their numbers in the set move
    // with them; a number left behind would later clear a flag its row does not have and miss the one it has.
    std::set<int32_t> renumbered;
    for (int32_t alerted : m_alertedIndexes) {
        if (alerted != row) {
            // With rows 1, 3 and 5 alerted, removing row 3 leaves 1 and 4: 3 is dropped and 5
            // moves up. For a row outside the list nothing shifts, though that number itself is
            // still dropped.
            renumbered.insert(alerted > row && row >= 0 && row < count() ? alerted - 1 : alerted);
        }
    }
    m_alertedIndexes = std::move(renumbered);
    // Comes after the renumbering, which needs the count from before the removal and does its own
    // range test.
    if (row < 0 || row >= count()) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_zoneData.erase(m_zoneData.begin() + row);
    endRemoveRows();
}

void ZoneMaskModel::clear() {
    beginResetModel();
    m_zoneData.clear();
    endResetModel();
}

// The pointer is borrowed and ends with the row's removal or a clear.
ZoneData* ZoneMaskModel::zoneAt(int32_t row) const {
    return checkRow(row, "zoneAt") ? m_zoneData[static_cast<size_t>(row)].get() : nullptr;
}

int32_t ZoneMaskModel::firstFreeMaskIndex() const {
    int32_t candidate = 0;
    bool taken = true;
    // Every hit raises the candidate and starts the scan again, since rows are in no numeric
    // order. Masks 3, 0, 1 give 2; when 0 to 31 are all taken the result is 32, a number addData
    // refuses.
    while (taken) {
        taken = false;
        for (const auto& zone : m_zoneData) {
            if (zone->maskIndex == candidate) {
                ++candidate;
                taken = true;
                break;
            }
        }
    }
    return candidate;
}

void ZoneMaskModel::setMaskType(int32_t row, uint8_t maskType) {
    if (!checkRow(row, "setMaskType")) {
        return;
    }
    if (!isValidMaskType(maskType)) {
        Log::getInstance().print(WARN, UI, "ZoneMaskModel::setMaskType: mask type %u refused",
                                 static_cast<unsigned>(maskType));
        return;
    }
    ZoneData& zone = *m_zoneData[static_cast<size_t>(row)];
    // Choosing the type already set emits no signal.
    if (zone.maskType != maskType) {
        zone.maskType = maskType;
        signalRow(row);
    }
}

bool ZoneMaskModel::setEnabled(int32_t row, bool enabled) {
    if (!checkRow(row, "setEnabled")) {
        return false;
    }
    ZoneData& zone = *m_zoneData[static_cast<size_t>(row)];
    if (zone.enabled == enabled) {
        return false;
    }
    zone.enabled = enabled;
    signalRow(row);
    return true;
}

// Writes the zone's flag only and must leave m_alertedIndexes alone, because updateAlerted calls
// it while walking that set.
bool ZoneMaskModel::setAlerted(int32_t row, bool alerted) {
    if (!checkRow(row, "setAlerted")) {
        return false;
    }
    ZoneData& zone = *m_zoneData[static_cast<size_t>(row)];
    if (zone.alerted == alerted) {
        return false;
    }
    zone.alerted = alerted;
    signalRow(row);
    return true;
}

// Forgets the remembered row numbers; the alerted flags in the zones are not written here.
void ZoneMaskModel::clearAlerted() {
    m_alertedIndexes.clear();
}

// Works on the difference between the two sets. With rows 1 and 2 remembered and 2 and 3 given,
// row 1 is cleared, row 3 is set and row 2 gets no signal. The zones' types are not checked, so
// choosing ALERT rows is up to the caller.
void ZoneMaskModel::updateAlerted(const std::set<int32_t>& alertedRows) {
    for (int32_t row : m_alertedIndexes) {
        // The range test comes first because setAlerted would log a warning for a number that has
        // no row.
        if (alertedRows.count(row) == 0 && row >= 0 && row < count()) {
            setAlerted(row, false);
        }
    }
    for (int32_t row : alertedRows) {
        if (m_alertedIndexes.count(row) == 0 && row >= 0 && row < count()) {
            setAlerted(row, true);
        }
    }
    m_alertedIndexes = alertedRows;
}

bool ZoneMaskModel::overlapsAlertZone(int32_t skip, const ZoneData& candidate) const {
    for (int32_t row = 0; row < count(); ++row) {
        const ZoneData& zone = *m_zoneData[static_cast<size_t>(row)];
        // Only zones of different families are compared, so a HARD candidate may overlap a SOFT
        // zone but not an ALERT one. Disabled zones count as well. A skip of -1 leaves no row out.
        if (row != skip && isAlert(zone) != isAlert(candidate) && candidate.overlaps(zone)) {
            return true;
        }
    }
    return false;
}

void ZoneMaskModel::printZone(int32_t row) const {
    if (!checkRow(row, "printZone")) {
        return;
    }
    const ZoneData& zone = *m_zoneData[static_cast<size_t>(row)];
    const auto line = [](const char* label, const QString& value) {
        // Labels are padded to 13 characters so the values line up. The temporary UTF-8 buffer
        // lives until the printf call is done.
        std::printf("    %-13s%s\n", label, value.toUtf8().constData());
    };
    line("name:", zone.name);
    line("azMin:", QString::number(zone.azMin));
    line("azMax:", QString::number(zone.azMax));
    line("elMin:", QString::number(zone.elMin));
    line("elMax:", QString::number(zone.elMax));
    line("enabled:", zone.enabled ? QStringLiteral("true") : QStringLiteral("false"));
    // The uint8_t is promoted to int, so ALERT prints as the digit 2 and not as a character.
    line("maskType:", QString::number(zone.maskType));
    // Standard output may be buffered when it goes to a pipe or file; flushing brings the block
    // out at once.
    std::fflush(stdout);
}

} // namespace kelda
