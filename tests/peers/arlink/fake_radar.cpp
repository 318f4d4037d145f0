/*
 * Joins the ports into one radar: one or two command ports share the handler handle(), and one
 * data port per kind streams packets. The handler answers queries about time, identity, parameters
 * and self-test from the options and from a simulated clock. That clock is a base value plus the
 * time since it was last zeroed. m_lock guards the clock and the silent flag, as command ports
 * call handle() from their own threads while a test changes both.
 */
#include "fake_radar.h"

#include <cinttypes>
#include <cstdio>

namespace arlink_fake {

namespace {

constexpr std::int64_t msPerDay = 86400000;

// "d,ms" with two non-negative decimal numbers, ms below a day.
bool parseDayMs(const std::string& text, std::int64_t& value) {
    unsigned long long day = 0;
    unsigned long long ms = 0;
    char tail = 0;
    // A result of exactly 2 means both numbers were read and nothing but blanks follows. %llu
    // takes "-1" and wraps it to a huge value, which the range checks turn down; they also keep
    // the product below within 64 bits.
    if (std::sscanf(text.c_str(), "%llu , %llu %c", &day, &ms, &tail) != 2 || ms >= msPerDay ||
        day > 10000000ULL) {
        return false;
    }
    value = static_cast<std::int64_t>(day) * msPerDay + static_cast<std::int64_t>(ms);
    return true;
}

} // namespace

fake_radar::fake_radar(const options& settings)
    : m_options(settings), m_address(settings.address), m_zeroed(std::chrono::steady_clock::now()),
      m_command(std::make_unique<fake_command_port>(settings.address, settings.command_port)) {
    // A negative number means no second command port; 0 still opens one, on a free port.
    if (settings.alt_command_port >= 0) {
        m_altCommand = std::make_unique<fake_command_port>(
            settings.address, static_cast<std::uint16_t>(settings.alt_command_port));
    }
    for (fake_command_port* port : {m_command.get(), m_altCommand.get()}) {
        if (port != nullptr) {
            port->set_serial(settings.serial);
            port->set_handler(
                [this](const std::string& line, reply_script& reply) { return handle(line, reply); });
        }
    }
    for (int i = 0; i < data_kind_count; ++i) {
        // The loop index is the data_kind value, so settings.data_ports must be in the order of
        // that enum.
        m_data[i] = std::make_unique<fake_data_port>(static_cast<data_kind>(i), settings.address,
                                                     settings.data_ports[i], settings.serial);
    }
}

void fake_radar::start_streams(double rate_hz) {
    for (auto& port : m_data) {
        port->start_stream(rate_hz);
    }
}

void fake_radar::stop_streams() {
    for (auto& port : m_data) {
        port->stop_stream();
    }
}

std::int64_t fake_radar::clock_ms() const {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_zeroed);
    return m_base + elapsed.count();
}

void fake_radar::set_silent(bool silent) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_silent = silent;
}

// Acts as the start of a reboot: command connections drop and the clock begins again at 0, running
// on while the radar is down. The data ports are left as they are. The lock is taken only after
// the calls into the ports.
void fake_radar::go_down() {
    for (fake_command_port* port : {m_command.get(), m_altCommand.get()}) {
        if (port != nullptr) {
            port->set_up(false);
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_zeroed = std::chrono::steady_clock::now();
    m_base = 0;
}

void fake_radar::come_up() {
    for (fake_command_port* port : {m_command.get(), m_altCommand.get()}) {
        if (port != nullptr) {
            port->set_up(true);
        }
    }
}

// Runs on a command port's thread. True means reply is filled in; false passes an unknown line on
// to the port's default script.
bool fake_radar::handle(const std::string& line, reply_script& reply) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Comes before the commands, so a silent radar ignores them all. The lock ends with this
        // block because clock_ms() takes the same mutex, which must not be locked twice by one
        // thread.
        if (m_silent) {
            reply = reply_script::silence();
            return true;
        }
    }
    static const std::string setTime = "SYS:TIME ";
    static const std::string sysParam = "SYSPARAM? ";
    if (line == "SYS:TIME?") {
        const std::int64_t now = clock_ms();
        char text[64];
        // A clock at 90061001 ms reads "1, 3661001", a form that parseDayMs() accepts back.
        std::snprintf(text, sizeof text, "%" PRId64 ", %" PRId64 "\r\nOK\r\n", now / msPerDay,
                      now % msPerDay);
        reply = reply_script::whole(text);
        return true;
    }
    // Comparing from position 0 is fine for lines shorter than the prefix: they simply do not
    // match.
    if (line.compare(0, setTime.size(), setTime) == 0) {
        std::int64_t value = 0;
        if (!parseDayMs(line.substr(setTime.size()), value)) {
            reply = reply_script::whole("IP\r\n");
            return true;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        // Only zero restarts the elapsed part. Any other value replaces the base alone: 5000 ms
        // after the last zeroing, "1,0" makes the clock read 86405000.
        if (value == 0) {
            m_zeroed = std::chrono::steady_clock::now();
        }
        m_base = value;
        reply = reply_script::whole("OK\r\n");
        return true;
    }
    if (line == "*IDN?") {
        reply = reply_script::whole("CORVANE Corp. " + m_options.product + "\r\nSerial Number: \"" +
                                    std::to_string(m_options.serial) +
                                    "\"\r\nMCU Firmware version: " + m_options.mcu_firmware +
                                    "\r\nFPGA Firmware version: " + m_options.fpga_firmware +
                                    "\r\nFPGA ID: " + m_options.fpga_id + "\r\nOK\r\n");
        return true;
    }
    if (line.compare(0, sysParam.size(), sysParam) == 0) {
        // The rest of the line must match exactly, extra blanks included; a mismatch gets the same
        // "IP" answer as a malformed time.
        if (line.substr(sysParam.size()) != m_options.sysparam_password) {
            reply = reply_script::whole("IP\r\n");
        } else {
            reply = reply_script::whole("dV 0.908617\r\nnVelocities 32\r\nMAC 02:00:00:00:12:34\r\nOK\r\n");
        }
        return true;
    }
    if (line == "*TST?") {
        reply = reply_script::whole("0\r\nOK\r\n");
        return true;
    }
    return false;
}

} // namespace arlink_fake
