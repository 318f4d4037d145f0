/*
 * Loads, saves, dumps and compares the channel settings of one radar. The frequency and tcm values
 * are mandatory and are checked before anything is assigned, while the vexil values form an
 * optional group that is read whole or reset whole. A successful load therefore sets all six
 * members.
 */
#include "config/RadarChannelConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

namespace {
// Used by setDefaults() and by the fallback in fromJson(), so both give the same limit.
constexpr int8_t DEFAULT_VEXIL_MAX_CHANNELS = 4;
} // namespace

void RadarChannelConfig::setDefaults() {
    freqChannel = 0;
    tcmChannel = 0;
    tcmEnable = false;
    vexilMaxChannels = DEFAULT_VEXIL_MAX_CHANNELS;
    vexilChannel = 0;
    vexilEnable = false;
}

bool RadarChannelConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"freqChannel", JSON_NUMBER}, {"tcmChannel", JSON_NUMBER}, {"tcmEnable", JSON_BOOL}}))
        return false;
    freqChannel = readInteger<int8_t>(o, "freqChannel");
    tcmChannel = readInteger<int8_t>(o, "tcmChannel");
    tcmEnable = readBool(o, "tcmEnable");

    // Files from before the vexil settings lack the whole group; a partial group is not trusted either.
    if (hasAll(
            o,
            {{"vexilMaxChannels", JSON_NUMBER}, {"vexilChannel", JSON_NUMBER}, {"vexilEnable", JSON_BOOL}})) {
        // All three keys are needed to get here. With vexilMaxChannels 8 and vexilChannel 3 but no
        // vexilEnable, the other branch stores 4, 0 and false, and the load still succeeds.
        vexilMaxChannels = readInteger<int8_t>(o, "vexilMaxChannels");
        vexilChannel = readInteger<int8_t>(o, "vexilChannel");
        vexilEnable = readBool(o, "vexilEnable");
    } else {
        vexilMaxChannels = DEFAULT_VEXIL_MAX_CHANNELS;
        vexilChannel = 0;
        vexilEnable = false;
    }
    return true;
}

void RadarChannelConfig::toJson(QJsonObject& o) const {
    // The vexil keys are written even at their defaults, so a saved object has the complete group
    // when it is loaded again.
    o.insert("freqChannel", freqChannel);
    o.insert("tcmChannel", tcmChannel);
    o.insert("tcmEnable", tcmEnable);
    o.insert("vexilMaxChannels", vexilMaxChannels);
    o.insert("vexilChannel", vexilChannel);
    o.insert("vexilEnable", vexilEnable);
}

void RadarChannelConfig::print(int indent) const {
    constexpr int w = 19;
    cfgdump::field(indent, "freqChannel", w, freqChannel);
    cfgdump::field(indent, "tcmChannel", w, tcmChannel);
    cfgdump::field(indent, "tcmEnable", w, tcmEnable);
    cfgdump::field(indent, "vexilMaxChannels", w, vexilMaxChannels);
    cfgdump::field(indent, "vexilChannel", w, vexilChannel);
    cfgdump::field(indent, "vexilEnable", w, vexilEnable);
}

bool RadarChannelConfig::operator==(const RadarChannelConfig& other) const {
    // Compares all six members exactly. A member added later must be included here, or a change to
    // it goes unnoticed.
    return freqChannel == other.freqChannel && tcmChannel == other.tcmChannel &&
           tcmEnable == other.tcmEnable && vexilMaxChannels == other.vexilMaxChannels &&
           vexilChannel == other.vexilChannel && vexilEnable == other.vexilEnable;
}

} // namespace kelda
