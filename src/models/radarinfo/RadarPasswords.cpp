/*
 * Reads the radar command passwords from a JSON file into a RadarPasswords value. A size-limited
 * read comes first, then the parse, then a table that ties each JSON key to the member it fills. A
 * failure in either of the first two stages returns the object as it was constructed, so callers
 * get a value in every case and no error flag.
 */
#include "models/radarinfo/RadarPasswords.h"

#include "common/Log.h"
#include "common/Utilities.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace kelda {

const char* const RadarPasswords::FILE_PATH = "../.cred-store/radar-passwords.json";

RadarPasswords RadarPasswords::load() {
    RadarPasswords passwords;
    Log& log = Log::getInstance();
    // Four passwords fit in far less; anything bigger is not a credential file.
    constexpr qint64 maxBytes = 64 * 1024;
    QByteArray bytes;
    bool opened = false;
    QString why;
    if (!Utilities::readBoundedFile(QString::fromUtf8(FILE_PATH), maxBytes, bytes, opened, why)) {
        log.print(WARN, CONFIG, "Radar command passwords not provisioned: cannot read %s%s%s", FILE_PATH,
                  why.isEmpty() ? "" : ": ", qUtf8Printable(why));
        return passwords;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        log.print(WARN, CONFIG, "Radar command passwords not provisioned: %s is not a JSON object",
                  FILE_PATH);
        return passwords;
    }
    const QJsonObject object = doc.object();
    // A further password needs a row here, a member, an entry in all() and a place in the list
    // that enterInUse() gives to the library.
    const struct {
        const char* key;
        QString* target;
    } entries[] = {
        {"privilegedCommand", &passwords.m_privilegedCommand},
        {"outputCommand", &passwords.m_outputCommand},
        {"sysParamNewFirmware", &passwords.m_sysParamNewFirmware},
        {"sysParamOldFirmware", &passwords.m_sysParamOldFirmware},
    };
    for (const auto& entry : entries) {
        const QJsonValue value = object.value(QLatin1String(entry.key));
        // A number or null counts as missing too. The loop goes on, so one bad key does not cost
        // the others.
        if (!value.isString()) {
            log.print(WARN, CONFIG, "Radar command password \"%s\" missing in %s", entry.key, FILE_PATH);
            continue;
        }
        *entry.target = value.toString();
    }
    return passwords;
}

} // namespace kelda
