#pragma once

#include "config/PolygonCoordConfig.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <cstdint>

namespace kelda {

// A polygon zone drawn on the map: an outline of geographic corners with a height above ground.
struct PolygonZoneConfig {
    static constexpr int MAX_COORDS = 32;

    QString name;
    int32_t zoneIndex = 0;
    bool enabled = false;
    float agl_m = 0.0f;
    QVector<PolygonCoordConfig> coords;

    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
};

} // namespace kelda
