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

int tavik_create_context(tavik_context** out, const char* name, const char* host);
// Waits for the loop thread to end; like every waiting call, never from a library callback.
int tavik_destroy_context(tavik_context* ctx);
const char* tavik_get_context_name(const tavik_context* ctx);
uint8_t tavik_get_authorized_roles(const tavik_context* ctx);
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

#ifdef __cplusplus
}
#endif
