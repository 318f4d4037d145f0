#pragma once

#include "arlink/arlink_export.h"
#include "arlink/detection_packet.h"
#include "arlink/kelda_command_status.h"
#include "arlink/kelda_data.h"
#include "arlink/meas_packet.h"
#include "arlink/rvmap_packet.h"
#include "arlink/status_packet.h"
#include "arlink/track_packet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace arlink {

class arlink_async;
class arlink_reader;

// Result of a connection or command as the facade's callbacks see it.
enum tcp_status_t : std::int32_t { TCP_SUCCESS = 0, TCP_FAILURE = 21 };

// The plain-data face of the library for one radar: C strings, caller buffers and packet records
// in, integer results out, and no exception ever leaves it.
//
// Results: 0 success; 21 a connection or command failure; 3 a data-side failure (not connected,
// no packet waiting, a kind outside the five, a buffer too small); -1 a failed count query or
// source selection; for the asynchronous requests the request's generation number (never 0) when
// accepted and 0 when refused.
//
// Every caller buffer comes with its length and nothing is written past it. Texts are cut to fit
// (length - 1 characters and a terminator); where a required length can be asked for, it receives
// the length the whole text needs, terminator included. A folder path is never cut: a buffer too
// small for it is left untouched.
//
// While the asynchronous command thread is running (from an accepted connect_async until
// disconnect or a failure), the command channel is its own: the synchronous connect, reconnect,
// send_command, send_blob and receive_async answer 21. So does disconnect when called from a
// callback, which runs on that thread; a callback may destroy the facade.
class ARLINK_API arlink_plus {
public:
    using connect_callback = std::function<void(tcp_status_t status, std::uint64_t generation)>;
    // The reply buffer is the one handed to send_command_async; required is the length the whole
    // reply needs with its terminator (0 when the command failed).
    using command_callback =
        std::function<void(tcp_status_t status, char* reply, kelda_command_status_t cmdStatus,
                           std::uint64_t generation, int required)>;

    arlink_plus();
    ~arlink_plus();
    arlink_plus(const arlink_plus&) = delete;
    arlink_plus& operator=(const arlink_plus&) = delete;

    void version(char* version, int versionLength, char* buildTime, int buildTimeLength,
                 int* versionRequired = nullptr, int* buildTimeRequired = nullptr);
    int connect(const char* ip, int port, const char* folder, long timeout);
    std::uint64_t connect_async(const char* ip, int port, const char* folder, connect_callback callback,
                                const std::string& serial, long timeout);
    int disconnect();
    int reconnect();
    int get_IP(char* buffer, int length, int* required = nullptr);

    int send_command(const char* command, char* reply, int length, kelda_command_status_t* status,
                     int* required = nullptr);
    // The reply buffer must stay valid until the callback has run; the callback runs on the
    // command thread and must only hand the result over to the caller's thread.
    std::uint64_t send_command_async(const char* command, char* reply, int length, command_callback callback);
    int send_blob(const char* data, int n);
    // received gets the number of bytes that were waiting; the first min(received, length) of
    // them are copied, without terminator, and the rest is lost.
    int receive_async(char* buffer, int length, int* received);

    int new_folder();
    int save_folder();
    int get_folder(char* buffer, int length, int* required = nullptr);
    int set_chunk(bool chunking);
    int set_save(kelda_data_t kind, bool save);
    bool get_save(kelda_data_t kind);
    int set_collect(kelda_data_t kind, bool collect);
    bool get_collect(kelda_data_t kind);
    int set_buffer_length(kelda_data_t kind, int n);
    int get_buffer_length(kelda_data_t kind);
    int get_n_buffered(kelda_data_t kind);
    // Chunk files of the kind that could not be written (their packets are lost) since the
    // connection was made; -1 when not connected.
    int get_failed_writes(kelda_data_t kind);
    int flush_buffer(kelda_data_t kind);

    // Each pops the oldest packet of its kind. The record receives the packet's bytes (no more than
    // its length field, the packet and the record hold) and zeros after them; with no packet
    // waiting the record is left untouched and the result is 3.
    int get_status(status_packet* record);
    int get_rvmap(rvmap_packet* record);
    int get_detection(detection_packet* record);
    int get_meas(meas_packet* record);
    // The header with its track count set to the records copied (at most 128), then the records.
    int get_track(track_packet* record);
    int get_track_extended(track_packet_extended* record);

    void enable_cmd_log(bool enable);
    void disable_logging();
    void enable_api_log(bool enable);
    // The command passwords that the command log shows as "****"; null entries are skipped.
    void set_log_passwords(const char* const* passwords, int count);
    void log_action(const char* text);
    // null: the live radar; a folder: also opens it for reading back (-1 when it cannot be opened).
    int set_dataSource(const char* folder);

private:
    bool commandChannelBusy() const;

    std::unique_ptr<arlink_async> m_client;
    std::unique_ptr<arlink_reader> m_reader;
    std::string m_ip;
};

} // namespace arlink
