/*
 * Loads, saves and dumps the general settings of one radar slot. Four keys are mandatory; the rest
 * fall back to fixed values, so files lacking them still load. Once the mandatory check has
 * passed, only an out-of-range product mode fails the load, and reading continues after it, so the
 * other members are still filled in when false is returned.
 */
#include "config/RadarGeneralConfig.h"

#include "common/Log.h"
#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

void RadarGeneralConfig::setDefaults(unsigned radarIdx) {
    // The index counts from zero but the label from one: index 0 gives R1 with a last octet of 10,
    // and index 3 gives R4 with 13. Indexes up to 245 keep that octet within 255.
    label = QStringLiteral("R%1").arg(radarIdx + 1);
    // Link-local addresses, one per slot.
    ipAddress = QStringLiteral("169.254.1.%1").arg(radarIdx + 10);
    operationMode = 0;
    productMode = ProductModeId::TALVEX;
    scriptPath.clear();
    selected = false;
    additionalCmdsEnable = false;
    serialNumber.clear();
    autoconnect = true;
    autoconfig = true;
    autorun = false;
}

bool RadarGeneralConfig::fromJson(const QJsonObject& o) {
    if (!requireAll(o, {{"label", JSON_STRING},
                        {"ipAddress", JSON_STRING},
                        {"operationMode", JSON_NUMBER},
                        {"selected", JSON_BOOL}}))
        return false;

    bool ok = true;
    label = readString(o, "label");
    ipAddress = readString(o, "ipAddress");
    operationMode = readInteger<int8_t>(o, "operationMode");
    selected = readBool(o, "selected");
    serialNumber = optString(o, "serialNumber", QString());
    scriptPath = optString(o, "scriptPath", QString());
    additionalCmdsEnable = optBool(o, "additionalCmdsEnable", false);

    // Set first so that a file without a product mode, or with a refused one, leaves a valid
    // enumerator rather than the value of an earlier load.
    productMode = ProductModeId::TALVEX;
    if (has(o, "productMode", JSON_NUMBER)) {
        // Read as a 32-bit number and range-checked before the conversion to the enum. MAXID
        // itself is excluded, so the highest accepted value is one below it.
        const int32_t value = readInteger<int32_t>(o, "productMode");
        if (value >= 0 && value < static_cast<int32_t>(ProductModeId::MAXID)) {
            productMode = toProductModeId(value);
        } else {
            Log::getInstance().print(LogLevel::ERROR, LogCategory::CONFIG,
                                     "Invalid productMode (%d) in radar config", value);
            noteFault("productMode");
            ok = false;
        }
    }

    // The three start-up flags only make sense together: a partial set takes the defaults.
    if (hasAll(o, {{"autoconnect", JSON_BOOL}, {"autoconfig", JSON_BOOL}, {"autorun", JSON_BOOL}})) {
        autoconnect = readBool(o, "autoconnect");
        autoconfig = readBool(o, "autoconfig");
        autorun = readBool(o, "autorun");
    } else {
        // These repeat the values in setDefaults() and must be changed together with them.
        autoconnect = true;
        autoconfig = true;
        autorun = false;
    }
    return ok;
}

void RadarGeneralConfig::toJson(QJsonObject& o) const {
    o.insert("label", label);
    o.insert("ipAddress", ipAddress);
    o.insert("operationMode", operationMode);
    o.insert("productMode", productModeIdToInt8(productMode));
    o.insert("scriptPath", scriptPath);
    o.insert("selected", selected);
    o.insert("additionalCmdsEnable", additionalCmdsEnable);
    // An empty serial number is left out of the file, and fromJson() turns the missing key back
    // into an empty string, so nothing is lost.
    if (!serialNumber.isEmpty())
        o.insert("serialNumber", serialNumber);
    o.insert("autoconnect", autoconnect);
    o.insert("autoconfig", autoconfig);
    o.insert("autorun", autorun);
}

void RadarGeneralConfig::print(int indent) const {
    constexpr int w = 22;
    cfgdump::field(indent, "label", w, label);
    cfgdump::field(indent, "ipAddress", w, ipAddress);
    cfgdump::field(indent, "operationMode", w, operationMode);
    cfgdump::field(indent, "productMode", w, productMode);
    cfgdump::field(indent, "scriptPath", w, scriptPath);
    cfgdump::field(indent, "selected", w, selected);
    cfgdump::field(indent, "additionalCmdsEnable", w, additionalCmdsEnable);
    cfgdump::field(indent, "serialNumber", w, serialNumber);
    // The labels of the three flags are spelled differently from their JSON keys.
    cfgdump::field(indent, "autoConnect", w, autoconnect);
    cfgdump::field(indent, "autoConfig", w, autoconfig);
    cfgdump::field(indent, "autoRun", w, autorun);
}

} // namespace kelda
