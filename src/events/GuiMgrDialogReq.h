#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// Asks the main window to show a message dialog. Buttons as Qt standard-button flags: Ok 0x400,
// Abort 0x40000.
class GuiMgrDialogReq : public Event {
    KELDA_EVENT_CLASS(GuiMgrDialogReq)

    static constexpr int32_t BUTTONS_OK = 0x400;
    static constexpr int32_t BUTTONS_OK_ABORT = 0x40400;

    explicit GuiMgrDialogReq(const QString& title = QString(), const QString& message = QString(),
                             int32_t buttonFlag = BUTTONS_OK_ABORT)
        : Event(QStringLiteral("GuiMgrDialogReq")), m_title(title), m_message(message),
          m_buttonFlag(buttonFlag) {}

    const QString& getTitle() const { return m_title; }
    const QString& getMessage() const { return m_message; }
    int32_t getButtonFlag() const { return m_buttonFlag; }

private:
    QString m_title;
    QString m_message;
    int32_t m_buttonFlag;
};

} // namespace kelda
