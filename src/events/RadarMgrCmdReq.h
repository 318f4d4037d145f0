#pragma once

#include "events/DeclareEvent.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelda {

// Raw command lines, sent to the radar one after another. The vector is shared by every copy of the
// request and not changed once the request is sent.
class RadarMgrCmdReq : public Event {
    KELDA_EVENT_CLASS(RadarMgrCmdReq)

    using StrVec = std::vector<QString>;

    explicit RadarMgrCmdReq(const std::shared_ptr<StrVec>& strVec = nullptr)
        : Event(QStringLiteral("RadarMgrCmdReq")), m_strVec(strVec) {}
    RadarMgrCmdReq(const QString& receiver, uint32_t seq, const std::shared_ptr<StrVec>& strVec)
        : Event(QStringLiteral("RadarMgrCmdReq"), receiver), m_strVec(strVec) {
        setSeq(seq);
    }

    const std::shared_ptr<StrVec>& getStrVec() const { return m_strVec; }

private:
    std::shared_ptr<StrVec> m_strVec;
};

} // namespace kelda
