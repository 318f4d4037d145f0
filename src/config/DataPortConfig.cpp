/*
 * Loads, saves, dumps and compares the choice of collected streams, adding the range-velocity
 * map's radar number to the flags inherited from DataStreamFlags.
 */
#include "config/DataPortConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

void DataPortConfig::setDefaults() {
    *this = DataPortConfig();
    measurement = true;
    status = true;
    track = true;
    rvmapRadarNum = 1;
}

bool DataPortConfig::fromJson(const QJsonObject& o) {
    // Both checks run before the number is assigned, so a refused object changes nothing.
    if (!require(o, "rvmapRadarNum", JSON_NUMBER) || !readStreams(o))
        return false;
    // The field holds -128 to 127, so 200 reads as 0.
    rvmapRadarNum = readInteger<int8_t>(o, "rvmapRadarNum");
    return true;
}

void DataPortConfig::toJson(QJsonObject& o) const {
    writeStreams(o);
    o.insert("rvmapRadarNum", rvmapRadarNum);
}

void DataPortConfig::print(int indent) const {
    constexpr int w = 18;
    printStreams(indent, w);
    cfgdump::field(indent, "rvmapRadarNum", w, rvmapRadarNum);
}

bool DataPortConfig::operator==(const DataPortConfig& other) const {
    return DataStreamFlags::operator==(other) && rvmapRadarNum == other.rvmapRadarNum;
}

} // namespace kelda
