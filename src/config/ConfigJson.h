#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>

// Conversions shared by the configuration records, so that every record reads and writes the
// configuration files by the same rules: integers are whole numbers within the signed 32-bit range
// (anything else reads as 0), unsigned 32-bit fields take that integer's two's complement, narrower
// fields and single-precision reals take the value only when they can hold it, bit masks are lowercase
// hexadecimal text. Nothing here depends on the process locale.
namespace kelda::cfgjson {

constexpr QJsonValue::Type JSON_STRING = QJsonValue::String;
constexpr QJsonValue::Type JSON_NUMBER = QJsonValue::Double;
constexpr QJsonValue::Type JSON_BOOL = QJsonValue::Bool;
constexpr QJsonValue::Type JSON_OBJECT = QJsonValue::Object;
constexpr QJsonValue::Type JSON_ARRAY = QJsonValue::Array;

struct Key {
    const char* name;
    QJsonValue::Type type;
};

// True when the key is present and holds the given JSON type; a missing key and a key of another
// type are the same to every reader.
bool has(const QJsonObject& o, const char* key, QJsonValue::Type type);
// True when every key of the group is present with its type.
bool hasAll(const QJsonObject& o, std::initializer_list<Key> keys);

// The first key that made a reader refuse a file, so that the log can name it. The required-key
// checks below note it; so do the readers that refuse a value. The file loader clears it before
// it reads a file. GUI thread only, like the configuration itself.
void noteFault(const char* key);
void clearFault();
QString firstFault();
// has and hasAll for required keys: a missing or mistyped one is noted.
bool require(const QJsonObject& o, const char* key, QJsonValue::Type type);
bool requireAll(const QJsonObject& o, std::initializer_list<Key> keys);

QJsonValue value(const QJsonObject& o, const char* key);

// A number that its field cannot hold is never wrapped or narrowed into it: the field reads 0,
// and `readAsZero` logs the key and the number and notes them, so that the start-up can name them to
// the operator. The notes are kept from the last `clearZeroed` on (the file loader clears them before
// it reads a file), each as "key (number)". GUI thread only, like the configuration itself.
void readAsZero(const char* key, double number);
void clearZeroed();
QStringList zeroed();

// The number when it is whole and within the signed 32-bit range, otherwise 0.
int32_t toInt32(const QJsonValue& v);

// Integer fields. A 32-bit field takes toInt32, an unsigned one as its two's complement (-1 reads as
// 0xFFFFFFFF); a narrower field takes it only when the value fits, otherwise 0 through readAsZero.
template <typename T> T toInteger(const QJsonValue& v, const char* key) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= sizeof(int32_t));
    const int32_t i = toInt32(v);
    if constexpr (sizeof(T) == sizeof(int32_t)) {
        return static_cast<T>(i);
    } else {
        if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) {
            readAsZero(key, v.toDouble());
            return T(0);
        }
        return static_cast<T>(i);
    }
}
// Rounded to single precision; a number beyond its range reads as 0 through readAsZero.
float toFloat(const QJsonValue& v, const char* key);
// Hexadecimal text of at most 32 bits, either case; anything else reads as 0.
uint32_t toMask(const QJsonValue& v);

inline QString readString(const QJsonObject& o, const char* key) {
    return value(o, key).toString();
}
inline bool readBool(const QJsonObject& o, const char* key) {
    return value(o, key).toBool();
}
template <typename T> T readInteger(const QJsonObject& o, const char* key) {
    return toInteger<T>(value(o, key), key);
}
inline float readFloat(const QJsonObject& o, const char* key) {
    return toFloat(value(o, key), key);
}
inline double readDouble(const QJsonObject& o, const char* key) {
    return value(o, key).toDouble();
}
inline uint32_t readMask(const QJsonObject& o, const char* key) {
    return toMask(value(o, key));
}

// Optional keys: the value when present with the expected type, otherwise the fallback.
bool optBool(const QJsonObject& o, const char* key, bool fallback);
QString optString(const QJsonObject& o, const char* key, const QString& fallback);
uint32_t optMask(const QJsonObject& o, const char* key, uint32_t fallback);
template <typename T> T optInteger(const QJsonObject& o, const char* key, T fallback) {
    return has(o, key, JSON_NUMBER) ? readInteger<T>(o, key) : fallback;
}

// Unsigned 32-bit fields are written as signed 32-bit integers, which read back as the same bits.
inline QJsonValue int32Value(uint32_t v) {
    return QJsonValue(static_cast<int>(static_cast<int32_t>(v)));
}
QString maskText(uint32_t mask);

// A nested record as its own object, and a list of records as an array of their objects.
template <typename R> QJsonObject objectOf(const R& record) {
    QJsonObject o;
    record.toJson(o);
    return o;
}
template <typename List> QJsonArray arrayOf(const List& records) {
    QJsonArray array;
    for (const auto& record : records) {
        array.append(objectOf(record));
    }
    return array;
}

// A real truncated toward zero as a 32-bit integer; NaN, infinities and values outside the range give 0,
// as an out-of-range number in a file does.
int32_t truncToInt32(double v);

} // namespace kelda::cfgjson
