/*
 * Turns the URL from a file dialog into an event holding a local path, or into a refusal text and
 * no event.
 */
#include "events/GuiMgrFileSelectedInd.h"

#include <QUrl>

namespace kelda {

std::optional<GuiMgrFileSelectedInd> GuiMgrFileSelectedInd::fromDialogUrl(const QString& url,
                                                                          QString* refusal) {
    auto refuse = [refusal](const QString& why) {
        if (refusal != nullptr) {
            *refusal = why;
        }
        return std::nullopt;
    };
    const bool local = url.startsWith(QLatin1String("file:///"));
    const QString path = local ? QUrl(url).toLocalFile() : QString();
    // "file:////server/share" names a network share as well as "file://server/share", by an empty host.
    if (url.startsWith(QLatin1String("file://")) && (!local || path.startsWith(QLatin1String("//")))) {
        return refuse(QStringLiteral("A file or folder on a network share cannot be used."));
    }
    // Other schemes and an empty url end here, because path was never filled for them.
    if (path.isEmpty()) {
        return refuse(QStringLiteral("Only a file or folder on this computer can be used."));
    }
    return GuiMgrFileSelectedInd(path);
}

} // namespace kelda
