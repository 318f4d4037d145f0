#pragma once

#include "events/Event.h"

namespace kelda {

// A command that an Orvel radar manager sends to itself; its command region runs one at a time.
class CmdRegEnterServiceReq : public Event {
    KELDA_EVENT_CLASS_NAMED(CmdRegEnterServiceReq, "kelda::RadarOrvMgrModel::CmdRegEnterServiceReq")

    CmdRegEnterServiceReq() : Event(QStringLiteral("CmdRegEnterServiceReq")) {}
};

} // namespace kelda
