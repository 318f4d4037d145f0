/*
 * Builds output paths from a folder, a prefix, a running number and an extension.
 */
#include "arlink/filename_manager.h"

#include <utility>

namespace arlink {

filename_manager::filename_manager(std::filesystem::path folder, std::string prefix, std::string extension)
    : m_folder(std::move(folder)), m_prefix(std::move(prefix)), m_extension(std::move(extension)) {}

std::filesystem::path filename_manager::get_filename() {
    ++m_count;
    return m_folder / (m_prefix + std::to_string(m_count) + "." + m_extension);
}

void filename_manager::update_output_directory(const std::filesystem::path& folder) {
    m_folder = folder;
    // Numbering restarts, so the first file in the new folder gets number 1.
    m_count = 0;
}

} // namespace arlink
