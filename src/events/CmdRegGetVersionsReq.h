#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegGetVersionsReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegGetVersionsReq, "kelda::RadarOrvMgrModel::CmdRegGetVersionsReq")

    CmdRegGetVersionsReq() : Event(QStringLiteral("CmdRegGetVersionsReq")) {}
};

} // namespace kelda
