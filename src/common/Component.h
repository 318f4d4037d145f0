#pragma once

#include <QString>

#include <cstdint>

namespace kelda {

// The radar family that serves a slot.
enum class ProductModeId : int8_t { TALVEX = 0, MIRAXA = 1, BRENVO = 2, MAXID = 3 };

// Per-slot manager names: the class's base name followed by the decimal slot index.
QString instanceName(const QString& base, unsigned index);
unsigned instanceIndex(const QString& base, const QString& name);

bool isRadarOrvMgr(const QString& name);

// A number outside 0 to 2 gives MAXID, which no caller accepts as a mode.
ProductModeId toProductModeId(int modeValue);
int8_t productModeIdToInt8(ProductModeId mode);

} // namespace kelda
