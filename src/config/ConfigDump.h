#pragma once

#include <QString>

#include <type_traits>

// The configuration records' debug dumps: one line per field on standard output, four blanks per
// indent level, a label padded to the record's width, then the value. Numbers use the C conventions
// whatever the process locale.
namespace kelda::cfgdump {

// Writes the indent, the text and a line end, flushed at once.
void line(int indent, const QString& text);

// Reals as printf's %g: six significant digits, fixed or exponent notation, whichever is shorter.
QString real(double v);

template <typename T> QString text(const T& v) {
    if constexpr (std::is_same_v<T, bool>)
        return v ? QStringLiteral("1") : QStringLiteral("0");
    else if constexpr (std::is_enum_v<T>)
        return text(static_cast<std::underlying_type_t<T>>(v));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return QString::number(static_cast<qlonglong>(v));
    else if constexpr (std::is_integral_v<T>)
        return QString::number(static_cast<qulonglong>(v));
    else if constexpr (std::is_floating_point_v<T>)
        return real(static_cast<double>(v));
    else
        return v;
}

// "name:" padded with blanks to width, then the value.
template <typename T> void field(int indent, const char* name, int width, const T& v) {
    line(indent, (QString(QLatin1String(name)) + QLatin1Char(':')).leftJustified(width) + text(v));
}

} // namespace kelda::cfgdump
