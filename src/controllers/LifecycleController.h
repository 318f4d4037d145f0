#pragma once

#include "common/Log.h"
#include "controllers/Controller.h"

#include <cstdint>

namespace kelda {

// A manager made of one chart and its data model, registered under its name as soon as it is built.
// `started()` writes its TRACE line in the manager's own log category.
template <typename Chart, typename Model> class LifecycleController : public Controller {
public:
    void started() override {
        Log::getInstance().print(TRACE, m_category, "%s started", getName().toLocal8Bit().constData());
    }

    Chart& getChart() { return m_chart; }
    Model& getModel() { return m_model; }

protected:
    LifecycleController(const QString& name, uint32_t category)
        : Controller(name), m_category(category), m_model(this) {
        setMachineModelVec({{&m_chart, &m_model}});
    }

private:
    uint32_t m_category;
    // The model first: the chart, which points at it, is destroyed before it.
    Model m_model;
    Chart m_chart;
};

} // namespace kelda
