#pragma once

#include "events/DeclareEvent.h"

#include <optional>

namespace kelda {

// A file or folder that the operator picked in one of the settings dialog's file or folder dialogs, as a
// local path.
class GuiMgrFileSelectedInd : public Event {
    KELDA_EVENT_CLASS(GuiMgrFileSelectedInd)

    explicit GuiMgrFileSelectedInd(const QString& filePath = QString())
        : Event(QStringLiteral("GuiMgrFileSelectedInd")), m_filePath(filePath) {}

    const QString& getFilePath() const { return m_filePath; }

    // The event for a URL that a file dialog handed over. Only a URL of a local file ("file:///...") gives
    // one; its path is decoded by QUrl, so an absolute path stays absolute and escaped characters come
    // back as typed. A network share ("file://host/...") or another scheme gives none, and `refusal`
    // then says why, for the operator.
    static std::optional<GuiMgrFileSelectedInd> fromDialogUrl(const QString& url, QString* refusal = nullptr);

private:
    QString m_filePath;
};

} // namespace kelda
