#pragma once

#include "models/mapmodels/ZoneData.h"

#include <cstdint>

namespace kelda {

// The zone-mask list of one radar slot as the masks tab edits it (the slot's radar view). Rows keep the
// order of the slot's configured zone masks.
class ZoneMaskSource {
public:
    virtual ~ZoneMaskSource() = default;
    // Replaces the row with the same mask index, or appends.
    virtual void addZoneMask(const ZoneData& zone) = 0;
    virtual void removeZoneMask(int32_t row) = 0;
    virtual void clearZoneMasks() = 0;
    // True when the row's flag changed.
    virtual bool setZoneMaskEnabled(int32_t row, bool enabled) = 0;
    virtual void setZoneMaskType(int32_t row, uint8_t type) = 0;
    // The lowest mask index not in use; 32 when all are.
    virtual int32_t nextZoneMaskIndex() const = 0;
    virtual int32_t zoneMaskCount() const = 0;
    // Null for a row outside the list.
    virtual const ZoneData* zoneMaskAt(int32_t row) const = 0;
    // Whether `candidate` overlaps a mask of the other family (alert against masking), `skipRow` aside.
    virtual bool zoneMaskOverlaps(int32_t skipRow, const ZoneData& candidate) const = 0;
};

} // namespace kelda
