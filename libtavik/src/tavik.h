#pragma once
// Client library of the Orvel-platform radars: one context per radar, one event-loop thread per
// context. Public calls never touch a socket; they leave requests in per-port state words that the
// loop thread serves on its 50 ms tick. Callbacks run on the loop thread and must not block.

#include <stdbool.h>
#include <stdint.h>

#include "tavik_log.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TAVIK_LIBRARY_VERSION "7.8.0"
#define TAVIK_RADAR_API_VERSION "7.9.0"

// Size of a command or reply text, terminator included.
#define TAVIK_MESSAGE_SIZE 524288
#define TAVIK_COMMAND_SLOTS 20
#define TAVIK_SESSION_ID_SIZE 65
#define TAVIK_ROLE_NAME_SIZE 21
#define TAVIK_AUTH_KEY_SIZE 1025

typedef struct tavik_context tavik_context;

typedef enum tavik_data_kind {
    TAVIK_BEAMS = 1,
    TAVIK_DETECTIONS = 2,
    TAVIK_MEASUREMENTS = 4,
    TAVIK_COOKIES = 8,
    TAVIK_TRACKS = 16,
    TAVIK_STATUS = 32,
    TAVIK_KINEMATICS = 64,
    TAVIK_CONTROL = 128,
} tavik_data_kind;

// Status handed to callbacks. 2 and 3 mean one thing to a connect callback and another to a
// command's reply callback.
typedef enum tavik_status {
    TAVIK_STATUS_OK = 0,
    TAVIK_STATUS_INCOMPATIBLE_API = 1,
    TAVIK_STATUS_STARTUP_FAILED = 2,
    TAVIK_STATUS_ERROR_REPLY = 2,
    TAVIK_STATUS_EVENT_TIMEOUT = 3,
    TAVIK_STATUS_NOT_JSON = 3,
    TAVIK_STATUS_EACCES = 4,
    TAVIK_STATUS_EADDRINUSE = 5,
    TAVIK_STATUS_EADDRNOTAVAIL = 6,
    TAVIK_STATUS_EAFNOSUPPORT = 8,
    TAVIK_STATUS_ECANCELED = 9,
    TAVIK_STATUS_EAI_PROTOCOL = 10,
    TAVIK_STATUS_EAI_SERVICE = 11,
    TAVIK_STATUS_EAI_SOCKTYPE = 12,
    TAVIK_STATUS_EALREADY = 13,
    TAVIK_STATUS_ECONNABORTED = 14,
    TAVIK_STATUS_ECONNREFUSED = 15,
    TAVIK_STATUS_ECONNRESET = 16,
    TAVIK_STATUS_EHOSTUNREACH = 17,
    TAVIK_STATUS_ENETDOWN = 18,
    TAVIK_STATUS_ENETUNREACH = 19,
    TAVIK_STATUS_ENOTSOCK = 20,
    TAVIK_STATUS_EPERM = 21,
    TAVIK_STATUS_EPROTO = 22,
    TAVIK_STATUS_EPROTONOSUPPORT = 23,
    TAVIK_STATUS_ETIMEDOUT = 24,
    TAVIK_STATUS_EOF = 25,
    TAVIK_STATUS_UNKNOWN = 26,
    // A kind's recording stopped because its file could not be written or reopened at a
    // rotation; reported to that data port's connect callback, the port itself stays connected.
    TAVIK_STATUS_RECORDING_FAILED = 27,
} tavik_status;

typedef enum tavik_role {
    SUPER_USER = 1,
    FIELD_UPGRADE_USER = 2,
    APPLICATION_ENGINEER = 4,
    EXPERIMENTAL_USER = 8,
    RESELLER = 16,
    CORVANE_ONLY = 32,
} tavik_role;

// Outcome of a port's connection. For the control port, 0 means the session is set up and the
// radar takes commands; non-zero means the library closed the port after a failure. Not called for
// a disconnection the caller asked for.
typedef void (*tavik_connect_callback)(tavik_context* ctx, int status);

// Reply to one queued command: the complete reply line with its CR LF, valid during the call only.
typedef void (*tavik_response_callback)(tavik_context* ctx, int status, const char* reply, void* user_data);

