#include "events/GuiMgrFileSelectedInd.h"

#include <QUrl>

namespace kelda {

std::optional<GuiMgrFileSelectedInd> GuiMgrFileSelectedInd::fromDialogUrl(const QString& url) {
    if (!url.startsWith(QLatin1String("file:///"))) {
        return std::nullopt;
    }
    const QString path = QUrl(url).toLocalFile();
    // "file:////server/share" names a network share as well, by an empty host.
    if (path.isEmpty() || path.startsWith(QLatin1String("//"))) {
        return std::nullopt;
    }
    return GuiMgrFileSelectedInd(path);
}

} // namespace kelda
