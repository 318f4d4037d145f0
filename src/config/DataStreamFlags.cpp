/*
 * Reads, writes, prints and compares the stream flags on behalf of the records that derive from
 * this type. Those records pass in their own JSON object, so the flags sit beside the record's
 * other keys rather than in a nested object.
 */
#include "config/DataStreamFlags.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

bool DataStreamFlags::readStreams(const QJsonObject& o) {
    if (!requireAll(o, {{"detection", JSON_BOOL},
                        {"measurement", JSON_BOOL},
                        {"status", JSON_BOOL},
                        {"track", JSON_BOOL},
                        {"rvmap", JSON_BOOL}}))
        return false;
    detection = readBool(o, "detection");
    measurement = readBool(o, "measurement");
    status = readBool(o, "status");
    track = readBool(o, "track");
    rvmap = readBool(o, "rvmap");
    // Unlike the five keys above, these become false when missing or mistyped, so loading an older
    // file over a record with cookies set clears that flag.
    cookies = optBool(o, "cookies", false);
    beams = optBool(o, "beams", false);
    kinematics = optBool(o, "kinematics", false);
    return true;
}

void DataStreamFlags::writeStreams(QJsonObject& o) const {
    o.insert("detection", detection);
    o.insert("measurement", measurement);
    o.insert("status", status);
    o.insert("track", track);
    o.insert("cookies", cookies);
    o.insert("beams", beams);
    o.insert("kinematics", kinematics);
    o.insert("rvmap", rvmap);
}

// The caller supplies the width so that the flag values line up with its own fields;
// DataPortConfig passes 18.
void DataStreamFlags::printStreams(int indent, int width) const {
    cfgdump::field(indent, "detection", width, detection);
    cfgdump::field(indent, "measurement", width, measurement);
    cfgdump::field(indent, "status", width, status);
    cfgdump::field(indent, "track", width, track);
    cfgdump::field(indent, "cookies", width, cookies);
    cfgdump::field(indent, "beams", width, beams);
    cfgdump::field(indent, "kinematics", width, kinematics);
    cfgdump::field(indent, "rvmap", width, rvmap);
}

// Derived records call this by its qualified name, since their own operator== hides it.
bool DataStreamFlags::operator==(const DataStreamFlags& other) const {
    return detection == other.detection && measurement == other.measurement && status == other.status &&
           track == other.track && cookies == other.cookies && beams == other.beams &&
           kinematics == other.kinematics && rvmap == other.rvmap;
}

bool DataStreamFlags::any() const {
    return detection || measurement || status || track || cookies || beams || kinematics || rvmap;
}

} // namespace kelda
