/*
 * Loads, saves and dumps the settings of the track output translation. Loading works in three
 * stages: the mandatory keys are checked together before any member changes, then the
 * classification threshold is read with a fallback, and last the radar altitudes and their datum
 * are taken as a pair or replaced by defaults. Because of the fallbacks, a successful load sets
 * every member, and nothing from an earlier load survives. Saving writes all keys, the optional
 * ones included.
 */
#include "config/OutputTranslationConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

#include <QJsonArray>
#include <QStringList>

namespace kelda {

using namespace cfgjson;

namespace {
// Shared by setDefaults() and the fallback in fromJson(), so that a file without the key gives the
// same threshold as a fresh default configuration.
constexpr uint16_t DEFAULT_CLASSIFICATION_THRESHOLD = 75;
constexpr float DEFAULT_RADAR_ALTITUDE = 10001.0f;
constexpr int DEFAULT_RADAR_ALTITUDE_COUNT = 4;

// Builds a list of four entries, each 10001.0, for both setDefaults() and the fallback in
// fromJson().
QVector<float> defaultAltitudes() {
    return QVector<float>(DEFAULT_RADAR_ALTITUDE_COUNT, DEFAULT_RADAR_ALTITUDE);
}
} // namespace

void OutputTranslationConfig::setDefaults() {
    translationEnable = false;
    translation = QStringLiteral("CoT");
    talvexPort = 55555;
    brenvoPort = 55556;
    outputAddress = QStringLiteral("logfile");
    outputPort = 8087;
    classificationThreshold = DEFAULT_CLASSIFICATION_THRESHOLD;
    interMsgDelayMs = 0;
    socketType = QStringLiteral("TCP");
    taRadarAltitudes = defaultAltitudes();
    taAltitudeDatum = QStringLiteral("ellipsoidal");
}

bool OutputTranslationConfig::fromJson(const QJsonObject& o) {
    // The threshold, the altitudes and the datum are missing from this list on purpose: their
    // absence must not make the load fail.
    if (!requireAll(o, {{"translationEnable", JSON_BOOL},
                        {"translation", JSON_STRING},
                        {"talvexPort", JSON_NUMBER},
                        {"brenvoPort", JSON_NUMBER},
                        {"outputAddress", JSON_STRING},
                        {"outputPort", JSON_NUMBER},
                        {"interMsgDelayMs", JSON_NUMBER},
                        {"socketType", JSON_STRING}}))
        return false;
    translationEnable = readBool(o, "translationEnable");
    translation = readString(o, "translation");
    talvexPort = readInteger<uint16_t>(o, "talvexPort");
    brenvoPort = readInteger<uint16_t>(o, "brenvoPort");
    outputAddress = readString(o, "outputAddress");
    outputPort = readInteger<uint16_t>(o, "outputPort");
    interMsgDelayMs = readInteger<uint16_t>(o, "interMsgDelayMs");
    socketType = readString(o, "socketType");
    classificationThreshold =
        optInteger<uint16_t>(o, "classificationThreshold", DEFAULT_CLASSIFICATION_THRESHOLD);

    // The altitudes mean nothing without their datum, so the two are taken together or not at all.
    if (hasAll(o, {{"taRadarAltitudes", JSON_ARRAY}, {"taAltitudeDatum", JSON_STRING}})) {
        // Without clearing, a second load into the same object would append to the old altitudes.
        // The new length follows the file, not the default count of four.
        taRadarAltitudes.clear();
        const QJsonArray altitudes = value(o, "taRadarAltitudes").toArray();
        for (const QJsonValue& altitude : altitudes)
            taRadarAltitudes.append(toFloat(altitude, "taRadarAltitudes"));
        taAltitudeDatum = readString(o, "taAltitudeDatum");
    } else {
        // This also applies when just one of the two keys is there: altitudes without a datum are
        // dropped in favour of the defaults. The datum text must stay the same as in
        // setDefaults().
        taRadarAltitudes = defaultAltitudes();
        taAltitudeDatum = QStringLiteral("ellipsoidal");
    }
    return true;
}

void OutputTranslationConfig::toJson(QJsonObject& o) const {
    o.insert("translationEnable", translationEnable);
    o.insert("translation", translation);
    o.insert("talvexPort", talvexPort);
    o.insert("brenvoPort", brenvoPort);
    o.insert("outputAddress", outputAddress);
    o.insert("outputPort", outputPort);
    o.insert("classificationThreshold", classificationThreshold);
    o.insert("interMsgDelayMs", interMsgDelayMs);
    o.insert("socketType", socketType);
    QJsonArray altitudes;
    // The order of the list is kept, and an empty list is saved as an empty array.
    for (float altitude : taRadarAltitudes)
        altitudes.append(double(altitude));
    o.insert("taRadarAltitudes", altitudes);
    o.insert("taAltitudeDatum", taAltitudeDatum);
}

void OutputTranslationConfig::print(int indent) const {
    constexpr int w = 25;
    cfgdump::field(indent, "translationEnable", w, translationEnable);
    cfgdump::field(indent, "translation", w, translation);
    cfgdump::field(indent, "talvexPort", w, talvexPort);
    cfgdump::field(indent, "brenvoPort", w, brenvoPort);
    cfgdump::field(indent, "outputAddress", w, outputAddress);
    cfgdump::field(indent, "outputPort", w, outputPort);
    cfgdump::field(indent, "classificationThreshold", w, classificationThreshold);
    cfgdump::field(indent, "interMsgDelayMs", w, interMsgDelayMs);
    cfgdump::field(indent, "socketType", w, socketType);
    cfgdump::field(indent, "taAltitudeDatum", w, taAltitudeDatum);
    // The altitudes are joined into a single field, so an empty list prints an empty value. The
    // label used for them differs from the JSON key.
    QStringList altitudes;
    for (float altitude : taRadarAltitudes)
        altitudes.append(cfgdump::text(altitude));
    cfgdump::field(indent, "taRadarAltitudeMeter", w, altitudes.join(QStringLiteral(", ")));
}

} // namespace kelda
