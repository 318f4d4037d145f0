/*
 * Builds and parses numbered manager names and converts product modes to and from integers.
 */
#include "common/Component.h"

namespace kelda {

namespace {
const QString ORV_MGR_BASE = QStringLiteral("RadarOrvMgr");
}

QString instanceName(const QString& base, unsigned index) {
    return base + QString::number(index);
}

unsigned instanceIndex(const QString& base, const QString& name) {
    bool ok = false;
    const unsigned index = name.mid(base.length()).toUInt(&ok, 10);
    // A missing or non-numeric suffix gives 0, just like a real index 0.
    return ok ? index : 0;
}

bool isRadarOrvMgr(const QString& name) {
    return name.length() > ORV_MGR_BASE.length() && name.startsWith(ORV_MGR_BASE);
}

ProductModeId toProductModeId(int modeValue) {
    // Checked before the cast, since 258 would otherwise wrap to 2 in int8_t and pass as BRENVO.
    if (modeValue < 0 || modeValue >= static_cast<int>(ProductModeId::MAXID)) {
        return ProductModeId::MAXID;
    }
    return static_cast<ProductModeId>(modeValue);
}

int8_t productModeIdToInt8(ProductModeId mode) {
    return static_cast<int8_t>(mode);
}

} // namespace kelda
