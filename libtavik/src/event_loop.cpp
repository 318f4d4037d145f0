// Callbacks that run on a context's loop thread: the service tick, port connection and closing,
// the control port's writes and reads, and the session set-up.

#include <cstdlib>
#include <cstring>

#include "tavik_internal.h"
#include "tavik_log.h"
#include "tavik_user_cmds.h"

namespace {

struct ErrorName {
    char text[64];
    explicit ErrorName(int code) { uv_err_name_r(code, text, sizeof text); }
};

uv_handle_t* tcpHandle(tavik_port* port) {
    return reinterpret_cast<uv_handle_t*>(&port->tcp);
}

bool tcpClosing(tavik_port* port) {
    return !port->tcp_open || uv_is_closing(tcpHandle(port));
}

// Frees what a port holds for one connection. For the control port this is the command ring and
// everything that belonged to the session.
void releaseConnection(tavik_port* port) {
    tavik_context* ctx = port->context;
    if (port->kind == TAVIK_CONTROL) {
        tavik_release_command_ring(ctx);
        tavik_forget_session(ctx);
        tavik_assembler_reset(&ctx->control.assembler);
        return;
    }
    tavik_release_data_port(port);
}

// A port whose connection never got a TCP handle goes straight back to idle.
void returnToIdle(tavik_port* port) {
    port->connected = false;
    releaseConnection(port);
    tavik_port_clear_flags(port, PORT_CONNECT_REQUESTED | PORT_CLOSED_CLEARS);
}

void startConnect(tavik_port* port) {
    tavik_context* ctx = port->context;
    const char* kind = tavik_data_kind_name(port->kind);
    TAVIK_DEBUG("%s: %s port (tcp://%s:%d) connect triggered", ctx->name, kind, ctx->host, port->port);
    tavik_port_set_flags(port, PORT_BUSY);
    int rc = uv_tcp_init(&ctx->loop, &port->tcp);
    if (rc != 0) {
        ErrorName name(rc);
        TAVIK_ERROR("%s: %s port (tcp://%s:%d) connect failed with %s", ctx->name, kind, ctx->host,
                    port->port, name.text);
        if (port->on_connect != nullptr) {
            port->on_connect(ctx, tavik_status_from_uv_error(rc));
        }
        returnToIdle(port);
        return;
    }
    port->tcp.data = port;
    port->tcp_open = true;
    struct sockaddr_in addr;
    rc = uv_ip4_addr(ctx->host, port->port, &addr);
    if (rc == 0) {
        port->connect_req.data = port;
        rc = uv_tcp_connect(&port->connect_req, &port->tcp, reinterpret_cast<const struct sockaddr*>(&addr),
                            port->connect_handler);
    }
    if (rc != 0) {
        ErrorName name(rc);
        TAVIK_ERROR("%s: %s port (tcp://%s:%d) connect failed with %s", ctx->name, kind, ctx->host,
                    port->port, name.text);
        tavik_port_close(port, true, tavik_status_from_uv_error(rc));
        tavik_port_clear_flags(port, PORT_CONNECT_REQUESTED);
    }
}

void closeAnyHandle(uv_handle_t* handle, void*) {
    if (uv_is_closing(handle)) {
        return;
    }
    // A TCP handle still open here belongs to a connect or close that was under way; its close
    // callback releases what the port holds.
    uv_close(handle, handle->type == UV_TCP ? tavik_on_port_closed : nullptr);
}

// Ends the command in flight: the next tick may send the next one.
void retireCommand(tavik_context* ctx) {
    tavik_control_port* c = &ctx->control;
    uv_mutex_lock(&c->ring_lock);
    if (c->ring_active && c->port.queue.stored > 0) {
        uint64_t head = c->port.queue.head;
        c->handlers[head] = nullptr;
        c->user_data[head] = nullptr;
        c->port.queue.head = (head + 1) % TAVIK_COMMAND_SLOTS;
        c->port.queue.stored--;
    }
    uv_mutex_unlock(&c->ring_lock);
    tavik_assembler_reset(&c->assembler);
    tavik_port_clear_flags(&c->port, PORT_COMMAND_IN_FLIGHT | PORT_BUSY);
}

void handleCompleteReply(tavik_context* ctx) {
    tavik_control_port* c = &ctx->control;
    tavik_reply_assembler* a = &c->assembler;
    if (tavik_log_enabled(TAVIK_LOG_DEBUG)) {
        char* shown = tavik_log_text(a->response, a->response_len);
        TAVIK_DEBUG("%s: ctrl port received:\n%s", ctx->name, shown ? shown : "");
        free(shown);
    }
    char idText[32] = "";
    if (tavik_match_reply(a->response, a->response_len, c->in_flight_id, idText, sizeof idText) ==
        TAVIK_REPLY_MISMATCH) {
        // Not the answer to the command in flight: that command keeps waiting for its own.
        TAVIK_WARN("%s: control port (tcp://%s:%d) reply id %s does not match request id %d, discarding.",
                   ctx->name, ctx->host, c->port.port, idText, c->in_flight_id);
        tavik_assembler_reset(a);
        return;
    }
    tavik_response_callback handler = nullptr;
    void* user = nullptr;
    uv_mutex_lock(&c->ring_lock);
    if (c->ring_active && c->port.queue.stored > 0) {
        handler = c->handlers[c->port.queue.head];
        user = c->user_data[c->port.queue.head];
    }
    uv_mutex_unlock(&c->ring_lock);
    // The handler runs before the command leaves the ring, so a caller polling the ring sees the
    // command's effects once it has gone.
    if (handler != nullptr) {
        handler(ctx, TAVIK_STATUS_OK, a->response, user);
    }
    retireCommand(ctx);
}

} // namespace

