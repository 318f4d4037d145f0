#include "models/ConfiguredLogSettings.h"

#include "common/Log.h"
#include "config/AppConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace kelda {

ConfiguredLogSettings& ConfiguredLogSettings::current() {
    static ConfiguredLogSettings settings;
    return settings;
}

bool ConfiguredLogSettings::load(const QString& path) {
    AppConfig application;
    application.setDefaults();
    logLevel = static_cast<int32_t>(application.logLevel);
    logMask = application.logMask;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::getInstance().print(WARN, CONFIG, "Failed to open SysConfig file to load: %s",
                                 path.toLocal8Bit().constData());
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject top = document.object();
    if (!document.isObject() || !top.value(QStringLiteral("sysConfigVersion")).isString() ||
        !top.value(QStringLiteral("application")).isObject()) {
        return false;
    }
    if (!application.fromJson(top.value(QStringLiteral("application")).toObject())) {
        return false;
    }
    // Stored unsigned; the supervisor compares it as a signed level.
    logLevel = static_cast<int32_t>(application.logLevel);
    logMask = application.logMask;
    return true;
}

} // namespace kelda
