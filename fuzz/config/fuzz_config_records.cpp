// Configuration files are outside input: every record reader takes an arbitrary JSON object,
// and what it accepts must write, read back and write again to the same text.
#include "config/AppConfig.h"
#include "config/ClassifierConfig.h"
#include "config/DataPortConfig.h"
#include "config/DataRecordConfig.h"
#include "config/DisplayConfig.h"
#include "config/GlobalMasksConfig.h"
#include "config/KinematicsConfig.h"
#include "config/OutputTranslationConfig.h"
#include "config/PolygonCoordConfig.h"
#include "config/PolygonZoneConfig.h"
#include "config/RadarConfig.h"
#include "config/TrackFilterConfig.h"
#include "config/WayPointConfig.h"
#include "config/ZoneMaskConfig.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Reads the object into a record, writes it out, reads that into a second record and writes again;
// the two written objects must be equal. The input itself is not compared, so it need not look
// like what toJson writes.
template <typename Record> void exercise(const QJsonObject& object) {
    Record record;
    // Refusing the input is a valid outcome; only an accepted object goes on to the round trip.
    if (!record.fromJson(object)) {
        return;
    }
    QJsonObject written;
    record.toJson(written);
    // A fresh record, so that a value still held by the first cannot hide a member that toJson
    // left out.
    Record again;
    QJsonObject rewritten;
    if (!again.fromJson(written)) {
        abort();
    }
    again.toJson(rewritten);
    if (rewritten != written) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fromRawData does not copy, so the bytes must stay valid until parsing ends, which it does
    // within this statement.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    // Text that fails to parse gives a null document and stops here, as does an array such as [1].
    if (!document.isObject()) {
        return 0;
    }
    const QJsonObject object = document.object();
    exercise<kelda::AppConfig>(object);
    exercise<kelda::ClassifierConfig>(object);
    exercise<kelda::DataPortConfig>(object);
    exercise<kelda::DataRecordConfig>(object);
    exercise<kelda::DisplayConfig>(object);
    exercise<kelda::GlobalMasksConfig>(object);
    exercise<kelda::KinematicsConfig>(object);
    exercise<kelda::OutputTranslationConfig>(object);
    exercise<kelda::PolygonCoordConfig>(object);
    exercise<kelda::PolygonZoneConfig>(object);
    exercise<kelda::RadarConfig>(object);
    exercise<kelda::TrackFilterConfig>(object);
    exercise<kelda::WayPointConfig>(object);
    exercise<kelda::ZoneMaskConfig>(object);
    return 0;
}
