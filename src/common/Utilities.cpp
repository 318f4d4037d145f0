#include "common/Utilities.h"

#include "common/Platform.h"

#include <QRegularExpression>

namespace kelda {

void exitApplication(int exitCode) {
    platform::terminateProcess(exitCode);
}

QString Utilities::stripTrailingSeparators(const QString& path) {
    static const QRegularExpression trailing(QStringLiteral("^(.*?)[\\\\/]+$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = trailing.match(path);
    return match.hasMatch() ? match.captured(1) : path;
}

} // namespace kelda
