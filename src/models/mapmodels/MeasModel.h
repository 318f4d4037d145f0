#pragma once

#include "models/mapmodels/MeasPoint.h"

#include <QAbstractListModel>

#include <cstdint>
#include <vector>

struct measurement_packet_t;
namespace arlink {
struct meas_data;
}

namespace kelda {

// The measurement or detection dots of the latest packet of one radar slot: a fixed list of rows that the
// radar view refills once per packet, so the map keeps one delegate per row and updates it in place.
class MeasModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int32_t MAX_POINTS = 256;

    enum Roles {
        LatitudeRole = Qt::UserRole,
        LongitudeRole,
        AltitudeRole,
        RcsRole,
        VradialRole,
        NDetectionsRole,
        IsInUseRole,
    };

    explicit MeasModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void startPacket();
    // A point from an Orvel-platform measurement (or a detection copied into that shape).
    void addMeasurement(const measurement_packet_t& measurement, const QGeoCoordinate& position);
    // A point from a Talvex or Miraxa measurement record (or a detection copied into that shape).
    void addDetection(const arlink::meas_data& detection, const QGeoCoordinate& position);
    // Frees the rows that the previous packet used and this one did not; signals nothing.
    void clearUnused();
    // Rows 0 to `last` changed.
    void notifyRows(int32_t last);
    void clear();

    int32_t count() const { return m_count; }

private:
    void add(const QGeoCoordinate& position, float rcs, float vradial, int32_t nDetections);

    std::vector<MeasPoint> m_points;
    int32_t m_count = 0;
    int32_t m_prevCount = 0;
    int32_t m_writeIdx = 0;
};

} // namespace kelda
