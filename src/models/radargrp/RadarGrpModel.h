#pragma once

#include "models/lifecycle/LifecycleGroupModel.h"

#include <array>
#include <memory>

namespace kelda {

class RadarMgr;
class RadarOrvMgr;

// Data model of the radar group: builds the four arlink radar managers and the four Orvel radar
// managers, and initialises and resets all eight at once.
class RadarGrpModel : public LifecycleGroupModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    static constexpr unsigned SLOTS = 4;

    // Ends the group's initialisation with the reason and origin of the manager that failed.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(RadarGrpModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    explicit RadarGrpModel(Controller* ctrl);
    ~RadarGrpModel() override;

    // Starts RadarMgr0 to RadarMgr3, then RadarOrvMgr0 to RadarOrvMgr3.
    void startManagers();

protected:
    void raiseInitFail(const QString& reason, const QString& origin) override;

private:
    std::array<std::unique_ptr<RadarMgr>, SLOTS> m_radarMgrs;
    std::array<std::unique_ptr<RadarOrvMgr>, SLOTS> m_radarOrvMgrs;
};

} // namespace kelda
