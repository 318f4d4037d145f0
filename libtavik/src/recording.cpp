// Recording of the data ports: starting and stopping on the caller's thread; writing, rotation and
// closing on the loop thread. A port's recording flag says which side owns its file: the caller
// opens files only for ports that are not recording, the loop thread touches only those that are.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "tavik_internal.h"
#include "tavik_log.h"

namespace {

// Start and stop serve the kinds in this order; rotation walks the ports in service order.
const int kKindOrder[TAVIK_DATA_PORTS] = {TAVIK_BEAMS,  TAVIK_DETECTIONS, TAVIK_MEASUREMENTS, TAVIK_COOKIES,
                                          TAVIK_TRACKS, TAVIK_STATUS,     TAVIK_KINEMATICS};

struct ErrorText {
    char name[64];
    char text[256];
    explicit ErrorText(int code) {
        uv_err_name_r(code, name, sizeof name);
        uv_strerror_r(code, text, sizeof text);
    }
};

void setRecording(tavik_port* port, bool on) {
    tavik_rwlock_lock_exclusive(&port->recording_lock);
    port->recording = on;
    tavik_rwlock_unlock_exclusive(&port->recording_lock);
}

bool anyRecording(tavik_context* ctx) {
    for (int i = 0; i < TAVIK_DATA_PORTS; ++i) {
        if (tavik_port_recording(tavik_data_port_at(ctx, i))) {
            return true;
        }
    }
    return false;
}

void closeFile(tavik_port* port) {
    uv_fs_t req;
    uv_fs_close(&port->context->loop, &req, port->file, nullptr);
    uv_fs_req_cleanup(&req);
    port->file = -1;
}

// Opens "<folder><kind>_<number>.bin" for appending into port->file. Needs record_lock (folder
// and number) and ownership of the port's file. 0, -1 for a path that does not fit, or the
// event library's error.
int openRecordingFile(tavik_port* port) {
    tavik_context* ctx = port->context;
    char path[1024];
    int n = snprintf(path, sizeof path, "%s%s_%u.bin", ctx->folder, tavik_data_kind_name(port->kind),
                     ctx->file_number);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        TAVIK_ERROR("%s: %s recording file path is longer than %d characters, not opened.", ctx->name,
                    tavik_data_kind_name(port->kind), static_cast<int>(sizeof path - 1));
        return -1;
    }
    TAVIK_DEBUG("Opening file: '%s'", path);
    uv_fs_t req;
    int fd = uv_fs_open(&ctx->loop, &req, path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644, nullptr);
    uv_fs_req_cleanup(&req);
    if (fd < 0) {
        ErrorText error(fd);
        TAVIK_ERROR("Attempt to open file '%s' failed with: %s", path, error.text);
        return fd;
    }
    int rc = uv_fs_fstat(&ctx->loop, &req, fd, nullptr);
    port->file_size = rc == 0 ? static_cast<int64_t>(req.statbuf.st_size) : 0;
    uv_fs_req_cleanup(&req);
    port->file = fd;
    return 0;
}

// Writes every byte of the buffers, resuming after short writes. 0 or the event library's error.
int writeAll(tavik_port* port, uv_buf_t* bufs, unsigned int count) {
    unsigned int first = 0;
    while (first < count) {
        uv_fs_t req;
        int rc =
            uv_fs_write(&port->context->loop, &req, port->file, bufs + first, count - first, -1, nullptr);
        uv_fs_req_cleanup(&req);
        if (rc == UV_EINTR || rc == UV_EAGAIN) {
            continue;
        }
        if (rc < 0) {
            return rc;
        }
        if (rc == 0) {
            // Nothing taken although bytes were offered: retrying would never end.
            return UV_EIO;
        }
        size_t done = static_cast<size_t>(rc);
        while (first < count && done >= bufs[first].len) {
            done -= bufs[first].len;
            ++first;
        }
        if (first < count) {
            bufs[first].base += done;
            bufs[first].len -= done;
        }
    }
    return 0;
}

// Stops a kind whose file failed: what the failed write left is cut back to the last whole packet.
void abandonFile(tavik_port* port) {
    uv_fs_t req;
    uv_fs_ftruncate(&port->context->loop, &req, port->file, port->file_size, nullptr);
    uv_fs_req_cleanup(&req);
    closeFile(port);
    port->recording = false;
}

void reportFailure(tavik_port* port) {
    // The subscriber learns that the kind is no longer recorded. Only while connected: otherwise a
    // caller may be subscribing anew and owns the callback.
    if (port->connected && port->on_connect != nullptr) {
        port->on_connect(port->context, TAVIK_STATUS_RECORDING_FAILED);
    }
}

// Lets a stop that the loop thread has not served yet finish first, so a start opens afresh.
bool waitForPendingClose(tavik_port* port) {
    for (int round = 0; round < TAVIK_POLL_ROUNDS; ++round) {
        if (!(tavik_port_flags(port) & PORT_CLOSE_FILE_REQUESTED)) {
            return true;
        }
        tavik_sleep_ms(TAVIK_TICK_MS);
    }
    return !(tavik_port_flags(port) & PORT_CLOSE_FILE_REQUESTED);
}

} // namespace

bool tavik_port_recording(tavik_port* port) {
    tavik_rwlock_lock_shared(&port->recording_lock);
    bool on = port->recording;
    tavik_rwlock_unlock_shared(&port->recording_lock);
    return on;
}

