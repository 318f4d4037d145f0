#pragma once

#include "events/DeclareEvent.h"
#include "events/RadarCmdStatus.h"

#include <cstdint>

namespace kelda {

// The transport outcome of one asynchronous radar command, handed from the library's command thread
// to the arlink radar manager; known there as RadarMgrModel::ArlinkCmdStatus. The reply itself lies
// in the manager's reply buffer, whose address travels along; the generation is the one the library
// gave the command, so a reply that comes after its command was given up never completes another.
class ArlinkCmdStatus : public StatusEvent {
    KELDA_EVENT_CLASS_NAMED(ArlinkCmdStatus, "kelda::RadarMgrModel::ArlinkCmdStatus")

    // Any other code, and a command that failed.
    static constexpr int32_t OTHER_CODE = 7;

    explicit ArlinkCmdStatus(
        const QString& status = STATUS_FAIL,
        arlink::kelda_command_status_t cmdStatus = static_cast<arlink::kelda_command_status_t>(OTHER_CODE),
        const char* statusBuf = nullptr, uint64_t generation = 0)
        : StatusEvent(QStringLiteral("ArlinkCmdStatus"), status, REASON_NONE, UNSPECIFIED),
          m_cmdStatus(cmdStatus), m_statusBuf(statusBuf), m_generation(generation) {}

    arlink::kelda_command_status_t getCmdStatus() const { return m_cmdStatus; }
    const char* getStatusBuf() const { return m_statusBuf; }
    uint64_t getGeneration() const { return m_generation; }

private:
    arlink::kelda_command_status_t m_cmdStatus;
    const char* m_statusBuf;
    uint64_t m_generation;
};

} // namespace kelda
