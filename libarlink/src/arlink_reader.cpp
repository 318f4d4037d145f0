/*
 * Reads recorded data back from a folder, with one read handler per kind of data. Choosing a
 * source builds the handlers, and every later read, seek or query passes through one lookup that
 * throws until a source has been set or when the kind is unknown.
 */
#include "arlink/arlink_reader.h"

#include <stdexcept>

namespace arlink {

namespace {
const char* const readerVersion = "0.A.1";
// Filled in when this file is compiled, so it keeps its value while only other files are rebuilt.
const char* const readerBuildTime = __DATE__ " " __TIME__;
} // namespace

arlink_reader::arlink_reader() = default;

arlink_reader::arlink_reader(const std::string& folder) {
    source(folder);
}

arlink_reader::arlink_reader(const char* folder) : arlink_reader(std::string(folder)) {}

// Converted to UTF-8 because source decodes its argument with u8path.
arlink_reader::arlink_reader(const std::filesystem::path& folder) : arlink_reader(folder.u8string()) {}

void arlink_reader::source(const std::string& folder) {
    // Everything is built in locals and moved into the members at the end, so a missing folder
    // throws and leaves an earlier source in use.
    auto files = std::make_unique<file_handler>(std::filesystem::u8path(folder));
    std::array<std::unique_ptr<read_handler>, KELDA_DATA_KINDS> handlers;
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        const auto kind = static_cast<kelda_data_t>(i);
        handlers[static_cast<std::size_t>(i)] = std::make_unique<read_handler>(
            m_config.getTag(kind), m_config.getFilePrefix(kind), files->getDataSubdirectory(kind));
    }
    m_files = std::move(files);
    m_handlers = std::move(handlers);
    m_hasSource = true;
}

read_handler& arlink_reader::handler(kelda_data_t kind) {
    if (!m_hasSource) {
        throw std::runtime_error("arlink_reader: No source folder given!");
    }
    // Must precede the lookup, because the kind is used directly as an array index.
    if (!isDataKind(kind)) {
        throw std::runtime_error("KELDA K dataType does not exist");
    }
    return *m_handlers[static_cast<std::size_t>(kind)];
}

KELDAK_Data arlink_reader::get_data(kelda_data_t kind) {
    return handler(kind).get_data();
}

void arlink_reader::seek(kelda_data_t kind) {
    handler(kind).seek();
}

bool arlink_reader::isEmpty(kelda_data_t kind) {
    return handler(kind).isEmpty();
}

std::filesystem::path arlink_reader::get_directory(kelda_data_t kind) {
    return handler(kind).get_directory();
}

std::string arlink_reader::get_prefix(kelda_data_t kind) {
    return handler(kind).get_prefix();
}

read_handler& arlink_reader::getReadHandler(kelda_data_t kind) {
    return handler(kind);
}

std::pair<std::string, std::string> arlink_reader::version() const {
    return {readerVersion, readerBuildTime};
}

} // namespace arlink
