#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct status_packet_t;

namespace kelda {

class Controller;

// Turns the fault mode, kinematics verdict and built-in-test bit maps of one Orvel status packet into
// operator text. Only the last packet's results are kept: a packet without faults clears them.
class FaultMonitoring {
public:
    explicit FaultMonitoring(Controller* ctrl);

    void checkStatus(const status_packet_t& packet, int32_t radarIndex);
    // Forgets the last packet's results, as when a connection or a playback starts.
    void clear();

    Controller* controller() const { return m_ctrl; }
    int32_t radarIndex() const { return m_radarIndex; }
    bool hasErrors() const { return m_hasErrors; }
    bool hasWarnings() const { return m_hasWarnings; }
    const QString& errors() const { return m_errors; }
    const QString& warnings() const { return m_warnings; }
    bool faultMode() const { return m_faultMode; }

    static constexpr int CBIT_BITS = 192;
    static constexpr int SBIT_NAMED_BITS = 45;

private:
    QString faultModeText(const status_packet_t& packet) const;
    QString kinematicsText(const status_packet_t& packet) const;
    QStringList sbitMessages(const status_packet_t& packet) const;
    void cbitMessages(const status_packet_t& packet, QStringList& errors, QStringList& warnings) const;
    static QString cbitDetailText(int bit, const QString& name, const status_packet_t& packet);
    static bool isErrorName(const QString& name);
    static bool isReservedName(const QString& name);
    QString radarNumber() const { return QString::number(m_radarIndex + 1); }

    Controller* m_ctrl;
    int32_t m_radarIndex = 0;
    bool m_hasErrors = false;
    bool m_hasWarnings = false;
    QString m_errors;
    QString m_warnings;
    bool m_faultMode = false;
};

} // namespace kelda
