/*
 * Turns each dump line into UTF-8 bytes for standard output, taking a negative indent as zero;
 * level 2 gives eight blanks.
 */
#include "config/ConfigDump.h"

#include <cstdio>

namespace kelda::cfgdump {

void line(int indent, const QString& text) {
    const QByteArray bytes =
        (QString(4 * qMax(indent, 0), QLatin1Char(' ')) + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QString real(double v) {
    return QString::number(v, 'g', 6);
}

} // namespace kelda::cfgdump
