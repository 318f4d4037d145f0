/*
 * Lays out the folders for recordings. One constructor opens an existing data folder and throws if
 * it is missing; the other prepares a root with a log folder and merely picks a timestamped data
 * path. That path is not created until a new data directory is requested, which makes a fresh
 * folder with one subfolder per kind of data.
 */
#include "arlink/file_handler.h"

#include <ctime>
#include <stdexcept>
#include <system_error>

namespace arlink {

namespace fs = std::filesystem;

namespace {

const char* const logFolderName = "log_files";
const char* const defaultDeviceName = "NO-SERIAL";
// Beyond this many recordings under one name something else is wrong.
constexpr int maxNameSuffix = 10000;

fs::path absoluteFolder(const fs::path& folder) {
    std::error_code error;
    fs::path result = fs::absolute(folder, error);
    if (error) {
        result = folder;
    }
    // Purely textual: "a/./b/../c" becomes "a/c" without looking at the disk, so symbolic links
    // are not resolved.
    return result.lexically_normal().make_preferred();
}

bool isDirectory(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error);
}

} // namespace

// Separators fail the character list, so a name cannot span folder levels. "run.1" passes, but
// "a..b" does not, since two dots in a row are refused anywhere.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '.' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

std::string getTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    // The time has no colons, so the result uses only characters that isPlainFileName allows.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H%M%S", &local);
    return text;
}

file_handler::file_handler(const fs::path& folder) : m_dataDirectory(absoluteFolder(folder)) {
    if (!isDirectory(m_dataDirectory)) {
        throw std::runtime_error("Folder does not exist!");
    }
}

file_handler::file_handler(const std::string& base, const std::string& deviceName) {
    // The device name usually comes from the radar, so it may only ever name one folder level.
    const std::string device =
        deviceName.empty() || isPlainFileName(deviceName) ? deviceName : defaultDeviceName;
    if (base.empty() && device.empty()) {
        std::error_code error;
        m_root = absoluteFolder(fs::current_path(error));
    } else {
        m_root = absoluteFolder(fs::path(base) / device);
    }
    std::error_code error;
    // The error is ignored because the directory checks that follow decide; an existing folder is
    // fine.
    fs::create_directories(getLogDirectory(), error);
    if (!isDirectory(m_root) || !isDirectory(getLogDirectory())) {
        throw std::runtime_error("Directories are not valid");
    }
    m_dataDirectory = m_root / getTimestamp();
}

fs::path file_handler::getLogDirectory() const {
    return m_root / logFolderName;
}

fs::path file_handler::getDataSubdirectory(kelda_data_t kind) const {
    if (!isDataKind(kind)) {
        throw std::runtime_error("KELDA K dataType does not exist");
    }
    return m_dataDirectory / getSubfolderDict().at(kind);
}

void file_handler::newUserDataDirectory(const std::string& name) {
    const std::string base = isPlainFileName(name) ? name : getTimestamp();
    fs::path folder;
    bool created = false;
    // create_directory returns false for a folder that already exists, so "run" is followed by
    // "run_2", "run_3" and so on, and no earlier recording is reused.
    for (int attempt = 1; attempt <= maxNameSuffix && !created; ++attempt) {
        folder = m_root / (attempt == 1 ? base : base + "_" + std::to_string(attempt));
        std::error_code error;
        created = fs::create_directory(folder, error);
        // A name taken by something else, such as a plain file, moves on to the next suffix; only
        // an error with nothing at that path gives up.
        if (error && !fs::exists(folder, error)) {
            throw std::runtime_error("Failed to create data directory structure");
        }
    }
    if (!created) {
        throw std::runtime_error("Failed to create data directory structure");
    }
    for (const auto& [kind, subfolder] : getSubfolderDict()) {
        std::error_code error;
        fs::create_directory(folder / subfolder, error);
        if (!isDirectory(folder / subfolder)) {
            throw std::runtime_error("Failed to create data directory structure");
        }
    }
    // Set only after every subfolder exists, so a failure above keeps the former data directory.
    m_dataDirectory = absoluteFolder(folder);
    m_ready = true;
}

void file_handler::newTimestampDirectory() {
    // A second call within the same second gets the suffix "_2".
    newUserDataDirectory(getTimestamp());
}

} // namespace arlink
