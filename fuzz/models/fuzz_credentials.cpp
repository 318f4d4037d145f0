// The radar command password file of the credential folder: any bytes in its place. A password is
// taken only from a string member of its name; nothing else may fill one.
#include "models/RadarPasswords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) {
        abort();
    }
}

// The program's "../" paths resolve inside the private folder while an input runs.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder) : m_previous(QDir::currentPath()) {
        check(QDir::setCurrent(folder));
    }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString m_previous;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir root;
    static const bool ready = QDir(root.path()).mkpath(QStringLiteral("bin"));
    check(ready);
    // The fuzzer writes its corpus relative to its own working folder between inputs.
    const WorkingFolder inside(root.path() + QStringLiteral("/bin"));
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
