/*
 * Joins one command connection to a set of data handlers, one per data kind, and keeps the output
 * tree and the log they share. Both connect overloads end in connectionHelper, which builds tree,
 * log and handlers and sets m_connected last. From then on commands depend on the state of
 * m_command, while data calls depend on m_connected and reach their handler through handler().
 * disconnect stops collection but leaves the handlers in place, so reconnect can put them back to
 * use without building them again.
 */
#include "arlink/arlink_interface.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace arlink {

namespace fs = std::filesystem;

namespace {

const char* const libraryVersion = "11.2.1";
// The moment this source file was compiled, which an incremental build of other files does not
// change.
const char* const buildTime = __DATE__ " " __TIME__;
// Appended to the name of the calling method, as in "send_command: No connection to the radar!".
const char* const noConnection = ": No connection to the radar!";
const char* const connectedAlready = "connect: Cannot connect a connected arlink_interface!";
// Takes the place of the device name when the radar's reply gives no usable number.
const char* const noSerial = "NO-SERIAL";

const char* const multiLineCommand = "KELDA-K Radar command must not contain CR or LF.";

std::string flag(bool on) {
    return on ? "1" : "0";
}

// Control characters as escapes, so that the text stays on its one log line.
std::string escapeControls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed; as unsigned, bytes from 0x80 up stay above the control range
        // and pass through unchanged, which keeps UTF-8 text whole.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            // A tab, 0x09, becomes the four characters \x09; with the terminator that takes five
            // of the eight bytes.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

arlink_interface::arlink_interface() : arlink_interface(getPortDict()) {}

// The log takes its directory from m_files, so the class must declare m_files before m_log:
// members are initialised in declaration order, whatever the order written here. A log thus exists
// before the first connect.
arlink_interface::arlink_interface(std::map<kelda_data_t, std::uint16_t> ports)
    : m_command(std::make_unique<kelda_interface>()), m_files(std::make_unique<file_handler>("", "")),
      m_log(std::make_shared<command_logger>(m_files->getLogDirectory())),
      m_config(std::make_unique<keldak_data_configurator>(std::move(ports))) {}

arlink_interface::~arlink_interface() = default;

std::pair<std::string, std::string> arlink_interface::version() const {
    return {libraryVersion, buildTime};
}

std::string arlink_interface::get_IP() const {
    return m_command->get_IP();
}

// Hands out a shared owner, not a reference, so that an entry being written keeps its log alive
// while connectionHelper swaps in another.
std::shared_ptr<command_logger> arlink_interface::getLogger() const {
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_log;
}

void arlink_interface::fail(const std::string& message) {
    getLogger()->arlink(message);
    throw std::runtime_error(message);
}

// Returns true or throws through fail(); it does not return false.
bool arlink_interface::checkConnection(const std::string& message) {
    if (m_command->isConnected()) {
        return true;
    }
    fail(message);
}

// Looks at the data side only. After a connect with a given serial, data calls pass here even
// though that overload opens no command connection.
void arlink_interface::checkDataConnection(const std::string& message) {
    if (!m_connected.load()) {
        fail(message);
    }
}

data_handler& arlink_interface::handler(kelda_data_t kind) {
    // The range check comes first because kind is then used as an index. A valid kind still throws
    // until connectionHelper has filled its slot.
    if (!isDataKind(kind) || !m_handlers[static_cast<std::size_t>(kind)]) {
        throw std::runtime_error("KELDA K dataType does not exist");
    }
    return *m_handlers[static_cast<std::size_t>(kind)];
}

data_handler& arlink_interface::getDataHandler(kelda_data_t kind) {
    return handler(kind);
}

// Builds the device name from the serial reply: one starting with Serial Number: "42" gives
// KELDA-000042. A failed status, another prefix, missing digits or a number outside the int range
// gives NO-SERIAL instead of an exception, so a connect is not lost over it.
std::string arlink_interface::deviceNameFromReply(kelda_command_status_t status, const std::string& reply) {
    if (status != KELDA_OK) {
        return noSerial;
    }
    // The reply reads Serial Number: "<n>" and ends in OK; only the number counts.
    static const char prefix[] = "Serial Number: \"";
    // The array size counts the terminating zero, hence the minus one.
    if (reply.compare(0, sizeof prefix - 1, prefix) != 0) {
        return noSerial;
    }
    const char* digits = reply.c_str() + (sizeof prefix - 1);
    while (std::isspace(static_cast<unsigned char>(*digits)) != 0) {
        ++digits;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // reject a good number.
    errno = 0;
    // Parsing stops at the closing quote, so the rest of the reply does not matter.
    const long long number = std::strtoll(digits, &end, 10);
    if (end == digits || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return noSerial;
    }
    char name[32];
    // Six digits is a minimum width: 1234567 gives KELDA-1234567, and the longest int still fits
    // the buffer.
    std::snprintf(name, sizeof name, "KELDA-%06d", static_cast<int>(number));
    return name;
}

std::string arlink_interface::getDeviceSerial() {
    // Not logged: the log of this connection does not exist yet.
    const auto [status, reply] = m_command->Send_Command("GETSERIAL");
    return deviceNameFromReply(status, reply);
}

void arlink_interface::connect(const std::string& ip, std::uint16_t port, const std::string& folder,
                               std::int32_t timeout) {
    if (m_connected.load()) {
        throw std::runtime_error(connectedAlready);
    }
    // The command connection must stand first, because the serial number that names the tree and
    // the log header is asked from the radar itself.
    m_command->Connect(ip, port, timeout);
    m_dataConnectTimeout = timeout;
    const std::string serial = getDeviceSerial();
    connectionHelper(ip, port, folder, serial);
}

void arlink_interface::connect(const std::string& ip, std::uint16_t port, const std::string& folder,
                               const std::string& serial, std::int32_t timeout) {
    if (m_connected.load()) {
        throw std::runtime_error(connectedAlready);
    }
    m_dataConnectTimeout = timeout;
    // Only the address is noted here; with the serial already given, the radar need not be asked.
    m_command->set_IP(ip);
    connectionHelper(ip, port, folder, serial);
}

void arlink_interface::connectionHelper(const std::string& ip, std::uint16_t port, const std::string& folder,
                                        const std::string& serial) {
    // The new tree comes first: when it cannot be made, the object keeps its old tree and a log
    // that still works, so later failures can still be logged.
    auto files = std::make_unique<file_handler>(folder, serial);
    auto log = std::make_shared<command_logger>(files->getLogDirectory());
    // Copied now, because m_files is replaced below while the old folder is still needed for the
    // clean-up.
    const fs::path oldLogFolder = m_files->getLogDirectory();
    {
        // The old log closes its file as soon as no entry in progress holds it any more.
        std::lock_guard<std::mutex> lock(m_logLock);
        // Passing on the passwords and swapping happen under one lock, so a set_passwords call on
        // another thread lands either before both or after both, and the new log cannot miss it.
        log->set_passwords(m_passwords);
        m_log.swap(log);
    }
    // After the swap this holds the old log. Letting go of it before the folder is removed gives
    // its file the chance to close first.
    log.reset();
    // Reconnecting into the same directory must not remove the folder the new log has just been
    // given.
    if (oldLogFolder != files->getLogDirectory()) {
        std::error_code ignored;
        fs::remove(oldLogFolder, ignored); // only an empty folder goes
    }
    // The handlers below ask m_files for their directories, so the new tree has to be in place
    // before the loop.
    m_files = std::move(files);
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        const auto kind = static_cast<kelda_data_t>(i);
        auto& slot = m_handlers[static_cast<std::size_t>(i)];
        // Destroys the previous handler before its successor is built; assignment alone would keep
        // both alive for a moment, with the same data kind served twice.
        slot.reset();
        slot = std::make_unique<data_handler>(
            ip, m_config->getPort(kind), m_config->getTag(kind), m_config->getMaxPacketSize(kind),
            m_config->getBufferCapacity(kind), m_config->getChunkCapacity(kind),
            m_files->getDataSubdirectory(kind), m_config->getFilePrefix(kind));
        slot->set_connect_timeout(m_dataConnectTimeout);
    }
    LogHeader(serial, ip, port);
    // Set last, so data calls are refused until each slot has its handler; if a step above throws,
    // the flag is not set.
    m_connected.store(true);
}

// Writes version, device and data ports as one log entry of several lines. The port parameter is
// the one given to connect, while the listed ports come from the configurator.
void arlink_interface::LogHeader(const std::string& serial, const std::string& ip, std::uint16_t port) {
    const auto [versionText, built] = version();
    std::string text = "ARLINK VERSION: " + versionText + "\tBUILD TIME: " + built + "\n";
    text += "Connected to " + serial + " at " + ip + ":" + std::to_string(port) + "\n";
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        const auto kind = static_cast<kelda_data_t>(i);
        text += "\t" + m_config->getDataName(kind) + ": " + std::to_string(m_config->getPort(kind)) + "\n";
    }
    getLogger()->arlink(text);
}

