// The seven data ports: subscribing and unsubscribing on the caller's thread, and on the loop
// thread the connection outcome, reading into the packet queue and batch delivery.

#include <cstdlib>
#include <cstring>

#include "packet_queue.h"
#include "tavik_internal.h"
#include "tavik_log.h"

namespace {

// The name lives in the object's own buffer, so keep the object in scope until the log call has
// used text.
struct ErrorName {
    char text[64];
    explicit ErrorName(int code) { uv_err_name_r(code, text, sizeof text); }
};

tavik_data_port* dataPort(tavik_port* port) {
    // The common part is the data port record's first member.
    return reinterpret_cast<tavik_data_port*>(port);
}

// True before a TCP handle exists as well as after uv_close. tcp_open is tested first because tcp
// is no initialised handle until startConnect has set it up.
bool closing(tavik_port* port) {
    return !port->tcp_open || uv_is_closing(reinterpret_cast<uv_handle_t*>(&port->tcp));
}

void freePortBuffers(tavik_port* port) {
    tavik_queue_free(&port->queue);
    free(port->flush_buffer);
    free(port->batch);
    port->flush_buffer = nullptr;
    port->batch = nullptr;
}

// Prepares an idle port and asks for the connection; the service tick on the loop thread does the
// connecting. A return of 0 means only that the request was placed, and the outcome arrives
// through on_connect. A null context, a port still in use or a failed allocation gives -1.
int subscribe(tavik_context* ctx, int kind, int portNumber, int32_t id, tavik_connect_callback on_connect,
              tavik_packet_batch_callback on_packets) {
    if (ctx == nullptr) {
        return -1;
    }
    tavik_port* port = tavik_data_port_of(ctx, kind);
    // Anything in the word but a file close means a connection or a close is still under way, and
    // the queue is then the loop thread's.
    if (port->connected || (tavik_port_flags(port) & ~PORT_CLOSE_FILE_REQUESTED) != 0) {
        return -1;
    }
    const tavik_kind_limits* limits = tavik_kind_limits_of(kind);
    dataPort(port)->on_packets = on_packets;
    tavik_copy_string(port->tag, limits->tag, sizeof port->tag);
    port->port = portNumber;
    port->user_id = id;
    port->on_connect = on_connect;
    // A status left over from an earlier connection must not go out with the first batch of this
    // one.
    port->batch_status = 0;
    if (tavik_queue_alloc(&port->queue, limits->queue_size, limits->max_size) != 0) {
        TAVIK_ERROR("%s: %s port cannot allocate its packet queue", ctx->name, tavik_data_kind_name(kind));
        return -1;
    }
    port->flush_buffer = static_cast<uv_buf_t*>(calloc(limits->queue_size, sizeof(uv_buf_t)));
    // One entry per queue slot, so that even a full queue can be handed over as a single batch.
    port->batch = static_cast<const uint8_t**>(calloc(limits->queue_size, sizeof(uint8_t*)));
    if (port->flush_buffer == nullptr || port->batch == nullptr) {
        freePortBuffers(port);
        TAVIK_ERROR("%s: %s port cannot allocate its packet queue", ctx->name, tavik_data_kind_name(kind));
        return -1;
    }
    // Must stay last: once the loop thread sees this flag it uses the port number, callbacks and
    // buffers set above, so raising it sooner would let it start on a half-filled record.
    tavik_port_request(port, PORT_CONNECT_REQUESTED);
    return 0;
}

int unsubscribe(tavik_context* ctx, int kind) {
    if (ctx == nullptr) {
        return -1;
    }
    tavik_stop_recording(ctx, static_cast<uint32_t>(kind));
    return tavik_port_disconnect(tavik_data_port_of(ctx, kind));
}

} // namespace

void tavik_release_data_port(tavik_port* port) {
    freePortBuffers(port);
}