// ---- Packet records --------------------------------------------------------------------------
// Each record is a data-port packet exactly as it travels: the 8-byte tag, the little-endian total
// length (header included), then the body. Bytes the console does not read are kept as reserved
// filler so that every field sits at its wire offset.

#define TAVIK_PACKET_HEADER_SIZE 12
#define TAVIK_TAG_SIZE 8
#define TAVIK_DETECTION_RECORDS 1024
#define TAVIK_CBIT_VALUES 179

typedef struct track_packet_t {
    char tag[8];
    uint32_t length; // 656, or 256 for the short form that ends before agl_ext
    uint32_t reserved_12;
    uint32_t format;
    uint32_t state;
    uint32_t reserved_24;
    float confidence;
    float position_radar[3];
    uint8_t reserved_44[12];
    double position_ecef[3];
    float velocity_ecef[3];
    uint8_t reserved_92[8];
    float agl;
    uint8_t reserved_104[12];
    float rcs;
    float doca;
    uint32_t reserved_124;
    float class_probability;
    uint8_t reserved_132[44];
    uint64_t track_id;
    int64_t time_ns; // nanoseconds since 1970-01-01 UTC
    uint64_t reserved_192;
    int64_t tca_time_ns;
    int64_t start_time_ns;
    float class_scores[7];
    uint8_t reserved_244[12];
    float agl_ext;
    uint8_t reserved_260[396];
} track_packet_t;

typedef struct kinematics_packet_t {
    char tag[8];
    uint32_t length;
    uint32_t reserved_12;
    uint64_t update_id;
    int64_t time_ns;
    float orientation[4]; // quaternion x, y, z, w
    double position_ecef[3];
    uint8_t reserved_72[24];
} kinematics_packet_t;

typedef struct measurement_packet_t {
    char tag[8];
    uint32_t length;
    uint32_t reserved_12;
    int64_t time_ns;
    uint64_t heartbeat_id;
    uint8_t reserved_32[20];
    float vradial;
    uint8_t reserved_56[8];
    float rcs;
    uint8_t reserved_68[12];
    double position_ecef[3];
    uint8_t reserved_104[12];
    int32_t nDetections;
    uint8_t reserved_120[4112];
} measurement_packet_t;

typedef struct detection_record_t {
    uint8_t reserved_0[20];
    float vradial;
    uint8_t reserved_24[8];
    double position_ecef[3];
    uint8_t reserved_56[28];
    float rcs;
    uint8_t reserved_88[56];
    uint64_t heartbeat_id;
    uint8_t reserved_152[24];
} detection_record_t;

typedef struct detection_packet_t {
    char tag[8];
    uint32_t length;
    uint32_t count;
    uint8_t reserved_16[16];
    int64_t time_ns;
    detection_record_t records[TAVIK_DETECTION_RECORDS];
} detection_packet_t;

typedef struct status_packet_t {
    char tag[8];
    uint32_t length;
    uint32_t reserved_12;
    float fps;
    uint8_t reserved_20[68];
    char mode[64];
    int64_t status_time_ns;
    uint64_t sbit_bitmap[2];
    uint64_t cbit_bitmap[3];
    uint8_t reserved_200[16];
    uint32_t eth_state;
    uint32_t reserved_220;
    uint32_t ddr_available_mb;
    uint8_t reserved_228[128];
    uint32_t safety_key_position;
    float cbit_values[TAVIK_CBIT_VALUES];
    char fault_text[132];
    uint32_t active_time_source;
    uint32_t reserved_1212;
    uint32_t kinematics_disagreement;
    uint32_t reserved_1220;
} status_packet_t;

// Packets of one data port received since the previous call, oldest first: count pointers to whole
// packets (header included; a packet's length is its header's length field). Valid only during the
// call; the callback runs on the loop thread and must copy what it keeps. status is 0.
typedef void (*tavik_packet_batch_callback)(tavik_context* ctx, int status, int32_t subscription_id,
                                            const uint8_t* const* packets, uint64_t count);

