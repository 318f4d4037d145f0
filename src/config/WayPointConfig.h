#pragma once

#include <QJsonObject>
#include <QString>

namespace kelda {

// A named position that the operator keeps; the first one is where the map starts.
struct WayPointConfig {
    QString label;
    float latitude = 0.0f;
    float longitude = 0.0f;

    // blank: an unnamed way point at 0, 0 instead of the operator's default position.
    void setDefaults(bool blank);
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
};

} // namespace kelda