// The data ports in their fixed order, with the kind each one serves.
static constexpr int DATA_PORT_KINDS[TAVIK_DATA_PORTS] = {TAVIK_TRACKS,       TAVIK_DETECTIONS, TAVIK_BEAMS,
                                                          TAVIK_MEASUREMENTS, TAVIK_COOKIES,    TAVIK_STATUS,
                                                          TAVIK_KINEMATICS};

tavik_port* tavik_data_port_at(tavik_context* ctx, int index) {
    tavik_data_port* ports[TAVIK_DATA_PORTS] = {&ctx->tracks,       &ctx->detections, &ctx->beams,
                                                &ctx->measurements, &ctx->cookies,    &ctx->status,
                                                &ctx->kinematics};
    return &ports[index]->port;
}

tavik_port* tavik_data_port_of(tavik_context* ctx, int kind) {
    for (int i = 0; i < TAVIK_DATA_PORTS; ++i) {
        if (DATA_PORT_KINDS[i] == kind) {
            return tavik_data_port_at(ctx, i);
        }
    }
    return nullptr;
}

void tavik_loop_thread(void* arg) {
    tavik_context* ctx = static_cast<tavik_context*>(arg);
    uv_run(&ctx->loop, UV_RUN_DEFAULT);
}

void tavik_on_service_timer(uv_timer_t* timer) {
    tavik_context* ctx = static_cast<tavik_context*>(timer->data);
    tavik_rwlock_lock_shared(&ctx->loop_lock);
    uint32_t loopFlags = ctx->loop_flags;
    tavik_rwlock_unlock_shared(&ctx->loop_lock);
    if (loopFlags & LOOP_STOP_REQUESTED) {
        // No recording file outlives the context, whether or not its stop was served.
        for (int i = 0; i < TAVIK_DATA_PORTS; ++i) {
            tavik_serve_close_file(tavik_data_port_at(ctx, i), true);
        }
        // Closing every handle, including a TCP handle whose connect is still pending, lets the
        // loop run end.
        uv_walk(&ctx->loop, closeAnyHandle, nullptr);
        tavik_clear_flags(&ctx->loop_lock, &ctx->loop_flags, LOOP_STOP_REQUESTED, nullptr);
        return;
    }
    if (loopFlags & LOOP_ROTATION_ARM_REQUESTED) {
        tavik_clear_flags(&ctx->loop_lock, &ctx->loop_flags, LOOP_ROTATION_ARM_REQUESTED, nullptr);
        tavik_arm_rotation_timer(ctx);
    }
    tavik_service_port(&ctx->control.port);
    for (int i = 0; i < TAVIK_DATA_PORTS; ++i) {
        tavik_service_port(tavik_data_port_at(ctx, i));
    }
    tavik_send_next_command(ctx);
}

