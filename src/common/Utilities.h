#pragma once

#include <QString>

namespace kelda {

// Ends the process at once with `exitCode` (0 for a normal end). The log must be closed first.
[[noreturn]] void exitApplication(int exitCode = 0);

namespace Utilities {
QString stripTrailingSeparators(const QString& path);
}

} // namespace kelda
