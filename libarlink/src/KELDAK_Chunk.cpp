/*
 * Holds a run of packets as one block of bytes that can be written to a file, loaded back and read
 * in sequence. Packets are appended at the end, while m_offset marks how far read has advanced.
 * Failures are thrown as std::runtime_error.
 */
#include "arlink/KELDAK_Chunk.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace arlink {

namespace fs = std::filesystem;

KELDAK_Chunk::KELDAK_Chunk(std::uint64_t capacity) : m_data(static_cast<std::size_t>(capacity)) {}

KELDAK_Chunk::KELDAK_Chunk(KELDAK_Data&& data) : m_data(std::move(data)) {}

// Makes no capacity check here; KELDAK_Data_Saver compares the sizes before it calls.
void KELDAK_Chunk::add(const KELDAK_Data& packet) {
    m_data.push(packet.data(), packet.size());
}

void KELDAK_Chunk::save(const fs::path& file) const {
    std::error_code error;
    const fs::path folder = file.parent_path();
    // A bare file name has an empty parent path and is refused here too, so callers must name the
    // folder.
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error("Save directory does not exist!");
    }
    const fs::space_info space = fs::space(folder, error);
    // The error needs its own test: when fs::space fails it sets available to the largest value,
    // which would pass the size comparison.
    if (error || space.available < m_data.size()) {
        throw std::runtime_error("Not enough free space on disk!");
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        throw std::runtime_error("Failed to open file!");
    }
    // Buffered bytes may fail to reach the disk only at the flush or the close, so all three
    // results count. Separate statements make sure the file is closed even after a failed write.
    const bool written = std::fwrite(m_data.data(), 1, m_data.size(), out) == m_data.size();
    const bool flushed = std::fflush(out) == 0;
    const bool closed = std::fclose(out) == 0;
    if (!written || !flushed || !closed) {
        // A chunk file holds whole packets only; a torn one is worse than none.
        fs::remove(file, error);
        throw std::runtime_error("Save to file failed!");
    }
}

void KELDAK_Chunk::load(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        throw std::runtime_error("File does not exist!");
    }
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        throw std::runtime_error("Failed to open file!");
    }
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) {
        std::fclose(in);
        throw std::runtime_error("Failed to open file!");
    }
    // Loading appends to what the chunk already holds, and this mark allows a way back: with 100
    // bytes held and a short read of a 50-byte file, the chunk shrinks to 100 again.
    const std::size_t start = m_data.size();
    std::uint8_t* into = m_data.copyInto(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(into, 1, static_cast<std::size_t>(size), in);
    std::fclose(in);
    if (got != size) {
        m_data.shrink(start);
        throw std::runtime_error("Failed to read file!");
    }
}

// Returns a pointer into the chunk's own bytes, not a copy, so it must not outlive the chunk.
// Without advance the same bytes come again next time, and a refused read leaves the position
// alone.
const std::uint8_t* KELDAK_Chunk::read(std::uint64_t n, bool advance) {
    if (n > remaining()) {
        throw std::runtime_error("Chunk does not contain enough bytes for read!");
    }
    const std::uint8_t* at = m_data.data() + m_offset;
    if (advance) {
        m_offset += n;
    }
    return at;
}

// Takes ownership, so the chunk is freed whether the save succeeds or throws; it must not be null.
void save_chunk(std::unique_ptr<KELDAK_Chunk> chunk, const fs::path& file) {
    chunk->save(file);
}

} // namespace arlink
