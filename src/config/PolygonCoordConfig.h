#pragma once

#include <QJsonObject>

namespace kelda {

// One corner of a polygon zone. Single precision is what the file format has always carried.
struct PolygonCoordConfig {
    float latitude = 0.0f;
    float longitude = 0.0f;

    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
};

} // namespace kelda
