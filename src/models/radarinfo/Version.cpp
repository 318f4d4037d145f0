#include "models/radarinfo/Version.h"

#include "common/Log.h"

#include <cstdint>

namespace kelda {

namespace {

// "-" stands for a version that was never read from the radar.
const QString UNREAD_VERSION = QStringLiteral("-");

// A part that is not plain hexadecimal digits fitting 32 bits ("", "-", "G") counts as 0.
uint32_t hexPart(const QString& part) {
    if (part.isEmpty()) {
        return 0;
    }
    uint64_t value = 0;
    for (const QChar c : part) {
        const ushort u = c.unicode();
        uint32_t digit = 0;
        if (u >= '0' && u <= '9') {
            digit = u - '0';
        } else if (u >= 'a' && u <= 'f') {
            digit = u - 'a' + 10;
        } else if (u >= 'A' && u <= 'F') {
            digit = u - 'A' + 10;
        } else {
            return 0;
        }
        value = value * 16 + digit;
        if (value > UINT32_MAX) {
            return 0;
        }
    }
    return static_cast<uint32_t>(value);
}

} // namespace

Version::Version(const QString& text)
    : m_text(text), m_parts(text.split(QLatin1Char('.'), Qt::KeepEmptyParts)) {}

bool Version::operator==(const Version& other) const {
    return m_text == other.m_text;
}

bool Version::operator>(const Version& other) const {
    if (m_text == UNREAD_VERSION && other.m_text != UNREAD_VERSION) {
        // An unread version passes every gate: the radar is treated as having the newest firmware.
        return true;
    }
    Log& log = Log::getInstance();
    for (int i = 0; i < m_parts.size(); ++i) {
        // A gate with fewer parts than the version reads its missing parts as 0.
        const QString right = i < other.m_parts.size() ? other.m_parts.at(i) : QString();
        log.print(DEBUG, RADAR, "----character1: %s. character2: %s", qUtf8Printable(m_parts.at(i)),
                  qUtf8Printable(right));
        const uint32_t first = hexPart(m_parts.at(i));
        const uint32_t second = hexPart(right);
        log.print(DEBUG, RADAR, "---- first: %u. second %u.", first, second);
        if (first > second) {
            return true;
        }
        if (first < second) {
            return false;
        }
    }
    return false;
}

bool Version::operator>=(const Version& other) const {
    return *this == other || *this > other;
}

bool Version::operator<=(const Version& other) const {
    return !(*this > other);
}

bool Version::operator<(const Version& other) const {
    return !(*this >= other);
}

} // namespace kelda
