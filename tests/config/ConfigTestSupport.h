#pragma once

#include "common/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for the JSON objects the tests compare.
inline void PrintTo(const QJsonObject& o, std::ostream* os) {
    *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

namespace kelda::test {

// Parses a JSON object written in the test; single quotes stand for double quotes to keep fixtures short.
inline QJsonObject json(const char* text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << text;
    return doc.object();
}

// Through the file's text form and back, as a save and a load do.
inline QJsonObject reparse(const QJsonObject& o) {
    return QJsonDocument::fromJson(QJsonDocument(o).toJson(QJsonDocument::Indented)).object();
}

inline QByteArray fileText(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

template <typename R> QJsonObject written(const R& record) {
    QJsonObject o;
    record.toJson(o);
    return o;
}

template <typename R> R withDefaults() {
    R r;
    r.setDefaults();
    return r;
}

// Writes the record, turns it into file text and reads it into a fresh record.
template <typename R> R roundTrip(const R& record) {
    R back;
    EXPECT_TRUE(back.fromJson(reparse(written(record))));
    return back;
}

inline std::string captureStdout(const std::function<void()>& dump) {
    testing::internal::CaptureStdout();
    dump();
    return testing::internal::GetCapturedStdout();
}

// One row of a reader table: an edit of the record's valid fixture, whether the reader accepts the
// result, and what the record must then hold. `keeps` asks that a refused record is left as it was.
template <typename R> struct Row {
    const char* what;
    std::function<void(QJsonObject&)> edit;
    bool accepted;
    std::function<void(const R&)> check = nullptr;
    bool keeps = false;
};

inline std::function<void(QJsonObject&)> same() {
    return [](QJsonObject&) {};
}
inline std::function<void(QJsonObject&)> without(const char* key) {
    return [key](QJsonObject& o) { o.remove(QLatin1String(key)); };
}
inline std::function<void(QJsonObject&)> with(const char* key, const QJsonValue& v) {
    return [key, v](QJsonObject& o) { o.insert(QLatin1String(key), v); };
}
inline std::function<void(QJsonObject&)> both(std::function<void(QJsonObject&)> a,
                                              std::function<void(QJsonObject&)> b) {
    return [a, b](QJsonObject& o) {
        a(o);
        b(o);
    };
}

// Runs every row on a copy of `before`, the state the reader starts from.
template <typename R>
void runTable(const QJsonObject& fixture, const R& before, const std::vector<Row<R>>& rows) {
    for (const Row<R>& row : rows) {
        SCOPED_TRACE(row.what);
        QJsonObject input = fixture;
        row.edit(input);
        R record = before;
        EXPECT_EQ(record.fromJson(input), row.accepted);
        if (row.keeps) {
            EXPECT_EQ(written(record), written(before));
        }
        if (row.check) {
            row.check(record);
        }
    }
}

inline QJsonArray repeated(const QJsonValue& v, int count) {
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(v);
    return a;
}

} // namespace kelda::test
