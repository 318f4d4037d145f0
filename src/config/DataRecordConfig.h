#pragma once

#include <QJsonObject>
#include <QString>

namespace kelda {

// Which data streams are saved to disk, and where.
struct DataRecordConfig {
    bool detection = false;
    bool measurement = false;
    bool status = false;
    bool track = false;
    bool cookies = false;
    bool beams = false;
    bool kinematics = false;
    bool rvmap = false;
    // A stream is saved only while its own flag and this one are set.
    bool masterRecord = false;
    QString recordingFolder;

    void setDefaults();
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const DataRecordConfig& other) const;
};

} // namespace kelda