void arlink_interface::disconnect() {
    if (!m_connected.load()) {
        return;
    }
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        // Collection ends before the command connection is closed. The handlers are not destroyed,
        // so references from getDataHandler stay valid until the next connectionHelper.
        handler(static_cast<kelda_data_t>(i)).set_collect(false);
    }
    m_command->Disconnect();
    getLogger()->arlink("Disconnected");
    m_connected.store(false);
}

void arlink_interface::reconnect() {
    // Read before disconnect(), which closes the command connection and would make the answer
    // false.
    const bool commandWasConnected = m_command->isConnected();
    disconnect();
    if (commandWasConnected) {
        m_command->Reconnect();
        // A connect that failed before its data side was built leaves nothing to mark connected.
        const bool built = std::all_of(m_handlers.begin(), m_handlers.end(),
                                       [](const auto& slot) { return slot != nullptr; });
        m_connected.store(built);
    }
    getLogger()->arlink("Reconnected");
}

std::pair<kelda_command_status_t, std::string> arlink_interface::send_command(const std::string& command) {
    checkConnection(std::string("send_command") + noConnection);
    if (!check_command_line(command)) {
        throw std::runtime_error(multiLineCommand);
    }
    // One logger is kept for both entries, so a command and its reply land in the same log even if
    // a connect swaps m_log in between. If sending throws, the command stays logged without a
    // reply.
    const std::shared_ptr<command_logger> log = getLogger();
    log->user(command);
    auto result = m_command->Send_Command(command);
    log->kelda(result.second);
    return result;
}

