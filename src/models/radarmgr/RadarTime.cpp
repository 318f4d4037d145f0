/*
 * Turns the radar's elapsed-time reply into milliseconds, works out the clock value from it and
 * formats the command that sets it. The result of parseElapsed feeds setting, whose result feeds
 * command; nothing is kept between the calls.
 */
#include "models/radarmgr/RadarTime.h"

#include <QRegularExpression>

#include <cstdlib>

namespace kelda {

std::optional<int64_t> RadarTime::parseElapsed(const QString& reply, int64_t* day, int64_t* ms) {
    // The reply ends in its status line; only what comes before it is the radar's answer.
    static const QRegularExpression statusLine(QStringLiteral("(^|\\n)[A-Z]{2}\\r?\\n?$"));
    QString answer = reply;
    const QRegularExpressionMatch status = statusLine.match(answer);
    if (status.hasMatch()) {
        answer.truncate(status.capturedStart());
    }
    answer = answer.trimmed();
    int64_t days = 0;
    int64_t millis = 0;
    if (!answer.isEmpty()) {
        static const QRegularExpression dayMs(QStringLiteral("^(\\d{1,9})\\s*,\\s*(\\d{1,9})$"));
        const QRegularExpressionMatch match = dayMs.match(answer);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        days = match.captured(1).toLongLong();
        millis = match.captured(2).toLongLong();
        // These limits also keep the sum below within range: 1000000 days of 86400000 ms is
        // 8.64e13.
        if (days > MAX_DAYS || millis >= MS_PER_DAY) {
            return std::nullopt;
        }
    }
    // Both outputs are written only once the reply is accepted; a rejected one leaves them
    // untouched.
    if (day != nullptr) {
        *day = days;
    }
    if (ms != nullptr) {
        *ms = millis;
    }
    return days * MS_PER_DAY + millis;
}

RadarTime::Setting RadarTime::setting(int64_t nowMs, int64_t elapsedMs) {
    const int64_t value = std::llabs(nowMs - elapsedMs);
    // A difference of 86400005 ms gives day 1, ms 5.
    return {value / MS_PER_DAY, value % MS_PER_DAY};
}

QString RadarTime::command(const Setting& s) {
    // QString::number never uses the locale's digits or separators.
    return QStringLiteral("SYS:TIME ") + QString::number(s.day) + QLatin1Char(',') + QString::number(s.ms);
}

} // namespace kelda
