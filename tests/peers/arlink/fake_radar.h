#pragma once

#include "fake_command_port.h"
#include "fake_data_port.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace arlink_fake {

// A whole Talvex/Miraxa radar on one loopback address: the command port and the five data ports.
class fake_radar {
public:
    struct options {
        std::string address = "127.0.0.1";
        std::uint16_t command_port = 0;                          // 0: any free port
        std::array<std::uint16_t, data_kind_count> data_ports{}; // 0: any free port
        int serial = 1234;
    };

    explicit fake_radar(const options& settings);
    fake_radar() : fake_radar(options{}) {}

    fake_command_port& command() { return *m_command; }
    fake_data_port& data(data_kind kind) { return *m_data[static_cast<int>(kind)]; }
    std::uint16_t data_port(data_kind kind) const { return m_data[static_cast<int>(kind)]->port(); }
    const std::string& address() const { return m_address; }

    void start_streams(double rate_hz);
    void stop_streams();

private:
    std::string m_address;
    std::unique_ptr<fake_command_port> m_command;
    std::array<std::unique_ptr<fake_data_port>, data_kind_count> m_data;
};

} // namespace arlink_fake
