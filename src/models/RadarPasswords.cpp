/*
 * Reads the radar command passwords from a JSON file into a value object. Failures are logged as
 * warnings and do not stop the caller, which gets whatever could be read. The log lines name the
 * file or the key, never a password.
 */
#include "models/RadarPasswords.h"

#include "common/Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace kelda {

const char* const RadarPasswords::FILE_PATH = "../.cred-store/radar-passwords.json";

RadarPasswords RadarPasswords::load() {
    RadarPasswords passwords;
    Log& log = Log::getInstance();
    QFile file(QString::fromUtf8(FILE_PATH));
    if (!file.open(QIODevice::ReadOnly)) {
        log.print(WARN, CONFIG, "Radar command passwords not provisioned: cannot read %s", FILE_PATH);
        return passwords;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A valid document can still be an array, which has no keys to look up, so the top level is
    // checked as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        log.print(WARN, CONFIG, "Radar command passwords not provisioned: %s is not a JSON object",
                  FILE_PATH);
        return passwords;
    }
    const QJsonObject object = doc.object();
    // Pairs each JSON key with the member it fills; a new password needs one more row here.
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
        // A number or null counts as missing too. Only this entry is skipped, and the remaining
        // ones are still read.
        if (!value.isString()) {
            log.print(WARN, CONFIG, "Radar command password \"%s\" missing in %s", entry.key, FILE_PATH);
            continue;
        }
        *entry.target = value.toString();
    }
    return passwords;
}

} // namespace kelda