void tavik_service_port(tavik_port* port) {
    tavik_context* ctx = port->context;
    uint32_t flags = tavik_port_flags(port);
    // A stop of recording is served whatever else the port is doing, so none waits behind a
    // connect or a close.
    if (flags & PORT_CLOSE_FILE_REQUESTED) {
        tavik_serve_close_file(port, false);
    }
    if (flags & PORT_DISCONNECT_REQUESTED) {
        if (port->tcp_open && uv_is_closing(tcpHandle(port))) {
            return;
        }
        TAVIK_DEBUG("%s: %s port (tcp://%s:%d) disconnect triggered", ctx->name,
                    tavik_data_kind_name(port->kind), ctx->host, port->port);
        if (!port->tcp_open) {
            // Asked for and cancelled before the connect started: nothing to close.
            returnToIdle(port);
            return;
        }
        tavik_port_set_flags(port, PORT_BUSY);
        tavik_port_close(port, false, TAVIK_STATUS_OK);
        return;
    }
    if ((flags & PORT_CONNECT_REQUESTED) && !(flags & PORT_BUSY) && port->connect_handler != nullptr) {
        startConnect(port);
    }
}

void tavik_on_event_timeout(uv_timer_t* timer) {
    tavik_port* port = static_cast<tavik_port*>(timer->data);
    tavik_context* ctx = port->context;
    TAVIK_ERROR("%s: %s port (tcp://%s:%d) Event timeout, disconnecting.", ctx->name,
                tavik_data_kind_name(port->kind), ctx->host, port->port);
    // A pending stop of recording stays: the next tick still closes that file.
    tavik_port_clear_flags(port, PORT_CONNECT_REQUESTED);
    tavik_port_set_flags(port, PORT_EVENT_TIMED_OUT);
    tavik_port_close(port, true, TAVIK_STATUS_EVENT_TIMEOUT);
}

void tavik_port_close(tavik_port* port, bool notify, int status) {
    if (port->tcp_open && uv_is_closing(tcpHandle(port))) {
        return;
    }
    if (port->kind == TAVIK_CONTROL) {
        // The session, its roles and the ring go with the connection before anyone hears that it
        // ended; the slots themselves are freed by the close callback.
        tavik_forget_session(port->context);
        tavik_control_port* c = &port->context->control;
        uv_mutex_lock(&c->ring_lock);
        c->ring_active = false;
        uv_mutex_unlock(&c->ring_lock);
    }
    if (notify && port->on_connect != nullptr) {
        port->on_connect(port->context, status);
    }
    if (!port->tcp_open) {
        returnToIdle(port);
        return;
    }
    uv_close(tcpHandle(port), tavik_on_port_closed);
}

void tavik_on_port_closed(uv_handle_t* handle) {
    tavik_port* port = static_cast<tavik_port*>(handle->data);
    tavik_context* ctx = port->context;
    TAVIK_DEBUG("%s: %s port (tcp://%s:%d) disconnected", ctx->name, tavik_data_kind_name(port->kind),
                ctx->host, port->port);
    port->connected = false;
    port->tcp_open = false;
    releaseConnection(port);
    if (port->kind != TAVIK_CONTROL) {
        uv_check_stop(&port->check);
    }
    // Last: once the word is clear a caller may set the port up again.
    tavik_port_clear_flags(port, PORT_CLOSED_CLEARS);
}

void tavik_on_control_connected(uv_connect_t* req, int status) {
    tavik_port* port = static_cast<tavik_port*>(req->data);
    tavik_context* ctx = port->context;
    if (status < 0) {
        if (uv_is_closing(tcpHandle(port))) {
            // Cancelled by a disconnection, an event time-out or the end of the context.
            TAVIK_DEBUG("%s: control port (tcp://%s:%d) connect cancelled", ctx->name, ctx->host, port->port);
        } else {
            ErrorName name(status);
            TAVIK_ERROR("%s: control port (tcp://%s:%d) connect failed with %s", ctx->name, ctx->host,
                        port->port, name.text);
            if (!(tavik_port_flags(port) & PORT_EVENT_TIMED_OUT)) {
                tavik_port_close(port, true, tavik_status_from_uv_error(status));
            }
        }
        tavik_port_clear_flags(port, PORT_CONNECT_REQUESTED);
        return;
    }
    TAVIK_DEBUG("%s: control port (tcp://%s:%d) connect success", ctx->name, ctx->host, port->port);
    port->connected = true;
    tavik_port_clear_flags(port, PORT_CONNECT_REQUESTED | PORT_BUSY);
    // Read for as long as the connection lasts: bytes that come while no command waits are
    // discarded at once instead of being taken for the start of the next reply, and a radar that
    // closes the connection is noticed when it does.
    int rc = uv_read_start(reinterpret_cast<uv_stream_t*>(&port->tcp), tavik_alloc_read_buffer,
                           tavik_on_control_read);
    if (rc != 0) {
        ErrorName name(rc);
        TAVIK_ERROR("%s: control port (tcp://%s:%d) read failed with %s", ctx->name, ctx->host, port->port,
                    name.text);
        tavik_port_close(port, true, tavik_status_from_uv_error(rc));
    }
}