void tavik_on_data_connected(uv_connect_t* req, int status) {
    tavik_port* port = static_cast<tavik_port*>(req->data);
    tavik_context* ctx = port->context;
    const char* kind = tavik_data_kind_name(port->kind);
    if (status < 0) {
        // Closing the handle during a connect makes libuv call back here with an error. That close
        // is already on its way to tavik_on_port_closed, so nothing more is closed or reported.
        if (uv_is_closing(reinterpret_cast<uv_handle_t*>(&port->tcp))) {
            TAVIK_DEBUG("%s: %s port (tcp://%s:%d) connect cancelled", ctx->name, kind, ctx->host,
                        port->port);
        } else {
            ErrorName name(status);
            TAVIK_ERROR("%s: %s port (tcp://%s:%d) connect failed with %s", ctx->name, kind, ctx->host,
                        port->port, name.text);
            // tavik_on_event_timeout sets this flag and closes the port with its own status, so
            // the subscriber is not told a second time.
            if (!(tavik_port_flags(port) & PORT_EVENT_TIMED_OUT)) {
                tavik_port_close(port, true, tavik_status_from_uv_error(status));
            }
        }
        // Left set, this flag would make the service tick start the connect again as soon as the
        // port is no longer busy.
        tavik_port_clear_flags(port, PORT_CONNECT_REQUESTED);
        return;
    }
    TAVIK_DEBUG("%s: %s port (tcp://%s:%d) connect success", ctx->name, kind, ctx->host, port->port);
    // The subscriber hears of the connection before reading and the check handle start, so no
    // batch can precede this call.
    if (port->on_connect != nullptr) {
        port->on_connect(ctx, TAVIK_STATUS_OK);
    }
    port->connected = true;
    // libuv runs check handles right after polling for I/O, so packets framed in one loop turn are
    // delivered in that same turn.
    uv_check_start(&port->check, tavik_on_port_check);
    int rc = uv_read_start(reinterpret_cast<uv_stream_t*>(&port->tcp), tavik_alloc_read_buffer,
                           tavik_on_data_read);
    // PORT_BUSY has to go before the first data arrive, since tavik_on_data_read throws data away
    // while it is set. uv_read_start only registers the callback, so clearing it here is early
    // enough.
    tavik_port_clear_flags(port, PORT_CONNECT_REQUESTED | PORT_BUSY);
    if (rc != 0) {
        ErrorName name(rc);
        TAVIK_ERROR("%s: %s port (tcp://%s:%d) read failed with %s", ctx->name, kind, ctx->host, port->port,
                    name.text);
        tavik_port_close(port, true, tavik_status_from_uv_error(rc));
    }
}

// buf->base is the malloc block from tavik_alloc_read_buffer, and each way out of this function
// has to free it.
void tavik_on_data_read(uv_stream_t* stream, ssize_t nread, const uv_buf_t* buf) {
    tavik_port* port = static_cast<tavik_port*>(stream->data);
    tavik_context* ctx = port->context;
    const char* kind = tavik_data_kind_name(port->kind);
    if (closing(port) || (tavik_port_flags(port) & PORT_BUSY)) {
        // A disconnection is under way; what still arrives is not wanted.
        free(buf->base);
        return;
    }
    if (nread < 0) {
        ErrorName name(static_cast<int>(nread));
        TAVIK_ERROR("%s: %s port (tcp://%s:%d) read failed with %s", ctx->name, kind, ctx->host, port->port,
                    name.text);
        uv_read_stop(stream);
        tavik_port_set_flags(port, PORT_BUSY);
        tavik_port_close(port, true, tavik_status_from_uv_error(static_cast<int>(nread)));
        free(buf->base);
        return;
    }
    tavik_frame_source source{ctx->name, kind, ctx->host, port->port};
    tavik_frame_stats stats{};
    tavik_frame_bytes(&port->queue, port->tag, reinterpret_cast<const uint8_t*>(buf->base),
                      static_cast<size_t>(nread), &source, &stats);
    if (stats.dropped > 0) {
        TAVIK_WARN("%s: %s port (tcp://%s:%d) Packet buffer overflow. Discarded %d packets.", ctx->name, kind,
                   ctx->host, port->port, static_cast<int>(stats.dropped));
    }
    free(buf->base);
}

