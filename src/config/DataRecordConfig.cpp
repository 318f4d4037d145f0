#include "config/DataRecordConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

void DataRecordConfig::setDefaults() {
    detection = false;
    measurement = false;
    status = false;
    track = false;
    cookies = false;
    beams = false;
    kinematics = false;
    rvmap = false;
    masterRecord = false;
    recordingFolder = QStringLiteral("../RadarData");
}

bool DataRecordConfig::fromJson(const QJsonObject& o) {
    if (!hasAll(o, {{"detection", JSON_BOOL},
                    {"measurement", JSON_BOOL},
                    {"status", JSON_BOOL},
                    {"track", JSON_BOOL},
                    {"rvmap", JSON_BOOL},
                    {"recordingFolder", JSON_STRING}}))
        return false;
    detection = readBool(o, "detection");
    measurement = readBool(o, "measurement");
    status = readBool(o, "status");
    track = readBool(o, "track");
    rvmap = readBool(o, "rvmap");
    recordingFolder = readString(o, "recordingFolder");
    // Streams of the Brenvo radars and the master switch came later; older files lack them.
    masterRecord = optBool(o, "masterRecord", false);
    cookies = optBool(o, "cookies", false);
    beams = optBool(o, "beams", false);
    kinematics = optBool(o, "kinematics", false);
    return true;
}

void DataRecordConfig::toJson(QJsonObject& o) const {
    o.insert("detection", detection);
    o.insert("measurement", measurement);
    o.insert("status", status);
    o.insert("track", track);
    o.insert("cookies", cookies);
    o.insert("beams", beams);
    o.insert("kinematics", kinematics);
    o.insert("rvmap", rvmap);
    o.insert("masterRecord", masterRecord);
    o.insert("recordingFolder", recordingFolder);
}

void DataRecordConfig::print(int indent) const {
    constexpr int w = 18;
    cfgdump::field(indent, "detection", w, detection);
    cfgdump::field(indent, "measurement", w, measurement);
    cfgdump::field(indent, "status", w, status);
    cfgdump::field(indent, "track", w, track);
    cfgdump::field(indent, "cookies", w, cookies);
    cfgdump::field(indent, "beams", w, beams);
    cfgdump::field(indent, "kinematics", w, kinematics);
    cfgdump::field(indent, "rvmap", w, rvmap);
    cfgdump::field(indent, "masterRecord", w, masterRecord);
    cfgdump::field(indent, "recordingFolder", w, recordingFolder);
}

bool DataRecordConfig::operator==(const DataRecordConfig& other) const {
    return detection == other.detection && measurement == other.measurement && status == other.status &&
           track == other.track && cookies == other.cookies && beams == other.beams &&
           kinematics == other.kinematics && rvmap == other.rvmap && masterRecord == other.masterRecord &&
           recordingFolder == other.recordingFolder;
}

} // namespace kelda
