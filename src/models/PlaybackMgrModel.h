#pragma once

#include "models/LifecycleModel.h"

namespace kelda {

// Data model of a playback manager, for now its lifecycle only.
class PlaybackMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    // A failed read, seek or speed change, with the text that says which.
    class Fail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(PlaybackMgrModel, Fail)
        explicit Fail(const QString& errorText = QString())
            : StatusEvent(QStringLiteral("Fail"), STATUS_FAIL), m_errorText(errorText) {}
        const QString& getErrorText() const { return m_errorText; }

    private:
        QString m_errorText;
    };

    explicit PlaybackMgrModel(Controller* ctrl);
};

} // namespace kelda
