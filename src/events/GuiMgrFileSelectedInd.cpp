#include "events/GuiMgrFileSelectedInd.h"

#include <QUrl>

namespace kelda {

std::optional<GuiMgrFileSelectedInd> GuiMgrFileSelectedInd::fromDialogUrl(const QString& url) {
    if (!url.startsWith(QLatin1String("file:///"))) {
        return std::nullopt;
    }
    const QString path = QUrl(url).toLocalFile();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return GuiMgrFileSelectedInd(path);
}

} // namespace kelda