void tavik_send_next_command(tavik_context* ctx) {
    tavik_control_port* c = &ctx->control;
    tavik_port* port = &c->port;
    if (!port->connected || tcpClosing(port)) {
        return;
    }
    if (tavik_port_flags(port) & (PORT_BUSY | PORT_DISCONNECT_REQUESTED)) {
        return;
    }
    char* text = nullptr;
    uv_mutex_lock(&c->ring_lock);
    if (c->ring_active && port->queue.stored > 0) {
        text = reinterpret_cast<char*>(port->queue.slots[port->queue.head]);
        c->in_flight_id = c->request_ids[port->queue.head];
    }
    uv_mutex_unlock(&c->ring_lock);
    if (text == nullptr) {
        return;
    }
    // The head slot is not touched by anyone else until this command is retired.
    size_t len = strlen(text);
    tavik_port_set_flags(port, PORT_COMMAND_IN_FLIGHT | PORT_BUSY);
    if (tavik_log_enabled(TAVIK_LOG_DEBUG)) {
        char* shown = tavik_log_text(text, len);
        TAVIK_DEBUG("%s: Control port (tcp://%s:%d) write triggered\nSending: %s", ctx->name, ctx->host,
                    port->port, shown ? shown : "");
        free(shown);
    }
    uv_buf_t buf = uv_buf_init(text, static_cast<unsigned int>(len));
    c->write_req.data = port;
    int rc = uv_write(&c->write_req, reinterpret_cast<uv_stream_t*>(&port->tcp), &buf, 1,
                      tavik_on_control_written);
    if (rc != 0) {
        ErrorName name(rc);
        TAVIK_ERROR("%s: control port tcp://%s:%d write failed with %s", ctx->name, ctx->host, port->port,
                    name.text);
        tavik_port_close(port, true, tavik_status_from_uv_error(rc));
    }
}

void tavik_on_control_written(uv_write_t* req, int status) {
    tavik_port* port = static_cast<tavik_port*>(req->data);
    tavik_context* ctx = port->context;
    if (tcpClosing(port) || status >= 0) {
        return;
    }
    ErrorName name(status);
    TAVIK_ERROR("%s: control port tcp://%s:%d write failed with %s", ctx->name, ctx->host, port->port,
                name.text);
    tavik_port_close(port, true, tavik_status_from_uv_error(status));
}

void tavik_alloc_read_buffer(uv_handle_t*, size_t suggested, uv_buf_t* buf) {
    char* base = static_cast<char*>(malloc(suggested));
    *buf = uv_buf_init(base, base != nullptr ? static_cast<unsigned int>(suggested) : 0);
}

void tavik_on_control_read(uv_stream_t* stream, ssize_t nread, const uv_buf_t* buf) {
    tavik_port* port = static_cast<tavik_port*>(stream->data);
    tavik_context* ctx = port->context;
    tavik_control_port* c = &ctx->control;
    if (nread < 0) {
        if (!tcpClosing(port)) {
            ErrorName name(static_cast<int>(nread));
            TAVIK_ERROR("%s: control port (tcp://%s:%d) read failed with %s", ctx->name, ctx->host,
                        port->port, name.text);
            tavik_port_close(port, true, tavik_status_from_uv_error(static_cast<int>(nread)));
        }
        free(buf->base);
        return;
    }
    size_t n = static_cast<size_t>(nread);
    size_t pos = 0;
    while (pos < n && !tcpClosing(port)) {
        if (!(tavik_port_flags(port) & PORT_COMMAND_IN_FLIGHT)) {
            TAVIK_WARN("%s: control port (tcp://%s:%d) Read %d extra bytes after message termination string, "
                       "discarding.",
                       ctx->name, ctx->host, port->port, static_cast<int>(n - pos));
            break;
        }
        tavik_reply_state state;
        pos += tavik_assembler_feed(&c->assembler, buf->base + pos, n - pos, &state);
        if (state == TAVIK_REPLY_PARTIAL) {
            break;
        }
        if (state == TAVIK_REPLY_OVERFLOWED) {
            TAVIK_ERROR("Response buffer would overflow, discarding.");
            retireCommand(ctx);
            continue;
        }
        handleCompleteReply(ctx);
    }
    free(buf->base);
}

