/*
 * Adds a target folder and a master switch to the inherited stream flags and carries them between
 * memory, JSON, the dump and comparison.
 */
#include "config/DataRecordConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

void DataRecordConfig::setDefaults() {
    *this = DataRecordConfig();
    // The reset leaves the stream flags and the master switch off, so the defaults record nothing.
    recordingFolder = QStringLiteral("../RadarData");
}

bool DataRecordConfig::fromJson(const QJsonObject& o) {
    // The folder is checked first because readStreams assigns the flags once its keys pass;
    // swapped, a refused object could leave them changed.
    if (!require(o, "recordingFolder", JSON_STRING) || !readStreams(o))
        return false;
    recordingFolder = readString(o, "recordingFolder");
    // The master switch came later; older files lack it.
    masterRecord = optBool(o, "masterRecord", false);
    return true;
}

void DataRecordConfig::toJson(QJsonObject& o) const {
    writeStreams(o);
    o.insert("masterRecord", masterRecord);
    o.insert("recordingFolder", recordingFolder);
}

void DataRecordConfig::print(int indent) const {
    constexpr int w = 18;
    printStreams(indent, w);
    cfgdump::field(indent, "masterRecord", w, masterRecord);
    cfgdump::field(indent, "recordingFolder", w, recordingFolder);
}

bool DataRecordConfig::operator==(const DataRecordConfig& other) const {
    return DataStreamFlags::operator==(other) && masterRecord == other.masterRecord &&
           recordingFolder == other.recordingFolder;
}

} // namespace kelda