// Needs no connection and does not throw on a refusal, so callers can test a command before
// queueing it; send_command turns false into an exception. The refused text is logged with its
// line breaks escaped.
bool arlink_interface::check_command_line(const std::string& command) {
    if (command.find_first_of("\r\n") == std::string::npos) {
        return true;
    }
    getLogger()->arlink(std::string(multiLineCommand) + " Refused: " + escapeControls(command));
    return false;
}

// Only the connection is checked here; the data and length are handed on as given, and nothing is
// logged.
void arlink_interface::send_blob(const char* data, std::int64_t length) {
    checkConnection(std::string("send_blob") + noConnection);
    m_command->Send_Blob(data, length);
}

std::string arlink_interface::receive_async() {
    checkConnection(std::string("receive_async") + noConnection);
    return m_command->Receive_Async();
}

KELDAK_Data arlink_interface::get_data(kelda_data_t kind) {
    checkDataConnection(std::string("get_data") + noConnection);
    return handler(kind).get_data();
}

KELDAK_Status arlink_interface::get_status() {
    return KELDAK_Status(get_data(KELDA_STATUS));
}
KELDAK_Rvmap arlink_interface::get_rvmap() {
    return KELDAK_Rvmap(get_data(KELDA_RVMAP));
}
KELDAK_Detection arlink_interface::get_detection() {
    return KELDAK_Detection(get_data(KELDA_DETECTION));
}
// The packet moves straight into the decoder, whose constructor cuts the track count down to what
// the packet holds, so the result can list fewer tracks than the radar announced.
KELDAK_Track arlink_interface::get_track() {
    return KELDAK_Track(get_data(KELDA_TRACK));
}
KELDAK_Measurement arlink_interface::get_meas() {
    return KELDAK_Measurement(get_data(KELDA_MEAS));
}

std::uint64_t arlink_interface::get_buffer_length(kelda_data_t kind) {
    checkDataConnection(std::string("get_buffer_length") + noConnection);
    return handler(kind).get_buffer_capacity();
}

void arlink_interface::set_buffer_length(kelda_data_t kind, std::uint64_t n) {
    checkDataConnection(std::string("set_buffer_length") + noConnection);
    handler(kind).set_buffer_capacity(n);
    // Logs the requested length, not one read back from the handler.
    getLogger()->arlink(m_config->getDataName(kind) + " buffer length set to " + std::to_string(n) + ".");
}

