#include "config/DataPortConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

void DataPortConfig::setDefaults() {
    detection = false;
    measurement = true;
    status = true;
    track = true;
    cookies = false;
    beams = false;
    kinematics = false;
    rvmap = false;
    rvmapRadarNum = 1;
}

bool DataPortConfig::fromJson(const QJsonObject& o) {
    if (!hasAll(o, {{"detection", JSON_BOOL},
                    {"measurement", JSON_BOOL},
                    {"status", JSON_BOOL},
                    {"track", JSON_BOOL},
                    {"rvmap", JSON_BOOL},
                    {"rvmapRadarNum", JSON_NUMBER}}))
        return false;
    detection = readBool(o, "detection");
    measurement = readBool(o, "measurement");
    status = readBool(o, "status");
    track = readBool(o, "track");
    rvmap = readBool(o, "rvmap");
    rvmapRadarNum = readLowBits<int8_t>(o, "rvmapRadarNum");
    cookies = optBool(o, "cookies", false);
    beams = optBool(o, "beams", false);
    kinematics = optBool(o, "kinematics", false);
    return true;
}

void DataPortConfig::toJson(QJsonObject& o) const {
    o.insert("detection", detection);
    o.insert("measurement", measurement);
    o.insert("status", status);
    o.insert("track", track);
    o.insert("cookies", cookies);
    o.insert("beams", beams);
    o.insert("kinematics", kinematics);
    o.insert("rvmap", rvmap);
    o.insert("rvmapRadarNum", rvmapRadarNum);
}

void DataPortConfig::print(int indent) const {
    constexpr int w = 18;
    cfgdump::field(indent, "detection", w, detection);
    cfgdump::field(indent, "measurement", w, measurement);
    cfgdump::field(indent, "status", w, status);
    cfgdump::field(indent, "track", w, track);
    cfgdump::field(indent, "cookies", w, cookies);
    cfgdump::field(indent, "beams", w, beams);
    cfgdump::field(indent, "kinematics", w, kinematics);
    cfgdump::field(indent, "rvmap", w, rvmap);
    cfgdump::field(indent, "rvmapRadarNum", w, rvmapRadarNum);
}

bool DataPortConfig::operator==(const DataPortConfig& other) const {
    return detection == other.detection && measurement == other.measurement && status == other.status &&
           track == other.track && cookies == other.cookies && beams == other.beams &&
           kinematics == other.kinematics && rvmap == other.rvmap && rvmapRadarNum == other.rvmapRadarNum;
}

} // namespace kelda
