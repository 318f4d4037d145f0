/*
 * Reads typed values out of JSON objects for the configuration records and gathers what went wrong
 * along the way. A failed required check keeps its key as the reason for a refusal, while a number
 * noted through readAsZero is logged and listed for the operator. Both notes live in
 * function-local statics that outlast a read, so they must be cleared before the next file.
 */
#include "config/ConfigJson.h"

#include "common/Log.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace kelda::cfgjson {

namespace {
QString& faultKey() {
    static QString key;
    return key;
}

// Far more than any file the operator could mend by hand: later ones are still logged, not listed.
constexpr int MAX_ZEROED_NOTES = 64;

QStringList& zeroedNotes() {
    static QStringList notes;
    return notes;
}

// The range test must come before a cast to int32_t, which is undefined for a double outside that
// range; 2147483648 and 2.5 are both refused.
bool isWholeInt32(double d) {
    return std::isfinite(d) && std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() &&
           d <= std::numeric_limits<int32_t>::max();
}
} // namespace

bool has(const QJsonObject& o, const char* key, QJsonValue::Type type) {
    return value(o, key).type() == type;
}

bool hasAll(const QJsonObject& o, std::initializer_list<Key> keys) {
    for (const Key& k : keys) {
        if (!has(o, k.name, k.type))
            return false;
    }
    return true;
}

// A key already held is kept, so without clearFault a fault from an earlier file would hide the
// new one.
void noteFault(const char* key) {
    if (faultKey().isEmpty()) {
        faultKey() = QString::fromLatin1(key);
    }
}

void clearFault() {
    faultKey().clear();
}

QString firstFault() {
    return faultKey();
}

bool require(const QJsonObject& o, const char* key, QJsonValue::Type type) {
    if (has(o, key, type)) {
        return true;
    }
    noteFault(key);
    return false;
}

bool requireAll(const QJsonObject& o, std::initializer_list<Key> keys) {
    for (const Key& k : keys) {
        if (!require(o, k.name, k.type))
            return false;
    }
    return true;
}

QJsonValue value(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key));
}

void readAsZero(const char* key, double number) {
    // The shortest text that reads back as the same number: the operator finds it in the file as written.
    const QByteArray text = QString::number(number, 'g', QLocale::FloatingPointShortest).toLatin1();
    Log::getInstance().print(LogLevel::ERROR, LogCategory::CONFIG,
                             "Out of range %s (%s) in config: it does not fit its field and reads as 0", key,
                             text.constData());
    if (zeroedNotes().size() < MAX_ZEROED_NOTES) {
        zeroedNotes().append(QStringLiteral("%1 (%2)").arg(QLatin1String(key), QLatin1String(text)));
    }
}

void clearZeroed() {
    zeroedNotes().clear();
}

QStringList zeroed() {
    return zeroedNotes();
}

int32_t toInt32(const QJsonValue& v) {
    const double d = v.toDouble();
    return isWholeInt32(d) ? static_cast<int32_t>(d) : 0;
}

float toFloat(const QJsonValue& v, const char* key) {
    const double d = v.toDouble();
    // The comparison is negated so that NaN, which fails it, is refused too; 1e39 exceeds the
    // float limit of about 3.4e38 and reads as 0.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        readAsZero(key, d);
        return 0.0f;
    }
    return static_cast<float>(d);
}

uint32_t toMask(const QJsonValue& v) {
    bool ok = false;
    const uint32_t mask = v.toString().toUInt(&ok, 16);
    return ok ? mask : 0;
}

bool optBool(const QJsonObject& o, const char* key, bool fallback) {
    return has(o, key, JSON_BOOL) ? readBool(o, key) : fallback;
}

QString optString(const QJsonObject& o, const char* key, const QString& fallback) {
    return has(o, key, JSON_STRING) ? readString(o, key) : fallback;
}

uint32_t optMask(const QJsonObject& o, const char* key, uint32_t fallback) {
    // Text that is present but not hexadecimal gives 0 through toMask, not the fallback.
    return has(o, key, JSON_STRING) ? readMask(o, key) : fallback;
}

QString maskText(uint32_t mask) {
    return QString::number(mask, 16);
}

int32_t truncToInt32(double v) {
    // Dropping the fraction first lets -2.7 give -2, where toInt32 would give 0 for it.
    const double t = std::trunc(v);
    return isWholeInt32(t) ? static_cast<int32_t>(t) : 0;
}

} // namespace kelda::cfgjson
