#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegCheckSystimeReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegCheckSystimeReq, "kelda::RadarOrvMgrModel::CmdRegCheckSystimeReq")

    CmdRegCheckSystimeReq() : Event(QStringLiteral("CmdRegCheckSystimeReq")) {}
};

} // namespace kelda
