#pragma once

#include "arlink/KELDAK_Data.h"
#include "arlink/arlink_export.h"
#include "arlink/file_handler.h"
#include "arlink/kelda_data.h"
#include "arlink/keldak_data_configurator.h"
#include "arlink/read_handler.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace arlink {

// Reads a recorded data folder back, packet by packet and kind by kind, in recording order.
// Every per-kind operation throws "arlink_reader: No source folder given!" before a source has
// been given, and refuses a value outside the five kinds.
class ARLINK_API arlink_reader {
public:
    arlink_reader();
    explicit arlink_reader(const std::string& folder);
    explicit arlink_reader(const char* folder);
    explicit arlink_reader(const std::filesystem::path& folder);

    // Points the reader at a data folder; a folder that does not exist ("Folder does not exist!")
    // leaves the reader as it was.
    void source(const std::string& folder);

    KELDAK_Data get_data(kelda_data_t kind);
    void seek(kelda_data_t kind);
    bool isEmpty(kelda_data_t kind);
    std::filesystem::path get_directory(kelda_data_t kind);
    std::string get_prefix(kelda_data_t kind);
    read_handler& getReadHandler(kelda_data_t kind);

    std::pair<std::string, std::string> version() const;

private:
    read_handler& handler(kelda_data_t kind);

    keldak_data_configurator m_config;
    std::unique_ptr<file_handler> m_files;
    std::array<std::unique_ptr<read_handler>, KELDA_DATA_KINDS> m_handlers;
    bool m_hasSource = false;
};

} // namespace arlink
