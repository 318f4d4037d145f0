/*
 * Reads packets one after another from a series of binary files in a folder. Each packet starts
 * with a tag and a four-byte length, which readPacket checks before it hands the bytes on.
 * loadFile moves to the next usable file and sets m_end when there is none, and next() drives
 * both, giving up a file at its first damaged packet.
 */
#include "arlink/read_handler.h"

#include <stdexcept>
#include <utility>

namespace arlink {

read_handler::read_handler(std::string tag, std::string prefix, const std::filesystem::path& folder)
    : m_tag(std::move(tag)), m_prefix(std::move(prefix)), m_names(folder, m_prefix, "bin") {
    loadFile();
}

void read_handler::loadFile() {
    m_chunk.reset();
    // A file too short for even one packet header is skipped at once, so that the end flag is
    // already set when nothing readable is left.
    while (!m_end) {
        try {
            auto chunk = std::make_unique<KELDAK_Chunk>(0);
            chunk->load(m_names.get_filename());
            if (chunk->remaining() >= headerSize()) {
                m_chunk = std::move(chunk);
                return;
            }
        } catch (const std::exception&) {
            // Any failure to name or load a file ends the whole series, not just this file.
            m_end = true;
        }
    }
}

std::string read_handler::getPacketTag() {
    const std::uint8_t* bytes = m_chunk->read(m_tag.size(), true);
    std::string tag(reinterpret_cast<const char*>(bytes), m_tag.size());
    if (tag != m_tag) {
        throw std::runtime_error("file_reader: Packet tag out of sync! Received wrong tag: " + tag);
    }
    return tag;
}

// Lowest byte first: the bytes 10 01 00 00 (hex) give 272.
std::uint32_t read_handler::getPacketSize() {
    const std::uint8_t* p = m_chunk->read(4, true);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool read_handler::readPacket(KELDAK_Data* packet) {
    const std::uint8_t* start = m_chunk->read(0, false);
    getPacketTag();
    const std::uint32_t length = getPacketSize();
    // The length includes the header, so a smaller value would wrap around in the subtraction
    // below.
    if (length < headerSize()) {
        throw std::runtime_error("file_reader: Packet length too small");
    }
    m_chunk->read(length - headerSize(), true);
    if (packet != nullptr) {
        packet->push(start, length);
    }
    return true;
}

bool read_handler::next(KELDAK_Data* packet) {
    if (m_end) {
        throw std::runtime_error("Data folder has been read to end!");
    }
    for (;;) {
        try {
            readPacket(packet);
            break;
        } catch (const std::runtime_error&) {
            // The rest of this file cannot be trusted to be aligned on packets any more.
            if (packet != nullptr) {
                *packet = KELDAK_Data();
            }
            loadFile();
            if (m_end) {
                return false;
            }
        }
    }
    // Looks ahead now, so m_end is known before the next call; the packet just read still counts
    // as a success.
    if (m_chunk->remaining() < headerSize()) {
        loadFile();
    }
    return true;
}

KELDAK_Data read_handler::get_data() {
    KELDAK_Data packet;
    next(&packet);
    return packet;
}

void read_handler::seek() {
    next(nullptr);
}

} // namespace arlink