std::uint64_t arlink_interface::get_n_buffered(kelda_data_t kind) {
    checkDataConnection(std::string("get_n_buffered") + noConnection);
    return handler(kind).get_n_buffered();
}

std::uint64_t arlink_interface::get_failed_writes(kelda_data_t kind) {
    checkDataConnection(std::string("get_failed_writes") + noConnection);
    return handler(kind).get_failed_writes();
}

void arlink_interface::flush_buffer(kelda_data_t kind) {
    checkDataConnection(std::string("flush_buffer") + noConnection);
    handler(kind).flush_buffer();
}

bool arlink_interface::get_collect(kelda_data_t kind) {
    checkDataConnection(std::string("get_collect") + noConnection);
    return handler(kind).get_collect();
}

void arlink_interface::set_collect(kelda_data_t kind, bool on) {
    checkDataConnection(std::string("set_collect") + noConnection);
    handler(kind).set_collect(on);
    getLogger()->arlink(m_config->getDataName(kind) + " collect set to " + flag(on) + ".");
}

bool arlink_interface::get_save(kelda_data_t kind) {
    checkDataConnection(std::string("get_save") + noConnection);
    return handler(kind).get_save();
}

void arlink_interface::set_save(kelda_data_t kind, bool on) {
    checkDataConnection(std::string("set_save") + noConnection);
    // Looked up before any folder is made, so an invalid kind throws without leaving a new
    // directory behind. The reference survives new_folder, which redirects handlers but does not
    // replace them.
    data_handler& target = handler(kind);
    // Folders are made on demand, when saving is first switched on, and before set_save so that
    // the handler already has its directory when it starts.
    if (on && !m_files->isDirectoryStructureReady()) {
        new_folder();
    }
    target.set_save(on);
    getLogger()->arlink(m_config->getDataName(kind) + " save set to " + flag(on) + ".");
}

bool arlink_interface::get_chunk() {
    checkDataConnection(std::string("get_chunk") + noConnection);
    // set_chunk gives the same setting to each kind, so the status handler can answer for them
    // all.
    return handler(KELDA_STATUS).get_chunk();
}

void arlink_interface::set_chunk(bool on) {
    checkDataConnection(std::string("set_chunk") + noConnection);
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        handler(static_cast<kelda_data_t>(i)).set_chunk(on);
    }
    getLogger()->arlink("Chunking set to " + flag(on) + ".");
}

// Makes a directory named by the time for an empty name, or by the caller otherwise, then points
// each handler at its subdirectory there. Without that loop the handlers would go on using their
// previous directories.
void arlink_interface::new_folder(const std::string& name) {
    checkDataConnection(std::string("new_folder") + noConnection);
    if (name.empty()) {
        m_files->newTimestampDirectory();
    } else {
        m_files->newUserDataDirectory(name);
    }
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        const auto kind = static_cast<kelda_data_t>(i);
        handler(kind).update_output_directory(m_files->getDataSubdirectory(kind));
    }
    getLogger()->arlink("New save folder created: " + m_files->getDataDirectory().string());
}

void arlink_interface::new_folder() {
    new_folder(std::string());
}

void arlink_interface::save_folder() {
    checkDataConnection(std::string("save_folder") + noConnection);
    // Logged before the work, so the request is on record even if a handler throws; the kinds
    // after that one are then not saved.
    getLogger()->arlink("Save to folder requested");
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        handler(static_cast<kelda_data_t>(i)).force_save();
    }
}

std::string arlink_interface::get_folder() {
    checkDataConnection(std::string("get_folder") + noConnection);
    return m_files->getDataDirectory().string();
}

void arlink_interface::set_logging(bool on) {
    getLogger()->set_enabled(on);
}

void arlink_interface::set_passwords(std::vector<std::string> passwords) {
    // Uses m_log directly, because getLogger() would lock this same non-recursive mutex again. The
    // list is also kept in m_passwords for the log that the next connect creates.
    std::lock_guard<std::mutex> lock(m_logLock);
    m_passwords = std::move(passwords);
    m_log->set_passwords(m_passwords);
}

void arlink_interface::log_action(const std::string& text) {
    getLogger()->arlink(text);
}

} // namespace arlink
