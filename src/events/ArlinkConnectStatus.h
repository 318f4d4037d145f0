#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// The transport outcome of the library's asynchronous connect, handed from the library's command
// thread to the arlink radar manager; known there as RadarMgrModel::ArlinkConnectStatus. The
// generation is the one the library gave the connect request, so a late outcome of an abandoned
// attempt is told apart from the current one.
class ArlinkConnectStatus : public StatusEvent {
    KELDA_EVENT_CLASS_NAMED(ArlinkConnectStatus, "kelda::RadarMgrModel::ArlinkConnectStatus")

    explicit ArlinkConnectStatus(const QString& status = STATUS_FAIL, uint64_t generation = 0)
        : StatusEvent(QStringLiteral("ArlinkConnectStatus"), status, REASON_NONE, UNSPECIFIED),
          m_generation(generation) {}

    uint64_t getGeneration() const { return m_generation; }

private:
    uint64_t m_generation;
};

} // namespace kelda
