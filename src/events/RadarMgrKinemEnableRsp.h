#pragma once

#include "common/IPktReader.h"
#include "events/DeclareEvent.h"
#include "events/PacketRecords.h"
#include "events/ReaderRule.h"

#include <cstdint>

namespace kelda {

// Orvel managers only, so there is no reader of the other family. Reader rule and no-argument form as
// for the other enable responses (DeclareCatalogueEvent.h).
class RadarMgrKinemEnableRsp : public StatusEvent {
    KELDA_EVENT_CLASS(RadarMgrKinemEnableRsp)

    using ReaderOrv = IPktReader<::kinematics_packet_t>;

    RadarMgrKinemEnableRsp() : StatusEvent(QStringLiteral("RadarMgrKinemEnableRsp"), STATUS_FAIL) {}
    explicit RadarMgrKinemEnableRsp(const QString& status, const QString& reason = REASON_NONE,
                                    const QString& origin = UNSPECIFIED, int32_t readerId = 0,
                                    ReaderOrv* readerOrv = nullptr)
        : StatusEvent(QStringLiteral("RadarMgrKinemEnableRsp"),
                      detail::readerRuleStatus("RadarMgrKinemEnableRsp", status, readerOrv != nullptr),
                      reason, origin),
          m_readerId(readerId), m_readerOrv(readerOrv) {}

    int32_t getReaderId() const { return m_readerId; }
    ReaderOrv* getReaderOrv() const { return m_readerOrv; }

private:
    int32_t m_readerId = 0;
    ReaderOrv* m_readerOrv = nullptr;
};

} // namespace kelda
