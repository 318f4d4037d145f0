#include "common/Utilities.h"

#include "common/Platform.h"

namespace kelda {

void exitApplication(int exitCode) {
    platform::terminateProcess(exitCode);
}

QString Utilities::stripTrailingSeparators(const QString& path) {
    // Only separators go: a line end after them is part of the name (a pattern's "$" would take it).
    int end = path.size();
    while (end > 0 && (path[end - 1] == QLatin1Char('/') || path[end - 1] == QLatin1Char('\\'))) {
        --end;
    }
    return path.left(end);
}

} // namespace kelda
