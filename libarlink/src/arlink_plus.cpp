/*
 * Puts a C-style face on the asynchronous client and the folder reader: arguments are checked, the
 * call is passed on, and results come back as status codes, clamped ints and caller-owned buffers.
 * Blocking calls on the command channel are refused while the client owns that channel, whereas
 * the asynchronous ones return an identifier, 0 meaning not started, and report through a
 * callback. Calls into the client run inside an action whose exceptions become the failure value,
 * TCP_FAILURE for the command channel and 3 for data calls. Text is copied through one helper that
 * may cut it and reports the full size needed.
 */
#include "arlink/arlink_plus.h"

#include "arlink/arlink_async.h"
#include "arlink/arlink_reader.h"
#include "arlink/record_copy.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace arlink {

namespace {

constexpr int dataFailure = 3;
// Lies outside the 0 to INT_MAX range that clampToInt yields, so a failed getter cannot be read as
// a real count.
constexpr int countFailure = -1;

// Compares in 64 bits before narrowing, so 3000000000 becomes 2147483647 instead of a negative
// number.
int clampToInt(std::uint64_t value) {
    return value > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// Cuts the text to the buffer and reports what the whole of it needs.
void copyText(const std::string& text, char* buffer, int length, int* required) {
    // Set before the buffer is looked at, so a caller can pass a null buffer just to learn the
    // size: "abc" reports 4, terminator included.
    if (required != nullptr) {
        *required = clampToInt(static_cast<std::uint64_t>(text.size()) + 1);
    }
    if (buffer == nullptr || length < 1) {
        return;
    }
    // The length is at least 1 here, so the subtraction cannot wrap. With "radar" and a length of
    // 4, three characters are copied and the terminator goes to index 3.
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(length) - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

// Takes the port as an int so that the range is checked before the cast: 65537 is refused here,
// where the cast alone would turn it into 1. Zero passes.
bool isPort(int port) {
    return port >= 0 && port <= std::numeric_limits<std::uint16_t>::max();
}

// A negative timeout becomes 0, and where long has 64 bits a value beyond the 32-bit range becomes
// 2147483647 instead of wrapping.
std::int32_t toTimeout(long timeout) {
    return static_cast<std::int32_t>(std::clamp<long>(timeout, 0, std::numeric_limits<std::int32_t>::max()));
}

// Nothing thrown inside may cross the facade: a call that throws reports its failure value instead.
template <typename Result, typename Action> Result valueOr(Result failure, Action action) {
    try {
        return action();
    } catch (...) {
        return failure;
    }
}

// For actions run only for their effect: success is returned when the action ends without
// throwing, whatever it did on the way.
template <typename Action> int statusOf(int success, int failure, Action action) {
    static_assert(std::is_void_v<decltype(action())>, "a result of the action would be lost");
    return valueOr(failure, [&] {
        action();
        return success;
    });
}

template <typename Action> int tcpStatus(Action action) {
    return statusOf(TCP_SUCCESS, TCP_FAILURE, action);
}

template <typename Action> int dataStatus(Action action) {
    return statusOf(0, dataFailure, action);
}

} // namespace

arlink_plus::arlink_plus()
    : m_client(std::make_unique<arlink_async>()), m_reader(std::make_unique<arlink_reader>()) {}

arlink_plus::~arlink_plus() {
    m_reader.reset();
    m_client.reset();
}

// Asked by connect, reconnect, send_command, send_blob and receive_async before they touch the
// interface. disconnect does not ask, and the asynchronous calls leave the decision to the client.
bool arlink_plus::commandChannelBusy() const {
    return m_client->owns_command_channel();
}

void arlink_plus::version(char* version, int versionLength, char* buildTime, int buildTimeLength,
                          int* versionRequired, int* buildTimeRequired) {
    try {
        // Both strings are fetched before either buffer is written, so an exception leaves the
        // required sizes untouched as well.
        const auto [text, built] = m_client->getInterface().version();
        copyText(text, version, versionLength, versionRequired);
        copyText(built, buildTime, buildTimeLength, buildTimeRequired);
    } catch (...) {
        // Nothing to report beyond the untouched buffers.
    }
}

int arlink_plus::connect(const char* ip, int port, const char* folder, long timeout) {
    if (ip == nullptr || folder == nullptr || !isPort(port) || commandChannelBusy()) {
        return TCP_FAILURE;
    }
    return tcpStatus([&] {
        m_client->getInterface().connect(ip, static_cast<std::uint16_t>(port), folder, toTimeout(timeout));
        // Reached only when the connect did not throw, so after a failure get_IP still gives the
        // earlier address.
        m_ip = ip;
    });
}

std::uint64_t arlink_plus::connect_async(const char* ip, int port, const char* folder,
                                         connect_callback callback, const std::string& serial, long timeout) {
    if (ip == nullptr || folder == nullptr || !callback) {
        return 0;
    }
    try {
        // Unlike in connect, the address is recorded before the attempt, so get_IP returns it
        // whatever the outcome.
        m_ip = ip;
        if (!isPort(port)) {
            return 0;
        }
        return m_client->connect_async(
            ip, static_cast<std::uint16_t>(port), folder,
            [callback](bool success, std::uint64_t generation) {
                callback(success ? TCP_SUCCESS : TCP_FAILURE, generation);
            },
            serial, toTimeout(timeout));
    } catch (...) {
        return 0;
    }
}

int arlink_plus::disconnect() {
    return tcpStatus([&] { m_client->disconnect(); });
}

int arlink_plus::reconnect() {
    if (commandChannelBusy()) {
        return TCP_FAILURE;
    }
    return tcpStatus([&] { m_client->getInterface().reconnect(); });
}

// Returns 0 even when the text was cut; the caller compares required with length to find out.
int arlink_plus::get_IP(char* buffer, int length, int* required) {
    copyText(m_ip, buffer, length, required);
    return 0;
}

int arlink_plus::send_command(const char* command, char* reply, int length, kelda_command_status_t* status,
                              int* required) {
    if (command == nullptr || commandChannelBusy()) {
        return TCP_FAILURE;
    }
    return tcpStatus([&] {
        const auto [code, text] = m_client->getInterface().send_command(command);
        // A cut reply still counts as TCP_SUCCESS, and only required shows that text is lacking.
        // If the command throws, reply, required and status keep their former contents.
        copyText(text, reply, length, required);
        if (status != nullptr) {
            *status = code;
        }
    });
}

// The reply buffer is captured as a bare pointer and written just before the callback runs, so the
// caller must keep it alive until then. A return of 0 means that the arguments were refused or the
// start threw.
std::uint64_t arlink_plus::send_command_async(const char* command, char* reply, int length,
                                              command_callback callback) {
    if (command == nullptr || !callback) {
        return 0;
    }
    try {
        return m_client->send_command_async(
            command, [reply, length, callback](bool success, const std::string& text,
                                               kelda_command_status_t code, std::uint64_t generation) {
                if (!success) {
                    // The reply buffer is passed back unwritten and the required size is 0; a
                    // successful reply needs at least 1, even when its text is empty.
                    callback(TCP_FAILURE, reply, code, generation, 0);
                    return;
                }
                int required = 0;
                copyText(text, reply, length, &required);
                callback(TCP_SUCCESS, reply, code, generation, required);
            });
    } catch (...) {
        return 0;
    }
}

int arlink_plus::send_blob(const char* data, int n) {
    // Null data is accepted only together with a count of 0.
    if (n < 0 || (data == nullptr && n > 0) || commandChannelBusy()) {
        return TCP_FAILURE;
    }
    return tcpStatus([&] { m_client->getInterface().send_blob(data, n); });
}

int arlink_plus::receive_async(char* buffer, int length, int* received) {
    if (commandChannelBusy()) {
        return TCP_FAILURE;
    }
    return tcpStatus([&] {
        const std::string bytes = m_client->getInterface().receive_async();
        // Holds the full number of bytes received, which may exceed what the buffer takes: 10
        // bytes into a buffer of 4 report 10.
        if (received != nullptr) {
            *received = clampToInt(bytes.size());
        }
        if (buffer != nullptr && length > 0) {
            // Raw bytes, so no terminator is added. Those beyond length are lost when the local
            // string goes out of scope.
            std::memcpy(buffer, bytes.data(), std::min(bytes.size(), static_cast<std::size_t>(length)));
        }
    });
}

int arlink_plus::new_folder() {
    return dataStatus([&] { m_client->getInterface().new_folder(); });
}

int arlink_plus::save_folder() {
    return dataStatus([&] { m_client->getInterface().save_folder(); });
}

// All or nothing, unlike copyText: a folder of 4 characters needs 5 bytes, so a length of 4 sets
// required to 5, leaves the buffer alone and returns 3.
int arlink_plus::get_folder(char* buffer, int length, int* required) {
    return valueOr(dataFailure, [&] {
        const std::string folder = m_client->getInterface().get_folder();
        const std::uint64_t needed = static_cast<std::uint64_t>(folder.size()) + 1;
        if (required != nullptr) {
            *required = clampToInt(needed);
        }
        // A cut path would name another folder.
        if (buffer == nullptr || length < 0 || static_cast<std::uint64_t>(length) < needed) {
            return dataFailure;
        }
        // The count includes the terminator that c_str supplies.
        std::memcpy(buffer, folder.c_str(), static_cast<std::size_t>(needed));
        return 0;
    });
}

int arlink_plus::set_chunk(bool chunking) {
    return dataStatus([&] { m_client->getInterface().set_chunk(chunking); });
}

int arlink_plus::set_save(kelda_data_t kind, bool save) {
    return dataStatus([&] { m_client->getInterface().set_save(kind, save); });
}

// False means either that saving is off or that the query threw; the two cannot be told apart
// here. get_collect behaves alike.
bool arlink_plus::get_save(kelda_data_t kind) {
    return valueOr(false, [&] { return m_client->getInterface().get_save(kind); });
}

int arlink_plus::set_collect(kelda_data_t kind, bool collect) {
    return dataStatus([&] { m_client->getInterface().set_collect(kind, collect); });
}

bool arlink_plus::get_collect(kelda_data_t kind) {
    return valueOr(false, [&] { return m_client->getInterface().get_collect(kind); });
}

int arlink_plus::set_buffer_length(kelda_data_t kind, int n) {
    // Refused before the cast, which would turn -1 into the largest 64-bit capacity.
    if (n < 0) {
        return dataFailure;
    }
    return dataStatus(
        [&] { m_client->getInterface().set_buffer_length(kind, static_cast<std::uint64_t>(n)); });
}

int arlink_plus::get_buffer_length(kelda_data_t kind) {
    return valueOr(countFailure,
                   [&] { return clampToInt(m_client->getInterface().get_buffer_length(kind)); });
}

int arlink_plus::get_n_buffered(kelda_data_t kind) {
    return valueOr(countFailure, [&] { return clampToInt(m_client->getInterface().get_n_buffered(kind)); });
}

int arlink_plus::get_failed_writes(kelda_data_t kind) {
    return valueOr(countFailure,
                   [&] { return clampToInt(m_client->getInterface().get_failed_writes(kind)); });
}

int arlink_plus::flush_buffer(kelda_data_t kind) {
    return dataStatus([&] { m_client->getInterface().flush_buffer(kind); });
}

namespace {

// Pops one packet of the kind into the record; the record is checked first so that a packet is
// never taken for nothing.
template <typename Record>
int popRecord(arlink_interface& radar, kelda_data_t kind, std::size_t lengthOffset, Record* record) {
    if (record == nullptr) {
        return dataFailure;
    }
    return dataStatus([&] {
        const KELDAK_Data packet = radar.get_data(kind);
        // The offset tells the copy where this record type keeps its length field, so one template
        // serves records with different layouts.
        copy_packet_record(packet, lengthOffset, record, sizeof *record);
    });
}

// Both track getters start from the same get_track call; the type of the record picks the
// copy_track_record overload.
template <typename Record> int popTrack(arlink_interface& radar, Record* record) {
    if (record == nullptr) {
        return dataFailure;
    }
    return dataStatus([&] {
        const KELDAK_Track track = radar.get_track();
        copy_track_record(track, *record);
    });
}

} // namespace

int arlink_plus::get_status(status_packet* record) {
    return popRecord(m_client->getInterface(), KELDA_STATUS, offsetof(status_packet, length), record);
}

int arlink_plus::get_rvmap(rvmap_packet* record) {
    return popRecord(m_client->getInterface(), KELDA_RVMAP, offsetof(rvmap_packet, length), record);
}

int arlink_plus::get_detection(detection_packet* record) {
    return popRecord(m_client->getInterface(), KELDA_DETECTION, offsetof(detection_packet, length), record);
}

int arlink_plus::get_meas(meas_packet* record) {
    return popRecord(m_client->getInterface(), KELDA_MEAS, offsetof(meas_packet, length), record);
}

int arlink_plus::get_track(track_packet* record) {
    return popTrack(m_client->getInterface(), record);
}

int arlink_plus::get_track_extended(track_packet_extended* record) {
    return popTrack(m_client->getInterface(), record);
}

void arlink_plus::enable_cmd_log(bool enable) {
    try {
        m_client->getInterface().set_logging(enable);
    } catch (...) {
        // Switching a flag cannot fail in a way the caller could act on.
    }
}

void arlink_plus::disable_logging() {
    enable_cmd_log(false);
}

void arlink_plus::enable_api_log(bool /*enable*/) {}

void arlink_plus::set_log_passwords(const char* const* passwords, int count) {
    try {
        std::vector<std::string> list;
        // Null entries are skipped. A null array or a count of 0 or less still passes on an empty
        // list.
        for (int i = 0; passwords != nullptr && i < count; ++i) {
            if (passwords[i] != nullptr) {
                list.emplace_back(passwords[i]);
            }
        }
        m_client->getInterface().set_passwords(std::move(list));
    } catch (...) {
        // Only an allocation can fail here; the previous passwords stay.
    }
}

void arlink_plus::log_action(const char* text) {
    if (text == nullptr) {
        return;
    }
    try {
        m_client->getInterface().log_action(text);
    } catch (...) {
        // The command log is the only place this text could go.
    }
}

int arlink_plus::set_dataSource(const char* folder) {
    if (folder == nullptr) {
        // With a null folder the reader is not touched: only the log line is written.
        log_action("Data soruce set to KELDA Radar.");
        return 0;
    }
    // Logged before the folder is opened, so the line appears even when source then throws and the
    // call returns -1.
    log_action((std::string("Data source set to ") + folder).c_str());
    try {
        m_reader->source(folder);
        return 0;
    } catch (...) {
        return countFailure;
    }
}

} // namespace arlink
