#pragma once

#include "config/PolygonCoordConfig.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>
#include <QVariantList>
#include <QVector>

#include <cstdint>

namespace kelda {

// Most polygon zones, and most corners of one polygon zone.
constexpr int32_t POLYZONEMASK_MAX = 32;

// The corners of one polygon zone in drawing order, no two equal; the last joins the first.
class PolygonCoordsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles { LatitudeRole = Qt::UserRole, LongitudeRole };

    explicit PolygonCoordsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // [latitude0, longitude0, latitude1, ...]
    Q_INVOKABLE QVariantList polygonPath() const;

    // False for a full polygon, a point already held or a point that is no coordinate.
    bool addCoordinate(const QGeoCoordinate& coord);
    bool setCoordinate(int32_t index, const QGeoCoordinate& coord);
    void removeCoordinate(int32_t index);
    void clear();
    // Takes the corners of `other`, keeping this model (and the views that show it).
    void assign(const PolygonCoordsModel& other);
    int32_t count() const { return static_cast<int32_t>(m_coords.size()); }
    // An invalid coordinate for an index outside the list.
    QGeoCoordinate coordinateAt(int32_t index) const;

    // The form the configuration stores.
    QVector<PolygonCoordConfig> coordinatePairs() const;
    // Overwrites every corner; refused unless `pairs` has one pair per corner.
    bool setCoordinatePairs(const QVector<PolygonCoordConfig>& pairs);

private:
    QList<QGeoCoordinate> m_coords;
};

} // namespace kelda