bool tavik_record_stored(tavik_port* port) {
    tavik_packet_queue& q = port->queue;
    tavik_rwlock_lock_exclusive(&port->recording_lock);
    if (!port->recording) {
        tavik_rwlock_unlock_exclusive(&port->recording_lock);
        return true;
    }
    uint64_t total = 0;
    for (uint64_t i = 0; i < q.stored; ++i) {
        uint64_t slot = (q.head + i) % q.slot_count;
        port->flush_buffer[i] =
            uv_buf_init(reinterpret_cast<char*>(q.slots[slot]), static_cast<unsigned int>(q.len[slot]));
        total += q.len[slot];
    }
    int rc = writeAll(port, port->flush_buffer, static_cast<unsigned int>(q.stored));
    if (rc == 0) {
        port->file_size += static_cast<int64_t>(total);
    } else {
        ErrorText error(rc);
        TAVIK_ERROR("Failed to write to %s data file with: %s - %s", tavik_data_kind_name(port->kind),
                    error.name, error.text);
        abandonFile(port);
    }
    tavik_rwlock_unlock_exclusive(&port->recording_lock);
    return rc == 0;
}

void tavik_serve_close_file(tavik_port* port, bool force) {
    if (!force && !(tavik_port_flags(port) & PORT_CLOSE_FILE_REQUESTED)) {
        return;
    }
    tavik_rwlock_lock_exclusive(&port->recording_lock);
    if (port->recording) {
        closeFile(port);
        port->recording = false;
    }
    tavik_rwlock_unlock_exclusive(&port->recording_lock);
    tavik_port_clear_flags(port, PORT_CLOSE_FILE_REQUESTED);
}

void tavik_arm_rotation_timer(tavik_context* ctx) {
    uint64_t periodMs = static_cast<uint64_t>(ctx->rotation_period_s.load()) * 1000;
    uv_timer_start(&ctx->rotation_timer, tavik_on_rotation_timer, periodMs, periodMs);
}

void tavik_on_rotation_timer(uv_timer_t* timer) {
    tavik_context* ctx = static_cast<tavik_context*>(timer->data);
    tavik_port* failed[TAVIK_DATA_PORTS];
    int failures = 0;
    uv_mutex_lock(&ctx->record_lock);
    if (!anyRecording(ctx)) {
        uv_timer_stop(timer);
        ctx->file_number = 1;
        uv_mutex_unlock(&ctx->record_lock);
        return;
    }
    ctx->file_number++;
    for (int i = 0; i < TAVIK_DATA_PORTS; ++i) {
        tavik_port* port = tavik_data_port_at(ctx, i);
        // A kind whose stop waits for the next tick gets no new file only to have it closed.
        if (tavik_port_flags(port) & PORT_CLOSE_FILE_REQUESTED) {
            continue;
        }
        tavik_rwlock_lock_exclusive(&port->recording_lock);
        if (port->recording) {
            closeFile(port);
            if (openRecordingFile(port) != 0) {
                port->recording = false;
                failed[failures++] = port;
            }
        }
        tavik_rwlock_unlock_exclusive(&port->recording_lock);
    }
    uv_mutex_unlock(&ctx->record_lock);
    for (int i = 0; i < failures; ++i) {
        reportFailure(failed[i]);
    }
}

extern "C" {

int tavik_start_recording(tavik_context* ctx, uint32_t kinds, const char* folder) {
    if (ctx == nullptr) {
        return -1;
    }
    kinds &= TAVIK_BEAMS | TAVIK_DETECTIONS | TAVIK_MEASUREMENTS | TAVIK_COOKIES | TAVIK_TRACKS |
             TAVIK_STATUS | TAVIK_KINEMATICS;
    if (kinds == 0) {
        return 0;
    }
    for (int kind : kKindOrder) {
        if ((kinds & static_cast<uint32_t>(kind)) && !waitForPendingClose(tavik_data_port_of(ctx, kind))) {
            TAVIK_ERROR("%s: %s recording file is still being closed, not started.", ctx->name,
                        tavik_data_kind_name(kind));
            return UV_ETIMEDOUT;
        }
    }
    uv_mutex_lock(&ctx->record_lock);
    if (!anyRecording(ctx)) {
        size_t len = folder != nullptr ? strnlen(folder, sizeof ctx->folder) : sizeof ctx->folder;
        if (len >= sizeof ctx->folder) {
            uv_mutex_unlock(&ctx->record_lock);
            TAVIK_ERROR("%s: recording folder is missing or longer than %d characters, not started.",
                        ctx->name, static_cast<int>(sizeof ctx->folder - 1));
            return -1;
        }
        memcpy(ctx->folder, folder, len + 1);
        uv_fs_t req;
        // An existing folder is used as it is; one that cannot be used shows when its files open.
        uv_fs_mkdir(&ctx->loop, &req, ctx->folder, 0777, nullptr);
        uv_fs_req_cleanup(&req);
        tavik_set_flags(&ctx->loop_lock, &ctx->loop_flags, LOOP_ROTATION_ARM_REQUESTED, nullptr, nullptr);
    }
    int result = 0;
    for (int kind : kKindOrder) {
        tavik_port* port = tavik_data_port_of(ctx, kind);
        if (!(kinds & static_cast<uint32_t>(kind)) || tavik_port_recording(port)) {
            continue;
        }
        // The port is not recording, so the loop thread leaves its file alone.
        result = openRecordingFile(port);
        if (result != 0) {
            break;
        }
        setRecording(port, true);
    }
    uv_mutex_unlock(&ctx->record_lock);
    return result;
}

int tavik_stop_recording(tavik_context* ctx, uint32_t kinds) {
    if (ctx == nullptr) {
        return 0;
    }
    for (int kind : kKindOrder) {
        tavik_port* port = tavik_data_port_of(ctx, kind);
        if ((kinds & static_cast<uint32_t>(kind)) && tavik_port_recording(port)) {
            tavik_port_request(port, PORT_CLOSE_FILE_REQUESTED);
        }
    }
    return 0;
}

} // extern "C"
