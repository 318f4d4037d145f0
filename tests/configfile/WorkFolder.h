#pragma once

#include "common/LogCapture.h"
#include "config/Config.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace kelda::test {

// A private folder laid out as the console expects: the process works in "<root>/bin", so that the
// configuration files it names with "../" land in <root>. The log goes to "<root>/log".
class WorkFolder {
public:
    WorkFolder() {
        m_root = QDir::currentPath(); // the log capture's private folder
        EXPECT_TRUE(QDir(m_root).mkpath(QStringLiteral("bin")));
        QDir::setCurrent(m_root + QStringLiteral("/bin"));
    }

    // A path below the root, given as the program would name it from its working folder ("../x").
    QString path(const QString& relative) const {
        return QDir::cleanPath(m_root + QStringLiteral("/bin/") + relative);
    }

    void write(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << relative.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void write(const QString& relative, const QJsonObject& o) const {
        write(relative, QJsonDocument(o).toJson(QJsonDocument::Indented));
    }

    QByteArray read(const QString& relative) const {
        QFile file(path(relative));
        if (!file.open(QIODevice::ReadOnly)) {
            return QByteArray();
        }
        return file.readAll();
    }
    QJsonObject readJson(const QString& relative) const {
        return QJsonDocument::fromJson(read(relative)).object();
    }

    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

    // Every file below the root except the log, as paths relative to the root.
    QStringList files() const {
        QStringList result;
        collect(QDir(m_root), QString(), result);
        result.sort();
        return result;
    }

    QStringList logLines() const { return m_log.lines(); }

    // Valid files for the default configuration, at the default locations.
    void writeDefaults(const Config& config) const {
        QJsonObject sys;
        config.writeSysConfig(sys);
        write(Config::sysConfigPath(), sys);
        QJsonObject radar;
        config.writeRadarConfig(radar);
        write(config.application.radarConfigPath, radar);
    }

private:
    static void collect(const QDir& dir, const QString& prefix, QStringList& out) {
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString name = prefix + info.fileName();
            if (name == QStringLiteral("log")) {
                continue;
            }
            if (info.isDir()) {
                collect(QDir(info.filePath()), name + QLatin1Char('/'), out);
            } else {
                out << name;
            }
        }
    }

    LogCapture m_log; // first: it moves the process into the private folder
    QString m_root;
};

inline Config defaultConfig() {
    Config config;
    config.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
    return config;
}

inline QJsonObject radarJson(const Config& config) {
    QJsonObject o;
    config.writeRadarConfig(o);
    return o;
}

inline QJsonObject sysJson(const Config& config) {
    QJsonObject o;
    config.writeSysConfig(o);
    return o;
}

// `root` with `key` set to `v` in the object that `path` leads to: object keys, or indexes into arrays
// given as decimal text ({"radars", "2", "physical"}).
inline QJsonObject withValueAt(const QJsonObject& root, const QStringList& path, const char* key,
                               const QJsonValue& v) {
    const std::function<QJsonValue(const QJsonValue&, int)> edit = [&](const QJsonValue& node, int at) {
        if (at == path.size()) {
            QJsonObject o = node.toObject();
            o.insert(QLatin1String(key), v);
            return QJsonValue(o);
        }
        bool isIndex = false;
        const int index = path[at].toInt(&isIndex);
        if (isIndex) {
            QJsonArray array = node.toArray();
            array[index] = edit(array.at(index), at + 1);
            return QJsonValue(array);
        }
        QJsonObject o = node.toObject();
        o.insert(path[at], edit(o.value(path[at]), at + 1));
        return QJsonValue(o);
    };
    return edit(root, 0).toObject();
}

} // namespace kelda::test
