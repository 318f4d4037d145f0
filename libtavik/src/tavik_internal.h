#pragma once
// The context record and the internal functions shared by the library's sources (C++ only).

#include <atomic>
#include <uv.h>

#include "helpers.h"
#include "tavik.h"
#include "tavik_user_cmds.h"

// Port state word bits.
enum : uint32_t {
    PORT_CONNECT_REQUESTED = 0x01,
    PORT_DISCONNECT_REQUESTED = 0x02,
    PORT_CLOSE_FILE_REQUESTED = 0x04,
    LOOP_STOP_REQUESTED = 0x08,
    PORT_COMMAND_IN_FLIGHT = 0x10,
    PORT_BUSY = 0x20,
    PORT_EVENT_TIMED_OUT = 0x40,
    // Loop state word only: a caller started recording and the rotation timer must be (re)armed.
    LOOP_ROTATION_ARM_REQUESTED = 0x100,
};

// Bits the close callback clears.
constexpr uint32_t PORT_CLOSED_CLEARS =
    PORT_DISCONNECT_REQUESTED | PORT_COMMAND_IN_FLIGHT | PORT_BUSY | PORT_EVENT_TIMED_OUT;

constexpr uint64_t TAVIK_EVENT_TIMEOUT_MS = 2000;
constexpr uint64_t TAVIK_TICK_MS = 50;
constexpr int TAVIK_POLL_ROUNDS = 40;
constexpr int TAVIK_DATA_PORTS = 7;

struct tavik_packet_queue {
    uint8_t** slots;
    uint64_t stored;
    uint64_t head;
    uint32_t packet_size;
    uint32_t split_bytes;
    uint32_t header_progress;
    uint64_t* len;
    uint64_t max_size;
    uint64_t queue_size;
    // Data ports only. The ring has one slot more than queue_size: a packet still arriving has a
    // slot of its own, so a full queue gives up its oldest packet only when a newer one is whole.
    uint64_t slot_count;
    // Header bytes of the next packet are gathered here, so a slot is taken only for a packet
    // whose length has been checked.
    uint8_t header[TAVIK_PACKET_HEADER_SIZE];
    // Per slot, how many leading bytes may be non-zero: everything beyond is zero, so completing a
    // packet zeroes only what an earlier, longer packet left and never touches untouched pages.
    uint64_t* extent;
    // One reservation holds every slot; pages are committed only once a packet is written to them.
    uint8_t* region;
    size_t region_size;
    // Bytes skipped while looking for a tag since the last packet, reported when a tag is found.
    uint64_t skipped;
};

struct tavik_port {
    int32_t port;
    int32_t user_id;
    bool recording;
    // Written on the loop thread, read by callers deciding whether a request makes sense.
    std::atomic<bool> connected;
    // Data ports: one entry per slot, so the stored packets reach the recording file in one
    // gathered write straight from their slots.
    uv_buf_t* flush_buffer;
    // Data ports: the packet pointers handed to the batch callback.
    const uint8_t** batch;
    char tag[9];
    int32_t kind;
    tavik_packet_queue queue;
    tavik_context* context;
    uint32_t flags;
    uint32_t batch_status;
    tavik_connect_callback on_connect;
    uv_connect_t connect_req;
    tavik_rwlock flags_lock;
    tavik_rwlock recording_lock;
    uv_tcp_t tcp;
    int32_t file;
    // Size of the recording file as of the last whole packet; a failed write is cut back to it.
    int64_t file_size;
    uv_check_t check;
    uv_timer_t event_timer;
    // Loop thread only: which handler completes a TCP connect, and whether the TCP handle exists.
    uv_connect_cb connect_handler;
    bool tcp_open;
};

struct tavik_control_port {
    tavik_port port;
    uv_write_t write_req;
    tavik_response_callback handlers[TAVIK_COMMAND_SLOTS];
    void* user_data[TAVIK_COMMAND_SLOTS];
    // Request id of each slot: a reply is handed to its command only when its "id" matches.
    int32_t request_ids[TAVIK_COMMAND_SLOTS];
    // The ring (port.queue, handlers, user_data, request_ids, ring_active) is shared between the
    // callers that queue and the loop thread that sends and retires.
    uv_mutex_t ring_lock;
    bool ring_active;
    // Loop thread only.
    int32_t in_flight_id;
    tavik_reply_assembler assembler;
};

struct tavik_data_port {
    tavik_port port;
    tavik_packet_batch_callback on_packets;
};

struct tavik_context {
    char name[128];
    char host[24];
    // Guarded by session_lock; session_ready says it belongs to the connection now open.
    char session_id[TAVIK_SESSION_ID_SIZE];
    // folder and file_number are guarded by record_lock: callers set them, the loop thread copies
    // them when it opens recording or dump files.
    char folder[1024];
    std::atomic<int32_t> rotation_period_s;
    uint32_t file_number;
    std::atomic<uint8_t> authorized_roles;
    tavik_control_port control;
    tavik_data_port tracks;
    tavik_data_port detections;
    tavik_data_port beams;
    tavik_data_port measurements;
    tavik_data_port cookies;
    tavik_data_port status;
    tavik_data_port kinematics;
    uv_timer_t service_timer;
    uv_thread_t thread;
    uv_loop_t loop;
    uint32_t loop_flags;
    tavik_rwlock loop_lock;
    uv_timer_t rotation_timer;

