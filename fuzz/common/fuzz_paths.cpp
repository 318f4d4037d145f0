// Paths the operator picks in the dialogs: a dialog's URL becomes a local path only for a file on
// this machine (never a network share), and that path names the same file as the URL; a folder loses its
// trailing separators and nothing else; a radar configuration path is accepted only as a .json file without
// control characters, and its log text never breaks a line.
//
// Input layout: UTF-8 text.
#include "common/Utilities.h"
#include "config/Config.h"
#include "events/GuiMgrFileSelectedInd.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) {
        abort();
    }
}

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));

    const auto picked = kelda::GuiMgrFileSelectedInd::fromDialogUrl(text);
    const QString local = QUrl(text).toLocalFile();
    if (picked) {
        check(text.startsWith(QLatin1String("file:///")));
        check(!picked->getFilePath().isEmpty() && !picked->getFilePath().startsWith(QLatin1String("//")));
        check(QUrl::fromLocalFile(picked->getFilePath()).toLocalFile() == picked->getFilePath());
    } else {
        // Refused: another scheme, a network share, or no path at all.
        check(!text.startsWith(QLatin1String("file:///")) || local.isEmpty() ||
              local.startsWith(QLatin1String("//")));
    }

    const QString folder = kelda::Utilities::stripTrailingSeparators(text);
    check(text.startsWith(folder));
    check(folder.isEmpty() || !isSeparator(folder.back()));
    for (int i = folder.size(); i < text.size(); ++i) {
        check(isSeparator(text[i]));
    }

    if (kelda::Config::isRadarConfigPath(text)) {
        check(text.endsWith(QLatin1String(".json"), Qt::CaseInsensitive));
        for (const QChar c : text) {
            check(c.category() != QChar::Other_Control);
        }
    }
    const QByteArray logged = kelda::Config::logText(text);
    check(!logged.contains('\n') && !logged.contains('\r') && !logged.contains('\0'));
    return 0;
}
