#pragma once

#include <QString>

#include <cstdint>

namespace kelda {

// An instant as whole UTC days since 1970-01-01 and milliseconds into that day. Day 0, 0 ms (the epoch)
// means "not set" to every user.
class Timestamp {
public:
    static constexpr int64_t MS_PER_DAY = 86400000;

    constexpr Timestamp() = default;
    // Kept as given: recorded packets carry the two fields and are compared field by field.
    constexpr Timestamp(uint32_t days, uint32_t msOfDay) : m_days(days), m_msOfDay(msOfDay) {}
    // A total below 0 gives the epoch, one beyond the last representable day gives that last instant.
    explicit Timestamp(int64_t totalMs);
    // Reads a local time in "yyyyMMddThhmmssZ" (utcForm) or "yyyy-MM-ddThhmmss". Text that does not read
    // as such a time gives the epoch, which never lies near a real recording time.
    Timestamp(const QString& text, bool utcForm);

    static Timestamp now();
    // Later than every real time: the start value of a search for the earliest one.
    static constexpr Timestamp latest() { return Timestamp(UINT32_MAX, MS_PER_DAY - 1); }

    static bool isValidString(const QString& text);
    static QString durationString(int64_t ms);

    uint32_t getDays() const { return m_days; }
    uint32_t getMsOfDay() const { return m_msOfDay; }
    int64_t getTotalMs() const { return static_cast<int64_t>(m_days) * MS_PER_DAY + m_msOfDay; }

    // Both forms are local time; the "Z" of the compact form is only a letter.
    QString toString(bool utcForm) const;
    QString toIsoString() const;
    QString toStringMs() const;

    bool operator==(const Timestamp& other) const {
        return m_days == other.m_days && m_msOfDay == other.m_msOfDay;
    }
    bool operator!=(const Timestamp& other) const { return !(*this == other); }
    bool operator<(const Timestamp& other) const {
        return m_days < other.m_days || (m_days == other.m_days && m_msOfDay < other.m_msOfDay);
    }
    bool operator>(const Timestamp& other) const { return other < *this; }
    bool operator<=(const Timestamp& other) const { return !(other < *this); }
    bool operator>=(const Timestamp& other) const { return !(*this < other); }

    bool operator!=(int64_t totalMs) const { return getTotalMs() != totalMs; }

    int64_t operator-(const Timestamp& other) const { return getTotalMs() - other.getTotalMs(); }
    Timestamp operator+(int64_t ms) const;
    Timestamp operator-(int64_t ms) const;

private:
    uint32_t m_days = 0;
    uint32_t m_msOfDay = 0;
};

} // namespace kelda
