#pragma once

#include <memory>

namespace kelda {

class RadarInfo;

// Whatever knows the radar information of one slot (the slot's radar view): the GUI manager's model
// reads it when a radar connects and when a recorded scan starts.
class RadarInfoSource {
public:
    virtual ~RadarInfoSource() = default;
    // Null while the slot has no radar information.
    virtual std::shared_ptr<RadarInfo> getRadarInfo() const = 0;
};

} // namespace kelda