// Delivers what the reads of this loop turn left in the queue as one batch: record, call the
// subscriber, then empty the queue. An empty queue causes no call.
void tavik_on_port_check(uv_check_t* check) {
    tavik_port* port = static_cast<tavik_port*>(check->data);
    tavik_context* ctx = port->context;
    if (closing(port) || port->queue.stored == 0) {
        return;
    }
    // Recorded first, so a file always holds every packet its subscriber has seen.
    bool recorded = !tavik_port_recording(port) || tavik_record_stored(port);
    tavik_packet_batch_callback onPackets = dataPort(port)->on_packets;
    if (onPackets != nullptr) {
        // The batch array is refilled on each delivery, so a subscriber may use it only during the
        // callback.
        uint64_t count = tavik_queue_peek(&port->queue, port->batch);
        onPackets(ctx, static_cast<int>(port->batch_status), port->user_id, port->batch, count);
    }
    // Runs even without a subscriber callback; otherwise the packets would stay queued and new
    // ones would run out of room.
    tavik_queue_consume(&port->queue);
    port->batch_status = 0;
    // A failed recording is reported through the connect callback although the connection stays
    // up, and only after the batch has been delivered.
    if (!recorded && port->on_connect != nullptr) {
        port->on_connect(ctx, TAVIK_STATUS_RECORDING_FAILED);
    }
}

extern "C" {

// This and the next six functions differ only in the kind they pass on; id is returned to
// on_packets with each batch.
int tavik_subscribe_tracks(tavik_context* ctx, int port, int32_t id, tavik_connect_callback on_connect,
                           tavik_packet_batch_callback on_packets) {
    return subscribe(ctx, TAVIK_TRACKS, port, id, on_connect, on_packets);
}

int tavik_subscribe_detections(tavik_context* ctx, int port, int32_t id, tavik_connect_callback on_connect,
                               tavik_packet_batch_callback on_packets) {
    return subscribe(ctx, TAVIK_DETECTIONS, port, id, on_connect, on_packets);
}

int tavik_subscribe_beams(tavik_context* ctx, int port, int32_t id, tavik_connect_callback on_connect,
                          tavik_packet_batch_callback on_packets) {
    return subscribe(ctx, TAVIK_BEAMS, port, id, on_connect, on_packets);
}

int tavik_subscribe_measurements(tavik_context* ctx, int port, int32_t id, tavik_connect_callback on_connect,
                                 tavik_packet_batch_callback on_packets) {
    return subscribe(ctx, TAVIK_MEASUREMENTS, port, id, on_connect, on_packets);
}

int tavik_subscribe_cookies(tavik_context* ctx, int port, int32_t id, tavik_connect_callback on_connect,
                            tavik_packet_batch_callback on_packets) {
    return subscribe(ctx, TAVIK_COOKIES, port, id, on_connect, on_packets);
}

int tavik_subscribe_status(tavik_context* ctx, int port, int32_t id, tavik_connect_callback on_connect,
                           tavik_packet_batch_callback on_packets) {
    return subscribe(ctx, TAVIK_STATUS, port, id, on_connect, on_packets);
}

int tavik_subscribe_kinematics(tavik_context* ctx, int port, int32_t id, tavik_connect_callback on_connect,
                               tavik_packet_batch_callback on_packets) {
    return subscribe(ctx, TAVIK_KINEMATICS, port, id, on_connect, on_packets);
}

int tavik_unsubscribe_tracks(tavik_context* ctx) {
    return unsubscribe(ctx, TAVIK_TRACKS);
}

int tavik_unsubscribe_detections(tavik_context* ctx) {
    return unsubscribe(ctx, TAVIK_DETECTIONS);
}

int tavik_unsubscribe_beams(tavik_context* ctx) {
    return unsubscribe(ctx, TAVIK_BEAMS);
}

int tavik_unsubscribe_measurements(tavik_context* ctx) {
    return unsubscribe(ctx, TAVIK_MEASUREMENTS);
}

int tavik_unsubscribe_cookies(tavik_context* ctx) {
    return unsubscribe(ctx, TAVIK_COOKIES);
}

int tavik_unsubscribe_status(tavik_context* ctx) {
    return unsubscribe(ctx, TAVIK_STATUS);
}

int tavik_unsubscribe_kinematics(tavik_context* ctx) {
    return unsubscribe(ctx, TAVIK_KINEMATICS);
}

} // extern "C"
