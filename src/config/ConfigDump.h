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

// A nested record: its heading, then its fields one level deeper.
template <typename R> void section(int indent, const char* heading, const R& record) {
    line(indent, QLatin1String(heading));
    record.print(indent + 1);
}

// A list of records: its heading, then each record under "item[i]:".
template <typename List> void list(int indent, const char* heading, const char* item, const List& records) {
    line(indent, QLatin1String(heading));
    for (int i = 0; i < records.size(); ++i) {
        line(indent, QString(QLatin1String(item)) + QStringLiteral("[%1]:").arg(i));
        records[i].print(indent + 1);
    }
}

} // namespace kelda::cfgdump
