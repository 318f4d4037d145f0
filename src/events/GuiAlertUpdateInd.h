/*
 * Carries a fault flag and two texts for one slot; the slot index sits in the GuiEvents base, and
 * a receiver gets the whole object back through Event::FromVariant.
 */
#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// A slot's alert state, sent every second whether or not it changed.
class GuiAlertUpdateInd : public GuiEvents {
    KELDA_EVENT_CLASS(GuiAlertUpdateInd)

    explicit GuiAlertUpdateInd(int32_t index = 0, bool fault = false, const QString& errors = QString(),
                               const QString& warnings = QString())
        : GuiEvents(QStringLiteral("GuiAlertUpdateInd"), index), m_fault(fault), m_errors(errors),
          m_warnings(warnings) {}

    bool getFault() const { return m_fault; }
    const QString& getErrors() const { return m_errors; }
    const QString& getWarnings() const { return m_warnings; }

private:
    // Kept as given and not derived from the texts, so it can be true while m_errors is empty.
    bool m_fault;
    QString m_errors;
    QString m_warnings;
};

} // namespace kelda
