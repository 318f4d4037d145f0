#pragma once

#include "config/DataStreamFlags.h"

#include <QJsonObject>
#include <QString>

namespace kelda {

// Which data streams are saved to disk, and where.
struct DataRecordConfig : DataStreamFlags {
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
