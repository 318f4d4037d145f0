/*
 * Keeps the clutter, RCS and above-ground-level mask limits and moves them to and from JSON.
 * Reading never refuses an object: an incomplete first group of keys resets the whole record,
 * while an incomplete second group resets just the above-ground-level fields.
 */
#include "config/GlobalMasksConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

namespace {
constexpr int32_t DEFAULT_AGL_MIN = -10000;
constexpr int32_t DEFAULT_AGL_MAX = 10000;
} // namespace

void GlobalMasksConfig::setDefaults() {
    clutterMaskWidth = 3;
    rcsMin = -30;
    rcsMax = 100;
    aglMin = DEFAULT_AGL_MIN;
    aglMax = DEFAULT_AGL_MAX;
    aglMaskEnable = false;
}

bool GlobalMasksConfig::fromJson(const QJsonObject& o) {
    // One bad key here discards good ones as well: with rcsMax missing, an rcsMin of -20 in the
    // file becomes -30 and the above-ground-level keys are not read.
    if (!requireAll(o,
                    {{"clutterMaskWidth", JSON_NUMBER}, {"rcsMin", JSON_NUMBER}, {"rcsMax", JSON_NUMBER}})) {
        setDefaults();
        return true;
    }
    // A negative width is taken as its two's complement, so -1 becomes 4294967295, which toJson
    // writes back as -1.
    clutterMaskWidth = readInteger<uint32_t>(o, "clutterMaskWidth");
    rcsMin = readInteger<int32_t>(o, "rcsMin");
    rcsMax = readInteger<int32_t>(o, "rcsMax");

    // Files from before the above-ground-level mask lack these three keys.
    if (hasAll(o, {{"aglMin", JSON_NUMBER}, {"aglMax", JSON_NUMBER}, {"aglMaskEnable", JSON_BOOL}})) {
        aglMin = readInteger<int32_t>(o, "aglMin");
        aglMax = readInteger<int32_t>(o, "aglMax");
        aglMaskEnable = readBool(o, "aglMaskEnable");
    } else {
        // These are assigned because the record may still hold earlier values; a file with aglMin
        // but no aglMax takes both limits from the defaults, not a mix.
        aglMin = DEFAULT_AGL_MIN;
        aglMax = DEFAULT_AGL_MAX;
        aglMaskEnable = false;
    }
    return true;
}

void GlobalMasksConfig::toJson(QJsonObject& o) const {
    o.insert("clutterMaskWidth", int32Value(clutterMaskWidth));
    o.insert("rcsMin", rcsMin);
    o.insert("rcsMax", rcsMax);
    o.insert("aglMin", aglMin);
    o.insert("aglMax", aglMax);
    o.insert("aglMaskEnable", aglMaskEnable);
}

void GlobalMasksConfig::print(int indent) const {
    cfgdump::field(indent, "clutterMaskWidth", 20, clutterMaskWidth);
    cfgdump::field(indent, "rcsMin", 20, rcsMin);
    cfgdump::field(indent, "rcsMax", 20, rcsMax);
    cfgdump::field(indent, "aglMin", 17, aglMin);
    cfgdump::field(indent, "aglMax", 17, aglMax);
    cfgdump::field(indent, "aglMaskEnable", 17, aglMaskEnable);
}

bool GlobalMasksConfig::operator==(const GlobalMasksConfig& other) const {
    return clutterMaskWidth == other.clutterMaskWidth && rcsMin == other.rcsMin && rcsMax == other.rcsMax &&
           aglMin == other.aglMin && aglMax == other.aglMax && aglMaskEnable == other.aglMaskEnable;
}

} // namespace kelda
