#pragma once

#include "arlink/KELDAK_Chunk.h"
#include "arlink/KELDAK_Data.h"
#include "arlink/arlink_export.h"
#include "arlink/filename_manager.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace arlink {

// Reads the recorded packets of one kind back: the chunk files prefix1.bin, prefix2.bin ... of one
// folder, strictly by number; the first missing number ends the kind. A packet that does not fit
// (wrong tag, impossible length, cut off by the end of its file) costs the rest of its file.
class ARLINK_API read_handler {
public:
    read_handler(std::string tag, std::string prefix, const std::filesystem::path& folder);

    // Drops the current chunk and loads the next numbered file; at the end when there is none.
    void loadFile();
    // The next packet exactly as recorded; an empty packet when the files end without one.
    // Throws "Data folder has been read to end!" once at the end.
    KELDAK_Data get_data();
    // Skips the next packet.
    void seek();
    bool isEmpty() const { return m_end; }
    std::filesystem::path get_directory() const { return m_names.folder(); }
    const std::string& get_prefix() const { return m_prefix; }

    // Both read from the current chunk, advancing; they throw when the bytes are not there or the
    // tag is not the kind's.
    std::string getPacketTag();
    std::uint32_t getPacketSize();

private:
    // Reads one packet into packet (when not null) and returns true, or returns false at the end.
    bool next(KELDAK_Data* packet);
    bool readPacket(KELDAK_Data* packet);
    std::size_t headerSize() const { return m_tag.size() + 4; }

    std::string m_tag;
    std::string m_prefix;
    filename_manager m_names;
    std::unique_ptr<KELDAK_Chunk> m_chunk;
    bool m_end = false;
};

} // namespace arlink
