#pragma once

#include "arlink/arlink_export.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace arlink {

// Hands out the numbered file names of one folder: prefix, 1, 2, 3 ..., extension.
class ARLINK_API filename_manager {
public:
    filename_manager(std::filesystem::path folder, std::string prefix, std::string extension);

    std::filesystem::path get_filename();
    // A new folder numbers its files from 1 again.
    void update_output_directory(const std::filesystem::path& folder);
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::string m_prefix;
    std::string m_extension;
    std::uint64_t m_count = 0;
};

} // namespace arlink
