#pragma once

#include "config/ClassifierConfig.h"
#include "config/TrackFilterConfig.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace kelda {

// What the map display shows.
struct DisplayConfig {
    // Most metadata fields that fit in a track's label.
    static constexpr int MAX_LABEL_COUNT = 6;

    uint32_t trackTailSec = 0;
    QString map;
    uint32_t metaDataMask = 0;
    ClassifierConfig classifier;
    TrackFilterConfig trackFiltering;

    void setDefaults();
    // Fails only on its own keys: a missing or unreadable nested record takes its defaults.
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const DisplayConfig& other) const;
};

} // namespace kelda
