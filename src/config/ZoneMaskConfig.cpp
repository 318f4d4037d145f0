/*
 * Loads, saves, dumps and compares one zone mask while keeping two forms of its velocity limits in
 * step. Loading checks the mandatory keys first, then takes the velocities from whichever pair the
 * file holds, and last settles the optional enabled flag and the mask type. Saving writes both
 * velocity pairs and the mask type but not the legacy flag, so loading an old file and saving it
 * brings it to the current form.
 */
#include "config/ZoneMaskConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

#include <cmath>

namespace kelda {

using namespace cfgjson;

namespace {
// Values of the zone-mask model's mask types that the legacy "hardOption" flag stands for.
constexpr uint8_t MASK_TYPE_SOFT = 0;
constexpr uint8_t MASK_TYPE_HARD = 1;
// Compared with a strict less-than: 10.0 and 10.04 count as the same velocity, 10.0 and 10.1 do
// not.
constexpr float VELOCITY_TOLERANCE = 0.05f;
} // namespace

// Use the record only after a true result. The mandatory fields are assigned before the velocities
// are looked at, so a false result does not mean that the old values are still there.
bool ZoneMaskConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"name", JSON_STRING},
                        {"azMin", JSON_NUMBER},
                        {"azMax", JSON_NUMBER},
                        {"elMin", JSON_NUMBER},
                        {"elMax", JSON_NUMBER},
                        {"rangeMin", JSON_NUMBER},
                        {"rangeMax", JSON_NUMBER},
                        {"rcsMin", JSON_NUMBER},
                        {"rcsMax", JSON_NUMBER},
                        {"maskIndex", JSON_NUMBER}}))
        return false;

    name = readString(o, "name");
    azMin = readInteger<int32_t>(o, "azMin");
    azMax = readInteger<int32_t>(o, "azMax");
    elMin = readInteger<int32_t>(o, "elMin");
    elMax = readInteger<int32_t>(o, "elMax");
    rangeMin = readInteger<int32_t>(o, "rangeMin");
    rangeMax = readInteger<int32_t>(o, "rangeMax");
    rcsMin = readInteger<int32_t>(o, "rcsMin");
    rcsMax = readInteger<int32_t>(o, "rcsMax");
    maskIndex = readInteger<int32_t>(o, "maskIndex");

    // Files written before the float pair existed carry whole metres per second only.
    if (hasAll(o, {{"velocityMinFloat", JSON_NUMBER}, {"velocityMaxFloat", JSON_NUMBER}})) {
        // Taken only when both float keys are present; with just one of them the integer pair is
        // tried instead. The integers follow from the floats, so -3.7 and 12.5 give -3 and 12.
        velocityMinFloat = readFloat(o, "velocityMinFloat");
        velocityMaxFloat = readFloat(o, "velocityMaxFloat");
        velocityMin = truncToInt32(velocityMinFloat);
        velocityMax = truncToInt32(velocityMaxFloat);
    } else if (hasAll(o, {{"velocityMin", JSON_NUMBER}, {"velocityMax", JSON_NUMBER}})) {
        velocityMin = readInteger<int32_t>(o, "velocityMin");
        velocityMax = readInteger<int32_t>(o, "velocityMax");
        // Fills the floats from the old whole numbers, because operator== and toJson work from the
        // floats alone. Values up to 16777216 in size convert exactly.
        velocityMinFloat = static_cast<float>(velocityMin);
        velocityMaxFloat = static_cast<float>(velocityMax);
    } else {
        // Neither pair is complete. The fault is noted under the float key even if the integer
        // pair was the one partly there.
        noteFault("velocityMinFloat");
        return false;
    }

    // A file without this key yields an active mask, although a newly constructed record starts
    // disabled.
    enabled = optBool(o, "enabled", true);

    // The legacy flag wins over the mask type so that old files keep their meaning.
    if (has(o, "hardOption", JSON_BOOL))
        maskType = readBool(o, "hardOption") ? MASK_TYPE_HARD : MASK_TYPE_SOFT;
    else
        maskType = optInteger<uint8_t>(o, "maskType", MASK_TYPE_SOFT);
    return true;
}

void ZoneMaskConfig::toJson(QJsonObject& o) const {
    o.insert("name", name);
    o.insert("azMin", azMin);
    o.insert("azMax", azMax);
    o.insert("elMin", elMin);
    o.insert("elMax", elMax);
    o.insert("rangeMin", rangeMin);
    o.insert("rangeMax", rangeMax);
    // Derived again from the float instead of using the velocityMin member, so a float edited
    // since loading still gets a matching integer in the file.
    o.insert("velocityMin", truncToInt32(velocityMinFloat));
    o.insert("velocityMax", truncToInt32(velocityMaxFloat));
    o.insert("velocityMinFloat", double(velocityMinFloat));
    o.insert("velocityMaxFloat", double(velocityMaxFloat));
    o.insert("rcsMin", rcsMin);
    o.insert("rcsMax", rcsMax);
    o.insert("maskIndex", maskIndex);
    o.insert("enabled", enabled);
    // Written without "hardOption", which would override this value on the next load.
    o.insert("maskType", int(maskType));
}

void ZoneMaskConfig::print(int indent) const {
    constexpr int w = 18;
    cfgdump::field(indent, "name", w, name);
    cfgdump::field(indent, "azMin", w, azMin);
    cfgdump::field(indent, "azMax", w, azMax);
    cfgdump::field(indent, "elMin", w, elMin);
    cfgdump::field(indent, "elMax", w, elMax);
    cfgdump::field(indent, "rangeMin", w, rangeMin);
    cfgdump::field(indent, "rangeMax", w, rangeMax);
    // Shows the stored integers, not ones derived afresh, so they match the floats only if both
    // were set together, as fromJson does.
    cfgdump::field(indent, "velocityMin", w, velocityMin);
    cfgdump::field(indent, "velocityMax", w, velocityMax);
    cfgdump::field(indent, "velocityMinFloat", w, velocityMinFloat);
    cfgdump::field(indent, "velocityMaxFloat", w, velocityMaxFloat);
    cfgdump::field(indent, "rcsMin", w, rcsMin);
    cfgdump::field(indent, "rcsMax", w, rcsMax);
    cfgdump::field(indent, "maskIndex", w, maskIndex);
    cfgdump::field(indent, "enabled", w, enabled);
    cfgdump::field(indent, "maskType", w, maskType);
}

// A NaN velocity fails its comparison, which makes such a mask unequal even to itself.
bool ZoneMaskConfig::operator==(const ZoneMaskConfig& other) const {
    // The integer velocities only mirror the floats, so they take no part.
    return name == other.name && azMin == other.azMin && azMax == other.azMax && elMin == other.elMin &&
           elMax == other.elMax && rangeMin == other.rangeMin && rangeMax == other.rangeMax &&
           std::fabs(velocityMinFloat - other.velocityMinFloat) < VELOCITY_TOLERANCE &&
           std::fabs(velocityMaxFloat - other.velocityMaxFloat) < VELOCITY_TOLERANCE &&
           rcsMin == other.rcsMin && rcsMax == other.rcsMax && maskIndex == other.maskIndex &&
           enabled == other.enabled && maskType == other.maskType;
}

} // namespace kelda
