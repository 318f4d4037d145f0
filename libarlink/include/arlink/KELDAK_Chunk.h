#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Data.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace arlink {

// Packets of one kind back to back, written as one chunk file or loaded from one.
class ARLINK_API KELDAK_Chunk {
public:
    explicit KELDAK_Chunk(std::uint64_t capacity);
    explicit KELDAK_Chunk(KELDAK_Data&& data);

    void add(const KELDAK_Data& packet);
    // Writes the whole chunk or throws; a failed write leaves no file behind.
    void save(const std::filesystem::path& file) const;
    // Appends the whole file.
    void load(const std::filesystem::path& file);
    // The n bytes at the read offset; throws when fewer remain.
    const std::uint8_t* read(std::uint64_t n, bool advance);
    std::uint64_t remaining() const { return m_data.size() - m_offset; }
    std::uint64_t size() const { return m_data.size(); }
    bool empty() const { return m_data.size() == 0; }

private:
    KELDAK_Data m_data;
    std::uint64_t m_offset = 0;
};

// The body of a chunk writer thread.
ARLINK_API void save_chunk(std::unique_ptr<KELDAK_Chunk> chunk, const std::filesystem::path& file);

} // namespace arlink
