#pragma once

#include "models/mapmodels/ZoneData.h"

#include <QAbstractListModel>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace kelda {

// The zone masks of one radar slot, at most 32, keyed by their mask number, with the set of ALERT rows
// that hold a track. The masks tab edits the zones through the radar view; the map draws them.
class ZoneMaskModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int32_t ZONEMASK_MAX = 32;

    // SOFT and HARD zones mask the tracks in them, ALERT zones raise an alert for them.
    enum class ZoneMaskType : uint8_t { SOFT = 0, HARD = 1, ALERT = 2, NUM_ZONE_MASK_TYPES = 3 };
    Q_ENUM(ZoneMaskType)

    enum Roles {
        NameRole = Qt::UserRole,
        AzMinRole,
        AzMaxRole,
        ElMinRole,
        ElMaxRole,
        RangeMinRole,
        RangeMaxRole,
        VelocityMinFloatRole,
        VelocityMaxFloatRole,
        RcsMinRole,
        RcsMaxRole,
        MaskIndexRole,
        RadarIndexRole,
        CurrentlySelRole,
        EnabledRole,
        MaskTypeRole,
        AlertedRole,
    };

    explicit ZoneMaskModel(QObject* parent = nullptr);
    ~ZoneMaskModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the row of the zone's mask number in place (the live preview of an edit), or appends it.
    void addData(const ZoneData& zone);
    void removeZone(int32_t row);
    void clear();
    int32_t count() const { return static_cast<int32_t>(m_zoneData.size()); }
    // The stored record of `row`, or none. Writes through it are not signalled.
    ZoneData* zoneAt(int32_t row) const;
    // ZONEMASK_MAX when every number is taken.
    int32_t firstFreeMaskIndex() const;
    void setMaskType(int32_t row, uint8_t maskType);
    // True when the value changed.
    bool setEnabled(int32_t row, bool enabled);
    bool setAlerted(int32_t row, bool alerted);
    void clearAlerted();
    // `alertedRows` are the ALERT rows that hold a track now.
    void updateAlerted(const std::set<int32_t>& alertedRows);
    // Whether `candidate` overlaps a zone of the other family (alert against masking), row `skip` aside.
    bool overlapsAlertZone(int32_t skip, const ZoneData& candidate) const;
    // A diagnostic: the row's name, limits, enabled flag and type on standard output.
    void printZone(int32_t row) const;

    static bool isValidMaskType(uint8_t maskType) {
        return maskType < static_cast<uint8_t>(ZoneMaskType::NUM_ZONE_MASK_TYPES);
    }

private:
    bool checkRow(int32_t row, const char* operation) const;
    void signalRow(int32_t row);

    std::vector<std::unique_ptr<ZoneData>> m_zoneData;
    std::set<int32_t> m_alertedIndexes;
};

} // namespace kelda
