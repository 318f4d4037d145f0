/*
 * Assembles the configuration of one radar slot from its sections and delegates each section to
 * its own type. Loading demands the general, fov and physical objects, while the others may be
 * absent and then take defaults or become empty. One success flag runs through the whole load, and
 * sections already read are not rolled back, so after a false return the object holds a mixture
 * and must not be used.
 */
#include "config/RadarConfig.h"

#include "common/Log.h"
#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

#include <QJsonArray>

namespace kelda {

using namespace cfgjson;

void RadarConfig::setDefaults(unsigned radarIdx) {
    // Only these three sections receive the slot index.
    general.setDefaults(radarIdx);
    fov.setDefaults(radarIdx);
    physical.setDefaults(radarIdx);
    channel.setDefaults();
    zoneMasks.clear();
    additionalCmds.clear();
    kinematics.setDefaults();
}

bool RadarConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"general", JSON_OBJECT}, {"fov", JSON_OBJECT}, {"physical", JSON_OBJECT}}))
        return false;

    // The chain stops at the first failure: if general is refused, fov and physical keep their
    // previous values.
    bool ok = general.fromJson(value(o, "general").toObject()) && fov.fromJson(value(o, "fov").toObject()) &&
              physical.fromJson(value(o, "physical").toObject());

    // Absent and invalid are treated differently: a missing channel takes the defaults, a refused
    // one fails the whole slot.
    if (has(o, "channel", JSON_OBJECT)) {
        if (ok)
            ok = channel.fromJson(value(o, "channel").toObject());
    } else {
        channel.setDefaults();
    }

    zoneMasks.clear();
    if (has(o, "zoneMasks", JSON_ARRAY)) {
        const QJsonArray masks = value(o, "zoneMasks").toArray();
        // After a failure the record is discarded by the caller: the rest is only counted, so that
        // no file keeps the reader busy with elements that cannot matter.
        for (const QJsonValue& element : masks) {
            if (!ok)
                break;
            ZoneMaskConfig mask;
            ok = mask.fromJson(element.toObject());
            zoneMasks.append(mask);
        }
        // Counts the JSON array, because zoneMasks is shorter when the loop stopped early. 32
        // masks pass, 33 fail.
        if (masks.size() > MAX_ZONE_MASKS) {
            Log::getInstance().print(LogLevel::ERROR, LogCategory::CONFIG,
                                     "Too many zoneMasks (%d) in radar config", masks.size());
            noteFault("zoneMasks");
            ok = false;
        }
    }

    additionalCmds.clear();
    if (has(o, "additionalCmds", JSON_ARRAY)) {
        const QJsonArray cmds = value(o, "additionalCmds").toArray();
        for (const QJsonValue& element : cmds) {
            // The size is tested before appending. With 198 commands stored, 198 + 1 is below 200
            // and the next is accepted; with 199 stored, the next is refused.
            if (!element.isString() || additionalCmds.size() + 1 >= ADDITIONAL_CMDS_LIMIT) {
                noteFault("additionalCmds");
                ok = false;
                break;
            }
            additionalCmds.append(element.toString());
        }
    }

    if (has(o, "kinematics", JSON_OBJECT)) {
        if (!ok)
            return false;
        // Everything before this has succeeded, so the result of the last section is the result of
        // the slot.
        return kinematics.fromJson(value(o, "kinematics").toObject());
    }
    kinematics.setDefaults();
    return ok;
}

void RadarConfig::toJson(QJsonObject& o) const {
    o.insert("general", objectOf(general));
    o.insert("fov", objectOf(fov));
    o.insert("physical", objectOf(physical));
    o.insert("channel", objectOf(channel));
    o.insert("zoneMasks", arrayOf(zoneMasks));
    o.insert("additionalCmds", QJsonArray::fromStringList(additionalCmds));
    o.insert("kinematics", objectOf(kinematics));
}

void RadarConfig::print(int indent) const {
    cfgdump::section(indent, "general", general);
    cfgdump::section(indent, "fov", fov);
    cfgdump::section(indent, "physical", physical);
    cfgdump::section(indent, "channel", channel);
    cfgdump::list(indent, "zoneMasks", "zoneMask", zoneMasks);
    cfgdump::line(indent, QStringLiteral("additionalCmds"));
    for (int i = 0; i < additionalCmds.size(); ++i)
        cfgdump::line(indent, QStringLiteral("additionalCmds[%1]: ").arg(i) + additionalCmds[i]);
    cfgdump::section(indent, "kinematics", kinematics);
}

} // namespace kelda
