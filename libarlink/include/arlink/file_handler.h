#pragma once

#include "arlink/arlink_export.h"

#include "arlink/kelda_data.h"

#include <filesystem>
#include <string>

namespace arlink {

// The recording folder tree of one radar: root (base folder / device name), its "log_files"
// folder and one data folder per recording with a sub-folder per data kind.
class ARLINK_API file_handler {
public:
    // Reader form: an existing data folder; nothing is created.
    explicit file_handler(const std::filesystem::path& folder);
    // Writer form: creates the root and its log folder; the data folder comes with the first
    // new-folder request. A device name that is not a plain file name becomes "NO-SERIAL".
    file_handler(const std::string& base, const std::string& deviceName);

    std::filesystem::path getLogDirectory() const;
    std::filesystem::path getDataDirectory() const { return m_dataDirectory; }
    std::filesystem::path getDataSubdirectory(kelda_data_t kind) const;
    std::filesystem::path getRootDirectory() const { return m_root; }

    // Creates a data folder of that name with its sub-folders. A recording never reuses a folder:
    // when the name is taken, "_2", "_3" ... is appended. A name that is not a plain file name
    // falls back to the time-stamp name.
    void newUserDataDirectory(const std::string& name);
    void newTimestampDirectory();
    bool isDirectoryStructureReady() const { return m_ready; }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_dataDirectory;
    bool m_ready = false;
};

// The local time now as a data folder name, as in 2023-03-21T173026.
ARLINK_API std::string getTimestamp();

// True for a name made only of letters, digits, '_', '.' and '-' that is not "." and holds no "..".
ARLINK_API bool isPlainFileName(const std::string& name);

} // namespace arlink
