#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegGetInsDataReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegGetInsDataReq, "kelda::RadarOrvMgrModel::CmdRegGetInsDataReq")

    CmdRegGetInsDataReq() : Event(QStringLiteral("CmdRegGetInsDataReq")) {}
};

} // namespace kelda
