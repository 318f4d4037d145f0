#pragma once

#include <QString>
#include <QStringList>

namespace kelda {

// A dotted firmware version ("16.6.B.1.3", "7.8") compared part by part as hexadecimal numbers.
// Callers put the radar's version on the left and the console's gate on the right.
class Version {
public:
    explicit Version(const QString& text);

    bool operator==(const Version& other) const;
    bool operator>(const Version& other) const;
    bool operator>=(const Version& other) const;
    bool operator<=(const Version& other) const;
    bool operator<(const Version& other) const;

private:
    QString m_text;
    QStringList m_parts;
};

} // namespace kelda
