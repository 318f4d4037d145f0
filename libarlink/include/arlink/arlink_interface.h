#pragma once

#include "arlink/KELDAK_Data.h"
#include "arlink/KELDAK_Detection.h"
#include "arlink/KELDAK_Measurement.h"
#include "arlink/KELDAK_Rvmap.h"
#include "arlink/KELDAK_Status.h"
#include "arlink/KELDAK_Track.h"
#include "arlink/arlink_export.h"
#include "arlink/command_logger.h"
#include "arlink/data_handler.h"
#include "arlink/file_handler.h"
#include "arlink/kelda_command_status.h"
#include "arlink/kelda_data.h"
#include "arlink/kelda_interface.h"
#include "arlink/keldak_data_configurator.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace arlink {

// One radar: its command channel, its five data channels, its recording tree and its command log.
// Every operation checks the connection first; a failed check is logged and thrown.
//
// A connect replaces the log, the tree and the handlers and must not overlap any other operation;
// while it runs the data side reads as unconnected, so the other operations refuse.
class ARLINK_API arlink_interface {
public:
    arlink_interface();
    // Ports given as 0 take the default of their kind.
    explicit arlink_interface(std::map<kelda_data_t, std::uint16_t> ports);
    ~arlink_interface();
    arlink_interface(const arlink_interface&) = delete;
    arlink_interface& operator=(const arlink_interface&) = delete;

    // Connects the command channel, names the radar by its serial number and builds the data side.
    void connect(const std::string& ip, std::uint16_t port, const std::string& folder, std::int32_t timeout);
    // The data side only, under the given device name; the command channel stays unconnected.
    void connect(const std::string& ip, std::uint16_t port, const std::string& folder,
                 const std::string& serial, std::int32_t timeout);
    void disconnect();
    void reconnect();
    bool is_connected() const { return m_connected.load(); }

    std::pair<std::string, std::string> version() const;
    std::string get_IP() const;

    // A command holding CR or LF is refused (see check_command_line) before it is sent or logged.
    std::pair<kelda_command_status_t, std::string> send_command(const std::string& command);
    // A command line with CR or LF inside would reach the radar as two commands, and the command log
    // as forged entries: such a line is refused, and the log records only the refusal, with the
    // text's control characters escaped. True when the line may be sent.
    bool check_command_line(const std::string& command);
    void send_blob(const char* data, std::int64_t length);
    std::string receive_async();

    KELDAK_Data get_data(kelda_data_t kind);
    KELDAK_Status get_status();
    KELDAK_Rvmap get_rvmap();
    KELDAK_Detection get_detection();
    KELDAK_Track get_track();
    KELDAK_Measurement get_meas();

    std::uint64_t get_buffer_length(kelda_data_t kind);
    void set_buffer_length(kelda_data_t kind, std::uint64_t n);
    std::uint64_t get_n_buffered(kelda_data_t kind);
    // Chunk files of the kind that could not be written since the connection was made.
    std::uint64_t get_failed_writes(kelda_data_t kind);
    void flush_buffer(kelda_data_t kind);
    bool get_collect(kelda_data_t kind);
    void set_collect(kelda_data_t kind, bool on);
    bool get_save(kelda_data_t kind);
    void set_save(kelda_data_t kind, bool on);
    bool get_chunk();
    void set_chunk(bool on);

    void new_folder(const std::string& name);
    void new_folder();
    void save_folder();
    std::string get_folder();

    void set_logging(bool on);
    // Passwords that the command log hides; kept for the logs of later connections too.
    void set_passwords(std::vector<std::string> passwords);
    void log_action(const std::string& text);

    // The handler of a kind; throws for a value outside the five kinds or before the first connect.
    data_handler& getDataHandler(kelda_data_t kind);
    // The command channel itself, for the asynchronous client's time-outs and its stop.
    kelda_interface& getCommandInterface() { return *m_command; }
    // The current command log (replaced at every connect).
    std::shared_ptr<command_logger> getLogger() const;

    bool checkConnection(const std::string& message);
    void checkDataConnection(const std::string& message);
    std::string getDeviceSerial();
    void LogHeader(const std::string& serial, const std::string& ip, std::uint16_t port);
    void connectionHelper(const std::string& ip, std::uint16_t port, const std::string& folder,
                          const std::string& serial);

    // The device name of a serial query's reply: "KELDA-" and the number with at least six digits,
    // or "NO-SERIAL" for any other status or a reply without a number in its place.
    static std::string deviceNameFromReply(kelda_command_status_t status, const std::string& reply);

private:
    data_handler& handler(kelda_data_t kind);
    [[noreturn]] void fail(const std::string& message);

    // Declared in reverse order of release: the data constants go first, the command channel last.
    std::unique_ptr<kelda_interface> m_command;
    std::unique_ptr<file_handler> m_files;
    std::shared_ptr<command_logger> m_log;
    std::array<std::unique_ptr<data_handler>, KELDA_DATA_KINDS> m_handlers;
    std::unique_ptr<keldak_data_configurator> m_config;

    // The log is replaced by a connect on the command thread while the caller's thread may log a
    // refused operation; each entry works on its own reference.
    mutable std::mutex m_logLock;
    std::vector<std::string> m_passwords; // under m_logLock
    std::atomic<bool> m_connected{false};
    // The data channels may wait for their connections as long as the command channel's connect.
    std::int32_t m_dataConnectTimeout = 0;
};

} // namespace arlink