// ---- Session set-up ----------------------------------------------------------------------------

void tavik_check_api_version(tavik_context* ctx, int status, int32_t, const radar_idn_t* idn) {
    tavik_port* port = &ctx->control.port;
    if (status != TAVIK_STATUS_OK || idn == nullptr) {
        TAVIK_ERROR("%s: control port (tcp://%s:%d) 'get_idn' upon connect failed with %s", ctx->name,
                    ctx->host, port->port, tavik_status_name(status));
        tavik_port_close(port, true, TAVIK_STATUS_STARTUP_FAILED);
        return;
    }
    tavik_version ours{};
    tavik_version theirs{};
    tavik_parse_version(TAVIK_RADAR_API_VERSION, &ours);
    char* shown = tavik_log_text(idn->api_version, strnlen(idn->api_version, sizeof idn->api_version));
    const char* radar = shown ? shown : "";
    // Only the leading numbers count: a suffix such as "-rc1" or a trailing blank does not refuse a
    // radar, and a missing part reads as 0.
    tavik_parse_version(idn->api_version, &theirs);
    if (theirs.major > ours.major) {
        TAVIK_ERROR(
            "Incompatible API versions for Libtavik: %s --- Radar FW %s. Disconnecting.\nLibtavik upgrade "
            "required.",
            TAVIK_RADAR_API_VERSION, radar);
        tavik_port_close(port, true, TAVIK_STATUS_INCOMPATIBLE_API);
    } else if (theirs.major < ours.major) {
        TAVIK_ERROR(
            "Incompatible API versions for Libtavik: %s --- Radar FW %s. Disconnecting.\nRadar upgrade "
            "required.",
            TAVIK_RADAR_API_VERSION, radar);
        tavik_port_close(port, true, TAVIK_STATUS_INCOMPATIBLE_API);
    } else if (theirs.minor < ours.minor) {
        TAVIK_WARN("Radar's API version is behind the Libtavik client's version:\nLibtavik: %s --- Radar FW: "
                   "%s\nNew "
                   "functionality in Libtavik client may not be supported by the radar.\nRadar upgrade is "
                   "recommended.",
                   TAVIK_RADAR_API_VERSION, radar);
    } else if (theirs.minor > ours.minor) {
        TAVIK_INFO(
            "Radar's API version is ahead of the Libtavik client's version:\nLibtavik: %s --- Radar FW: "
            "%s\nNew "
            "functionality in the radar may not be supported by the Libtavik client.\nLibtavik upgrade is "
            "recommended.",
            TAVIK_RADAR_API_VERSION, radar);
    } else if (theirs.patch != ours.patch) {
        TAVIK_DEBUG("API patch mismatch. Libtavik: %s --- Radar FW: %s", TAVIK_RADAR_API_VERSION, radar);
    }
    free(shown);
}

void tavik_on_session_id(tavik_context* ctx, int status, int32_t, const session_id_t* session) {
    tavik_port* port = &ctx->control.port;
    if (status != TAVIK_STATUS_OK || session == nullptr) {
        TAVIK_ERROR("%s: control port (tcp://%s:%d) 'get_session_id' upon connect failed with %s", ctx->name,
                    ctx->host, port->port, tavik_status_name(status));
        tavik_port_close(port, true, TAVIK_STATUS_STARTUP_FAILED);
        return;
    }
    uv_mutex_lock(&ctx->session_lock);
    tavik_copy_string(ctx->session_id, session->session_id, sizeof ctx->session_id);
    ctx->session_ready = true;
    ctx->session_generation++;
    uv_mutex_unlock(&ctx->session_lock);
    if (port->on_connect != nullptr) {
        port->on_connect(ctx, TAVIK_STATUS_OK);
    }
}