int tavik_create_context(tavik_context** out, const char* name, const char* host);
// Waits for the loop thread to end; like every waiting call, never from a library callback.
int tavik_destroy_context(tavik_context* ctx);
const char* tavik_get_context_name(const tavik_context* ctx);
uint8_t tavik_get_authorized_roles(const tavik_context* ctx);
// Takes effect when the rotation timer is next armed, at the first start of a recording. Periods
// below 1 s are refused.
void tavik_set_rotation_period(tavik_context* ctx, int32_t seconds);

int tavik_get_log_level(void);
void tavik_set_log_level(int level);
int tavik_add_log_file(const char* path, int level);
int tavik_remove_log_file(int slot);
void tavik_log_versions(void);

int tavik_connect_control_port(tavik_context* ctx, int port, tavik_connect_callback on_connect);
// Waits up to about 2 s; a connection still being made is cancelled too.
int tavik_disconnect_control_port(tavik_context* ctx);
int tavik_queue_command(tavik_context* ctx, const char* request, tavik_response_callback handler,
                        void* user_data);

// Blocks the calling thread for up to about 2 s twice; never call it from a library callback.
int tavik_authorize_role(tavik_context* ctx, int role, const char* key_folder);

// ---- Data ports --------------------------------------------------------------------------------
// Subscribing asks for the data port's connection and sets up its packet queue; -1 while the port is
// connected, being connected or still closing, or when the queue cannot be allocated. on_connect
// reports 0 once connected, later a non-zero status when the library closes the port after a
// failure, and TAVIK_STATUS_RECORDING_FAILED when the kind's recording had to stop. on_packets may
// be null (the kind is then only recorded).
int tavik_subscribe_tracks(tavik_context* ctx, int port, int32_t subscription_id,
                           tavik_connect_callback on_connect, tavik_packet_batch_callback on_packets);
int tavik_subscribe_detections(tavik_context* ctx, int port, int32_t subscription_id,
                               tavik_connect_callback on_connect, tavik_packet_batch_callback on_packets);
int tavik_subscribe_beams(tavik_context* ctx, int port, int32_t subscription_id,
                          tavik_connect_callback on_connect, tavik_packet_batch_callback on_packets);
int tavik_subscribe_measurements(tavik_context* ctx, int port, int32_t subscription_id,
                                 tavik_connect_callback on_connect, tavik_packet_batch_callback on_packets);
int tavik_subscribe_cookies(tavik_context* ctx, int port, int32_t subscription_id,
                            tavik_connect_callback on_connect, tavik_packet_batch_callback on_packets);
int tavik_subscribe_status(tavik_context* ctx, int port, int32_t subscription_id,
                           tavik_connect_callback on_connect, tavik_packet_batch_callback on_packets);
int tavik_subscribe_kinematics(tavik_context* ctx, int port, int32_t subscription_id,
                               tavik_connect_callback on_connect, tavik_packet_batch_callback on_packets);

// Stop the kind's recording, then disconnect and wait up to about 2 s (-1 on time-out).
int tavik_unsubscribe_tracks(tavik_context* ctx);
int tavik_unsubscribe_detections(tavik_context* ctx);
int tavik_unsubscribe_beams(tavik_context* ctx);
int tavik_unsubscribe_measurements(tavik_context* ctx);
int tavik_unsubscribe_cookies(tavik_context* ctx);
int tavik_unsubscribe_status(tavik_context* ctx);
int tavik_unsubscribe_kinematics(tavik_context* ctx);

// ---- Recording ---------------------------------------------------------------------------------
// Appends every packet of the kinds in the mask (tavik_data_kind bits) to "<folder><kind>_<n>.bin".
// The folder ends with a separator; it is taken only when no kind is recording yet, otherwise the
// kinds join the current folder and file number. 0, or the negative error of the first file that
// could not be opened (-1 for a path that does not fit); kinds opened before it keep recording.
int tavik_start_recording(tavik_context* ctx, uint32_t kinds, const char* folder);
// Asks the loop thread to close the files of those kinds; returns 0 at once.
int tavik_stop_recording(tavik_context* ctx, uint32_t kinds);

// ---- Parameter dumps ---------------------------------------------------------------------------
// Queues the read-only parameter commands whose results are written as JSON files into the folder
// (the recording's folder while one is recording). 0 when every command was queued, else -1.
int tavik_get_all_parameters(tavik_context* ctx, const char* folder);

#ifdef __cplusplus
}
#endif
