#include "fake_radar.h"

namespace arlink_fake {

fake_radar::fake_radar(const options& settings)
    : m_address(settings.address),
      m_command(std::make_unique<fake_command_port>(settings.address, settings.command_port)) {
    m_command->set_serial(settings.serial);
    for (int i = 0; i < data_kind_count; ++i) {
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

} // namespace arlink_fake
