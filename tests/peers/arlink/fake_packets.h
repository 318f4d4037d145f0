#pragma once

// Packets of the Talvex/Miraxa data channels, built byte by byte from the wire layout so that the
// fake radar does not borrow the library's own record definitions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace arlink_fake {

using bytes = std::vector<std::uint8_t>;

enum class data_kind { status = 0, rvmap = 1, detection = 2, track = 3, measurement = 4 };
inline constexpr int data_kind_count = 5;

const std::string& kind_tag(data_kind kind);
std::uint16_t kind_default_port(data_kind kind);
const char* kind_name(data_kind kind);

void put_u32(bytes& packet, std::size_t offset, std::uint32_t value);
void put_f32(bytes& packet, std::size_t offset, float value);
std::uint32_t get_u32(const bytes& packet, std::size_t offset);

// A packet with the given tag and a length field that counts size bytes; the body is filled
// with a pattern derived from seed so that two packets rarely look alike.
bytes framed(const std::string& tag, std::size_t size, std::uint32_t seed);

// A plausible packet of the kind; sequence moves the time and the targets along.
// Status carries the serial number as text; tracks come in the extended form when extended.
bytes make_packet(data_kind kind, std::uint32_t sequence, int serial = 1234, bool extended = true);

// The radar time of a packet that make_packet built, in ms since 1970: it grows with the sequence,
// so it tells the packets of one port apart and in order.
std::uint64_t packet_time(data_kind kind, const bytes& packet);

bytes make_status(std::uint32_t sequence, int serial);
bytes make_rvmap(std::uint32_t sequence);
bytes make_detections(std::uint32_t sequence, std::uint32_t count);
bytes make_measurements(std::uint32_t sequence, std::uint32_t count);
bytes make_tracks(std::uint32_t sequence, std::uint32_t count, bool extended);

} // namespace arlink_fake
