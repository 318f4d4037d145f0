#pragma once

#include <QJsonObject>

namespace kelda {

// One flag per radar data stream. The collection and the recording records both carry the set and
// store it under the same keys, so a new stream is added here once.
struct DataStreamFlags {
    bool detection = false;
    bool measurement = false;
    bool status = false;
    bool track = false;
    bool cookies = false;
    bool beams = false;
    bool kinematics = false;
    bool rvmap = false;

    // Checks the required keys before taking anything, so a refused object leaves the flags as they
    // were. The Brenvo streams came later and read as false when missing.
    bool readStreams(const QJsonObject& o);
    void writeStreams(QJsonObject& o) const;
    void printStreams(int indent, int width) const;
    bool operator==(const DataStreamFlags& other) const;
    // Whether any stream is set.
    bool any() const;
};

} // namespace kelda
