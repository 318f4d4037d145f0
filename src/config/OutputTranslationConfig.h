#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <cstdint>

namespace kelda {

// Settings of the track output translation. The console only carries them through its files.
struct OutputTranslationConfig {
    bool translationEnable = false;
    QString translation = QStringLiteral("CoT");
    uint16_t talvexPort = 0;
    uint16_t brenvoPort = 0;
    QString outputAddress;
    uint16_t outputPort = 0;
    uint16_t classificationThreshold = 0;
    uint16_t interMsgDelayMs = 0;
    QString socketType = QStringLiteral("TCP");
    QVector<float> taRadarAltitudes;
    QString taAltitudeDatum = QStringLiteral("ellipsoidal");

    void setDefaults();
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
};

} // namespace kelda