    // Taken before any port's recording lock, never the other way round.
    uv_mutex_t record_lock;
    uv_mutex_t session_lock;
    bool session_ready;
    uint64_t session_generation;
    // Roles asked for by authorize_role commands whose reply has not arrived on this connection.
    std::atomic<uint8_t> pending_roles;
    // Command text being built; builders may run on a caller thread and on the loop thread.
    uv_mutex_t command_lock;
    char* command_buffer;
    char* response_buffer;
};

// The seven data ports in the order the service tick serves them.
tavik_port* tavik_data_port_at(tavik_context* ctx, int index);
// The data port of one kind bit, null for any other value.
tavik_port* tavik_data_port_of(tavik_context* ctx, int kind);

// ---- Port state words --------------------------------------------------------------------------
uint32_t tavik_port_flags(tavik_port* port);
uint32_t tavik_set_flags(tavik_rwlock* lock, uint32_t* word, uint32_t bits, uv_timer_t* timer,
                         uv_timer_cb on_timeout);
uint32_t tavik_clear_flags(tavik_rwlock* lock, uint32_t* word, uint32_t bits, uv_timer_t* timer);
uint32_t tavik_port_set_flags(tavik_port* port, uint32_t bits);
uint32_t tavik_port_clear_flags(tavik_port* port, uint32_t bits);
// From a caller thread: no timer is touched.
uint32_t tavik_port_request(tavik_port* port, uint32_t bits);

void tavik_port_init(tavik_context* ctx, tavik_port* port, int32_t kind);
int tavik_port_disconnect(tavik_port* port);

// ---- Loop thread (event_loop) ------------------------------------------------------------------
void tavik_loop_thread(void* arg);
void tavik_on_service_timer(uv_timer_t* timer);
void tavik_service_port(tavik_port* port);
void tavik_on_event_timeout(uv_timer_t* timer);
void tavik_port_close(tavik_port* port, bool notify, int status);
void tavik_on_port_closed(uv_handle_t* handle);
void tavik_on_control_connected(uv_connect_t* req, int status);
void tavik_on_control_written(uv_write_t* req, int status);
void tavik_on_control_read(uv_stream_t* stream, ssize_t nread, const uv_buf_t* buf);
void tavik_alloc_read_buffer(uv_handle_t* handle, size_t suggested, uv_buf_t* buf);
void tavik_send_next_command(tavik_context* ctx);

// Session set-up handlers of the two start-up commands.
void tavik_check_api_version(tavik_context* ctx, int status, int32_t id, const radar_idn_t* idn);
void tavik_on_session_id(tavik_context* ctx, int status, int32_t id, const session_id_t* session);

// Forgets the session and every role of the control connection that is ending or starting.
void tavik_forget_session(tavik_context* ctx);
// Empties the command ring and marks it gone; queueing is refused until the next connect call.
void tavik_release_command_ring(tavik_context* ctx);

// Reply handler of the authorize_role command sent by tavik_authorize_role; user data is the role.
void tavik_on_role_authorized(tavik_context* ctx, int status, const char* reply, void* user_data);
// Builds and queues an authorize_role request with the given reply handler.
int tavik_queue_authorize_role(tavik_context* ctx, int32_t id, const authorize_role_params_t* params,
                               tavik_response_callback handler, void* user_data);

// ---- Data ports (data_ports) -------------------------------------------------------------------
void tavik_on_data_connected(uv_connect_t* req, int status);
void tavik_on_data_read(uv_stream_t* stream, ssize_t nread, const uv_buf_t* buf);
void tavik_on_port_check(uv_check_t* check);
// Frees the packet queue and batch arrays of a data port whose connection has ended.
void tavik_release_data_port(tavik_port* port);

// ---- Recording (recording) ---------------------------------------------------------------------
bool tavik_port_recording(tavik_port* port);
// Loop thread: appends the stored packets of a recording port. False when the write failed and the
// kind's recording stopped.
bool tavik_record_stored(tavik_port* port);
// Loop thread: serves a stop request; with force, closes the file of a recording port regardless.
void tavik_serve_close_file(tavik_port* port, bool force);
void tavik_on_rotation_timer(uv_timer_t* timer);
void tavik_arm_rotation_timer(tavik_context* ctx);

// ---- Parameter dumps (param_dump) --------------------------------------------------------------
void tavik_on_dump_reply(tavik_context* ctx, int status, const char* reply, const char* method,
                         const char* file);
// Writes the text whole as "<folder><file>": 0, -1 for a path that does not fit, or the error.
int tavik_write_dump_file(tavik_context* ctx, const char* file, const char* text);
