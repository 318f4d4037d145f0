/*
 * Handles the display settings' defaults, JSON form, dump and comparison, passing the classifier
 * and track filter parts on to their own records. Reading checks its three own keys before
 * assigning anything, then reads the nested records, whose failure does not fail the whole.
 */
#include "config/DisplayConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

namespace {
// Confidence, altitude, range, RCS and velocity.
constexpr uint32_t DEFAULT_META_DATA_MASK = 0x3E;
// 0x3E is binary 111110, five set bits, which passes the limit of six; a default with seven would
// stop the build.
static_assert(__builtin_popcount(DEFAULT_META_DATA_MASK) <= DisplayConfig::MAX_LABEL_COUNT,
              "the default label shows more fields than fit");
} // namespace

void DisplayConfig::setDefaults() {
    trackTailSec = 10;
    map = QStringLiteral("EsriSatellite");
    metaDataMask = DEFAULT_META_DATA_MASK;
    classifier.setDefaults();
    trackFiltering.setDefaults();
}

bool DisplayConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"trackTailSec", JSON_NUMBER}, {"map", JSON_STRING}, {"metaDataMask", JSON_STRING}}))
        return false;
    trackTailSec = readInteger<uint32_t>(o, "trackTailSec");
    map = readString(o, "map");
    metaDataMask = readMask(o, "metaDataMask");
    // toObject gives an empty object when the key is missing or holds another type, so those cases
    // go through the nested reader as well.
    if (!classifier.fromJson(value(o, "classifier").toObject()))
        classifier.setDefaults();
    if (!trackFiltering.fromJson(value(o, "trackFiltering").toObject()))
        trackFiltering.setDefaults();
    return true;
}

void DisplayConfig::toJson(QJsonObject& o) const {
    o.insert("trackTailSec", int32Value(trackTailSec));
    o.insert("map", map);
    // The default 0x3E is stored as the text 3e, while the dump below shows the same mask in
    // decimal, 62.
    o.insert("metaDataMask", maskText(metaDataMask));
    o.insert("classifier", objectOf(classifier));
    o.insert("trackFiltering", objectOf(trackFiltering));
}

void DisplayConfig::print(int indent) const {
    constexpr int w = 25;
    cfgdump::field(indent, "trackTailSec", w, trackTailSec);
    cfgdump::field(indent, "map", w, map);
    cfgdump::field(indent, "metaDataMask", w, metaDataMask);
    classifier.print(indent);
    trackFiltering.print(indent);
}

bool DisplayConfig::operator==(const DisplayConfig& other) const {
    return trackTailSec == other.trackTailSec && map == other.map && metaDataMask == other.metaDataMask &&
           classifier == other.classifier && trackFiltering == other.trackFiltering;
}

} // namespace kelda
