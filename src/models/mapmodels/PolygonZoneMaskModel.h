#pragma once

#include "models/mapmodels/PolygonZoneData.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelda {

// The polygon zones of all radars, at most 32, keyed by their zone number. The map draws and edits
// their corners through the invokable methods; the GUI manager adds, replaces, enables and removes zones.
class PolygonZoneMaskModel : public QAbstractListModel {
    Q_OBJECT

public:
    // How close, in degrees of latitude and of longitude, a click must come to the first corner to close
    // the polygon.
    static constexpr float BACK_TO_START_DEG = 0.0002f;

    enum Roles { NameRole = Qt::UserRole, AglRole, ZoneIndexRole, CurrentlySelectedRole, EnabledRole };

    explicit PolygonZoneMaskModel(QObject* parent = nullptr);
    ~PolygonZoneMaskModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE bool addCoordinate(int listIndex, QGeoCoordinate coord);
    Q_INVOKABLE void removeLastMarker(int listIndex);
    Q_INVOKABLE void moveMarker(int listIndex, int markerIndex, QGeoCoordinate coord);
    // The zone keeps the model; QML only borrows it.
    Q_INVOKABLE kelda::PolygonCoordsModel* getCoordsModel(int listIndex);
    Q_INVOKABLE bool backToStart(int listIndex, QGeoCoordinate coord);

    // Replaces the row of the zone's number in place, or appends it. A replaced zone keeps its corner
    // model, which takes the given zone's corners: the map's delegates hold that model.
    void addData(const PolygonZoneData& zone);
    void removeZone(int32_t row);
    void clear();
    int32_t count() const { return static_cast<int32_t>(m_polygonZoneData.size()); }
    // The stored record of `row`, or none.
    PolygonZoneData* zoneAt(int32_t row) const;
    // POLYZONEMASK_MAX when every number is taken.
    int32_t firstFreeZoneIndex() const;
    // True when the value changed.
    bool setEnabled(int32_t row, bool enabled);

private:
    bool checkRow(int32_t row, const char* operation) const;
    PolygonCoordsModel* coordsAt(int32_t row, const char* operation) const;

    std::vector<std::unique_ptr<PolygonZoneData>> m_polygonZoneData;
};

} // namespace kelda
