#pragma once

#include "models/lifecycle/LifecycleGroupModel.h"

#include <array>
#include <memory>

namespace kelda {

class PlaybackMgr;

// Data model of the playback group: builds the four playback managers and initialises and resets
// them at once.
class PlaybackGrpModel : public LifecycleGroupModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    static constexpr unsigned SLOTS = 4;

    // Ends the group's initialisation with the reason and origin of the manager that failed.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(PlaybackGrpModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    explicit PlaybackGrpModel(Controller* ctrl);
    ~PlaybackGrpModel() override;

    // Starts PlaybackMgr0 to PlaybackMgr3.
    void startManagers();

    PlaybackMgr& getManager(unsigned slot) { return *m_playbackMgrs.at(slot); }

protected:
    void raiseInitFail(const QString& reason, const QString& origin) override;

private:
    std::array<std::unique_ptr<PlaybackMgr>, SLOTS> m_playbackMgrs;
};

} // namespace kelda
