// The radar command password file of the credential folder: any bytes in its place. A password is
// taken only from a string member of its name; nothing else may fill one.
#include "common/FuzzFolder.h"
#include "models/radarinfo/RadarPasswords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using kelda_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kelda_fuzz::WorkingFolder inside;
    const QString path = QString::fromUtf8(kelda::RadarPasswords::FILE_PATH);
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }

    const kelda::RadarPasswords passwords = kelda::RadarPasswords::load();
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const struct {
        const char* key;
        const QString& value;
    } entries[] = {
        {"privilegedCommand", passwords.m_privilegedCommand},
        {"outputCommand", passwords.m_outputCommand},
        {"sysParamNewFirmware", passwords.m_sysParamNewFirmware},
        {"sysParamOldFirmware", passwords.m_sysParamOldFirmware},
    };
    for (const auto& entry : entries) {
        check(entry.value == object.value(QLatin1String(entry.key)).toString());
    }
    return 0;
}
