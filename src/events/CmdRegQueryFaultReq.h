#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegQueryFaultReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegQueryFaultReq, "kelda::RadarOrvMgrModel::CmdRegQueryFaultReq")

    CmdRegQueryFaultReq() : Event(QStringLiteral("CmdRegQueryFaultReq")) {}
};

} // namespace kelda
