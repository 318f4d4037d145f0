#pragma once

#include "controllers/Controller.h"
#include "models/radarmgr/RadarMgrModel.h"

#include "RadarMgrStateMachine.h"

#include <memory>

namespace kelda {

// The manager of one arlink radar slot, "RadarMgr" followed by the slot number. Its model holds the
// reply buffer and, later, the packet buffers, so it lives on the heap.
class RadarMgr : public Controller {
public:
    explicit RadarMgr(const QString& name);
    ~RadarMgr() override;

    void started() override;

    RadarMgrStateMachine& getChart() { return m_chart; }
    RadarMgrModel& getModel() { return *m_model; }

private:
    // The model first: the chart, which points at it, is destroyed before it.
    std::unique_ptr<RadarMgrModel> m_model;
    RadarMgrStateMachine m_chart;
};

} // namespace kelda
