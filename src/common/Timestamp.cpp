#include "common/Timestamp.h"

#include <QDateTime>
#include <QLocale>

#include <cinttypes>
#include <cstdio>

namespace kelda {

namespace {

// The total of Timestamp::latest().
constexpr int64_t MAX_TOTAL_MS = int64_t{UINT32_MAX} * Timestamp::MS_PER_DAY + Timestamp::MS_PER_DAY - 1;

// "T" and "Z" are quoted so that they stay letters whatever Qt makes of unquoted ones.
const QString DASHED_FORM = QStringLiteral("yyyy-MM-dd'T'hhmmss");
const QString COMPACT_FORM = QStringLiteral("yyyyMMdd'T'hhmmss'Z'");
const QString ISO_FORM = QStringLiteral("yyyy-MM-dd'T'hh:mm:ss'Z'");
const QString MS_FORM = QStringLiteral("yyyy-MM-dd'T'hhmmss.zzz");

// File names and logs must not change with the operator's locale.
QString format(int64_t totalMs, Qt::TimeSpec spec, const QString& pattern) {
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(totalMs, spec), pattern);
}

// The parsed fields are a local time.
QDateTime parseLocal(const QString& text, const QString& pattern) {
    return QLocale::c().toDateTime(text, pattern);
}

} // namespace

Timestamp::Timestamp(int64_t totalMs) {
    if (totalMs < 0) {
        return;
    }
    if (totalMs > MAX_TOTAL_MS) {
        totalMs = MAX_TOTAL_MS;
    }
    m_days = static_cast<uint32_t>(totalMs / MS_PER_DAY);
    m_msOfDay = static_cast<uint32_t>(totalMs % MS_PER_DAY);
}

Timestamp::Timestamp(const QString& text, bool utcForm) {
    const QDateTime dt = parseLocal(text, utcForm ? COMPACT_FORM : DASHED_FORM);
    if (dt.isValid()) {
        *this = Timestamp(static_cast<int64_t>(dt.toMSecsSinceEpoch()));
    }
}

Timestamp Timestamp::now() {
    return Timestamp(static_cast<int64_t>(QDateTime::currentMSecsSinceEpoch()));
}

bool Timestamp::isValidString(const QString& text) {
    return parseLocal(text, DASHED_FORM).isValid();
}

QString Timestamp::durationString(int64_t ms) {
    // Whole seconds, truncated; a negative span keeps its sign in front instead of on every field.
    const bool negative = ms < 0;
    const uint64_t s = (negative ? 0u - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms)) / 1000u;
    const uint64_t h = s / 3600u;
    const unsigned m = static_cast<unsigned>((s - h * 3600u) / 60u);
    const unsigned sec = static_cast<unsigned>(s - h * 3600u - m * 60u);
    char buf[48];
    if (h != 0) {
        std::snprintf(buf, sizeof(buf), "%s%" PRIu64 ":%.2u:%.2u", negative ? "-" : "", h, m, sec);
    } else {
        std::snprintf(buf, sizeof(buf), "%s%u:%.2u", negative ? "-" : "", m, sec);
    }
    return QString::fromLatin1(buf);
}

QString Timestamp::toString(bool utcForm) const {
    return format(getTotalMs(), Qt::LocalTime, utcForm ? COMPACT_FORM : DASHED_FORM);
}

QString Timestamp::toIsoString() const {
    return format(getTotalMs(), Qt::UTC, ISO_FORM);
}

QString Timestamp::toStringMs() const {
    return format(getTotalMs(), Qt::LocalTime, MS_FORM);
}

Timestamp Timestamp::operator+(int64_t ms) const {
    int64_t total = 0;
    // A total of 0 or more can only overflow upwards.
    if (__builtin_add_overflow(getTotalMs(), ms, &total)) {
        total = MAX_TOTAL_MS;
    }
    return Timestamp(total);
}

Timestamp Timestamp::operator-(int64_t ms) const {
    int64_t total = 0;
    if (__builtin_sub_overflow(getTotalMs(), ms, &total)) {
        total = MAX_TOTAL_MS;
    }
    return Timestamp(total);
}

} // namespace kelda
