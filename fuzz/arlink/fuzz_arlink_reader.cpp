// Recorded files are outside input: the bytes are written as the chunk files of one kind (the first
// byte picks where the input is cut into track_1.bin and track_2.bin), read back packet by packet,
// and each packet is converted into both track records as the facade does. Every packet read must
// be a whole one of the kind, and nothing may read or write outside its buffers.

#include "arlink/KELDAK_Track.h"
#include "arlink/arlink_reader.h"
#include "arlink/record_copy.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path folder() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "arlink-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        fs::create_directories(fs::path(pattern) / "tracks");
        return fs::path(pattern);
    }();
    return path;
}

void write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t cut = std::min<std::size_t>(size - 1, static_cast<std::size_t>(data[0]) * 64);
    write(folder() / "tracks" / "track_1.bin", data + 1, cut);
    write(folder() / "tracks" / "track_2.bin", data + 1 + cut, size - 1 - cut);

    arlink::arlink_reader reader(folder());
    static auto standard = std::make_unique<arlink::track_packet>();
    static auto extended = std::make_unique<arlink::track_packet_extended>();
    while (!reader.isEmpty(arlink::KELDA_TRACK)) {
        arlink::KELDAK_Data packet = reader.get_data(arlink::KELDA_TRACK);
        if (packet.size() == 0) {
            continue;
        }
        if (packet.size() < 16 || arlink::readLittleEndian32(packet, 12) != packet.size() ||
            std::string(reinterpret_cast<const char*>(packet.data()), 12) != "<tracktrack>") {
            std::abort();
        }
        const arlink::KELDAK_Track track(std::move(packet));
        arlink::copy_track_record(track, *standard);
        arlink::copy_track_record(track, *extended);
        if (standard->nTracks > arlink::max_tracks || extended->nTracks != standard->nTracks) {
            std::abort();
        }
    }
    return 0;
}
