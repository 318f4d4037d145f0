#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegGetIdnReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegGetIdnReq, "kelda::RadarOrvMgrModel::CmdRegGetIdnReq")

    CmdRegGetIdnReq() : Event(QStringLiteral("CmdRegGetIdnReq")) {}
};

} // namespace kelda
