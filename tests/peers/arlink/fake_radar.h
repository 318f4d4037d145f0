#pragma once

#include "fake_command_port.h"
#include "fake_data_port.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace arlink_fake {

// A whole Talvex/Miraxa radar on one loopback address: the command port (and, where asked for, the
// alternate command port) and the five data ports.
//
// Beyond the scripted replies the radar keeps a clock ("SYS:TIME 0,0" zeroes it, "SYS:TIME d,ms"
// tells it what the time was when it read zero, "SYS:TIME?" reads it as "days, ms"), answers "*IDN?"
// with its identity, "SYSPARAM? <password>" with its system parameters when the password is right
// ("IP" otherwise), "*TST?" with "0", and can go silent or restart.
class fake_radar {
public:
    struct options {
        std::string address = "127.0.0.1";
        std::uint16_t command_port = 0;                          // 0: any free port
        int alt_command_port = -1;                               // -1: none; 0: any free port
        std::array<std::uint16_t, data_kind_count> data_ports{}; // 0: any free port
        int serial = 1234;
        std::string product = "Talvex";
        std::string mcu_firmware = "17.7.C.0.11";
        std::string fpga_firmware = "63AB";
        std::string fpga_id = "A1";
        std::string sysparam_password; // the password "SYSPARAM?" must carry
    };

    explicit fake_radar(const options& settings);
    fake_radar() : fake_radar(options{}) {}

    fake_command_port& command() { return *m_command; }
    // Null without an alternate port.
    fake_command_port* alt_command() { return m_altCommand.get(); }
    fake_data_port& data(data_kind kind) { return *m_data[static_cast<int>(kind)]; }
    std::uint16_t data_port(data_kind kind) const { return m_data[static_cast<int>(kind)]->port(); }
    const std::string& address() const { return m_address; }

    void start_streams(double rate_hz);
    void stop_streams();

    // What the radar's clock reads now, in milliseconds.
    std::int64_t clock_ms() const;
    // Silent: every command is received and left unanswered.
    void set_silent(bool silent);
    // Drops the connection, refuses new ones until up() and starts again with its clock at zero.
    void go_down();
    void come_up();

private:
    bool handle(const std::string& line, reply_script& reply);

    const options m_options;
    std::string m_address;
    mutable std::mutex m_lock;
    std::chrono::steady_clock::time_point m_zeroed;
    std::int64_t m_base = 0; // what the clock read when zeroed
    bool m_silent = false;
    std::unique_ptr<fake_command_port> m_command;
    std::unique_ptr<fake_command_port> m_altCommand;
    std::array<std::unique_ptr<fake_data_port>, data_kind_count> m_data;
};

} // namespace arlink_fake
