#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <type_traits>

// Conversions shared by the configuration records, so that every record reads and writes the
// configuration files by the same rules: integers are whole numbers within the signed 32-bit range
// (anything else reads as 0), narrow fields keep the low bits, single-precision reals are rounded from
// double, bit masks are lowercase hexadecimal text. Nothing here depends on the process locale.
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

int32_t toInt32(const QJsonValue& v);
inline uint32_t toUInt32(const QJsonValue& v) {
    return static_cast<uint32_t>(toInt32(v));
}
// Narrow fields take the low bits of the 32-bit value, two's complement for the signed ones.
template <typename T> T toLowBits(const QJsonValue& v) {
    static_assert(std::is_integral_v<T> && sizeof(T) < sizeof(int32_t));
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<uint32_t>(toInt32(v))));
}
inline float toFloat(const QJsonValue& v) {
    return static_cast<float>(v.toDouble());
}
// Hexadecimal text of at most 32 bits, either case; anything else reads as 0.
uint32_t toMask(const QJsonValue& v);

inline QString readString(const QJsonObject& o, const char* key) {
    return value(o, key).toString();
}
inline bool readBool(const QJsonObject& o, const char* key) {
    return value(o, key).toBool();
}
inline int32_t readInt32(const QJsonObject& o, const char* key) {
    return toInt32(value(o, key));
}
inline uint32_t readUInt32(const QJsonObject& o, const char* key) {
    return toUInt32(value(o, key));
}
template <typename T> T readLowBits(const QJsonObject& o, const char* key) {
    return toLowBits<T>(value(o, key));
}
inline float readFloat(const QJsonObject& o, const char* key) {
    return toFloat(value(o, key));
}
inline double readDouble(const QJsonObject& o, const char* key) {
    return value(o, key).toDouble();
}
inline uint32_t readMask(const QJsonObject& o, const char* key) {
    return toMask(value(o, key));
}

// For the 8-bit fields that index option lists: a whole number that does not fit is refused with a
// log line instead of wrapping into some other option.
bool readInt8Checked(const QJsonObject& o, const char* key, int8_t* out);

// Optional keys: the value when present with the expected type, otherwise the fallback.
bool optBool(const QJsonObject& o, const char* key, bool fallback);
QString optString(const QJsonObject& o, const char* key, const QString& fallback);
uint32_t optMask(const QJsonObject& o, const char* key, uint32_t fallback);
template <typename T> T optLowBits(const QJsonObject& o, const char* key, T fallback) {
    return has(o, key, JSON_NUMBER) ? readLowBits<T>(o, key) : fallback;
}

// Unsigned fields are stored as signed 32-bit JSON integers, so every value reads back unchanged.
inline QJsonValue int32Value(uint32_t v) {
    return QJsonValue(static_cast<int32_t>(v));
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
