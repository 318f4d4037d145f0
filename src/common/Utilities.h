#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>

namespace kelda {

// Ends the process at once with `exitCode` (0 for a normal end). The log must be closed first.
[[noreturn]] void exitApplication(int exitCode = 0);

namespace Utilities {
QString stripTrailingSeparators(const QString& path);

// Far above any configuration or radar-information file: a larger one is refused before it is parsed.
constexpr qint64 MAX_FILE_BYTES = 4 * 1024 * 1024;

// Reads an outside file whole, at most `maxBytes`. Only a plain file is read, so that a pipe or a device
// in its place can never block the caller, and a larger file is refused unread. `opened` tells a file
// that could not be opened from one that was refused after; `why` says what was wrong (empty for a
// missing file).
bool readBoundedFile(const QString& path, qint64 maxBytes, QByteArray& bytes, bool& opened, QString& why);

// The same for a secret: the file goes by plain reads straight into `buffer`, so that the caller holds
// the one copy of its bytes and can wipe it. A file of `capacity` bytes or more is refused, with `count`
// equal to `capacity`; on any failure `buffer` may hold part of the file, and the caller wipes it.
bool readBoundedFileInto(const QString& path, unsigned char* buffer, size_t capacity, size_t& count,
                         bool& opened, QString& why);
} // namespace Utilities

} // namespace kelda
