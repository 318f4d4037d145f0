// Parameter dumps: fixed read-only commands whose results are written as formatted JSON files into
// the context's folder as their replies arrive on the loop thread.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include "tavik_internal.h"
#include "tavik_log.h"

namespace {

// The request is the complete wire line, because tavik_queue_command refuses text that doesn't end
// in CR LF. The file name is appended to the context's folder, and the method is used only in log
// lines.
struct DumpCommand {
    const char* request;
    const char* method;
    const char* file;
};

// An entry's position matters: it picks the reply handler and decides who gets the dump. Entries 0
// to 5 go to every caller, 6 to 8 depend on the authorised roles, so a reordering must also change
// kAlwaysDumped and the indices in tavik_get_all_parameters.
const DumpCommand kDumps[] = {
    {"{\"method\": \"get\", \"id\": 0}\r\n", "get", "radarapp_params.json"},
    {"{\"method\": \"get_sys\", \"id\": 1}\r\n", "get_sys", "system_params.json"},
    {"{\"method\": \"get_net\", \"id\": 2}\r\n", "get_net", "network_params.json"},
    {"{\"method\": \"get_radar_kinematics_ecef\", \"id\": 3}\r\n", "get_radar_kinematics_ecef",
     "radar_kinematics_ecef.json"},
    {"{\"method\": \"get_idn\", \"id\": 4}\r\n", "get_idn", "radar_idn.json"},
    {"{\"method\": \"get_zone_mask\", \"id\": 5}\r\n", "get_zone_mask", "zone_masks.json"},
    {"{\"method\": \"get_versions\", \"id\": 6}\r\n", "get_versions", "radar_versions.json"},
    {"{\"method\": \"get_sensors\", \"id\": 7}\r\n", "get_sensors", "sensors_params.json"},
    {"{\"method\": \"get_pp\", \"id\": 8}\r\n", "get_pp", "preprod_params.json"},
};

constexpr int kAlwaysDumped = 6;

// Holds its own buffer for uv_strerror_r, so the text is valid only as long as the object.
struct ErrorText {
    char text[256];
    explicit ErrorText(int code) { uv_strerror_r(code, text, sizeof text); }
};

// The table index is compiled into the callback, so the reply finds its method and file without
// user data; queueDump passes null for it.
template <int I> void onDumpReply(tavik_context* ctx, int status, const char* reply, void*) {
    tavik_on_dump_reply(ctx, status, reply, kDumps[I].method, kDumps[I].file);
}

// Position i must hold onDumpReply<i>, or a reply is written under another command's file name.
// The assertion below compares only the lengths.
const tavik_response_callback kHandlers[] = {onDumpReply<0>, onDumpReply<1>, onDumpReply<2>,
                                             onDumpReply<3>, onDumpReply<4>, onDumpReply<5>,
                                             onDumpReply<6>, onDumpReply<7>, onDumpReply<8>};

static_assert(sizeof kHandlers / sizeof kHandlers[0] == sizeof kDumps / sizeof kDumps[0],
              "one reply handler per dump command");

// True means the command was placed in the ring, not that a reply came. The index is used
// unchecked and must lie within kDumps.
bool queueDump(tavik_context* ctx, int index) {
    return tavik_queue_command(ctx, kDumps[index].request, kHandlers[index], nullptr) == 0;
}

// Call with record_lock held: tavik_start_recording switches ports on under that lock, so a false
// answer stays false until it is released.
bool anyRecording(tavik_context* ctx) {
    for (int i = 0; i < TAVIK_DATA_PORTS; ++i) {
        if (tavik_port_recording(tavik_data_port_at(ctx, i))) {
            return true;
        }
    }
    return false;
}

int writeAll(uv_loop_t* loop, int fd, const char* text, size_t len) {
    while (len > 0) {
        uv_buf_t buf = uv_buf_init(const_cast<char*>(text), static_cast<unsigned int>(len));
        uv_fs_t req;
        // Without a callback libuv runs the write synchronously, and offset -1 continues at the
        // current file position. If 600 of 1000 bytes are taken, the next turn offers the
        // remaining 400.
        int rc = uv_fs_write(loop, &req, fd, &buf, 1, -1, nullptr);
        uv_fs_req_cleanup(&req);
        if (rc == UV_EINTR || rc == UV_EAGAIN) {
            continue;
        }
        // A write that takes nothing is turned into UV_EIO, since repeating it could loop forever.
        if (rc <= 0) {
            return rc < 0 ? rc : UV_EIO;
        }
        text += rc;
        len -= static_cast<size_t>(rc);
    }
    return 0;
}

void removeFile(uv_loop_t* loop, const char* path) {
    uv_fs_t req;
    uv_fs_unlink(loop, &req, path, nullptr);
    uv_fs_req_cleanup(&req);
}

} // namespace

void tavik_on_dump_reply(tavik_context* ctx, int status, const char* reply, const char* method,
                         const char* file) {
    // A failed command leaves the file of an earlier dump as it was.
    if (status != TAVIK_STATUS_OK || reply == nullptr) {
        return;
    }
    tavik_port* port = &ctx->control.port;
    size_t len = strlen(reply);
    while (len > 0 && (reply[len - 1] == '\n' || reply[len - 1] == '\r')) {
        --len;
    }
    const char* stop = nullptr;
    cJSON* root = cJSON_ParseWithLengthOpts(reply, len, &stop, false);
    if (root == nullptr) {
        // The length logged is reply + len - at, so a stop position outside the trimmed reply
        // falls back to its start to keep that difference from going negative.
        const char* at = (stop != nullptr && stop >= reply && stop <= reply + len) ? stop : reply;
        char* shown = tavik_log_text(at, static_cast<size_t>(reply + len - at));
        TAVIK_ERROR("%s: control port (tcp://%s:%d) failed to parse '%s' response at: '%s'", ctx->name,
                    ctx->host, port->port, method, shown != nullptr ? shown : "");
        free(shown);
        return;
    }
    // The result is borrowed from root, so root may be deleted only after printing. A root that is
    // not an object yields null here and takes the same error path.
    cJSON* result = cJSON_GetObjectItem(root, "result");
    if (!cJSON_IsObject(result)) {
        TAVIK_ERROR("%s: control port (tcp://%s:%d) '%s' response did not contain expected 'result' field",
                    ctx->name, ctx->host, port->port, method);
        cJSON_Delete(root);
        return;
    }
    char* text = static_cast<char*>(malloc(TAVIK_MESSAGE_SIZE));
    // Printing fails when the formatted text does not fit the buffer, and then no file is touched.
    if (text == nullptr || !cJSON_PrintPreallocated(result, text, TAVIK_MESSAGE_SIZE, true)) {
        TAVIK_ERROR("%s: control port (tcp://%s:%d) Failed to print '%s' response JSON.", ctx->name,
                    ctx->host, port->port, method);
    } else {
        tavik_write_dump_file(ctx, file, text);
    }
    free(text);
    cJSON_Delete(root);
}

int tavik_write_dump_file(tavik_context* ctx, const char* file, const char* text) {
    char folder[sizeof ctx->folder];
    // The folder is copied under the lock because a caller's thread may replace it when it starts
    // a recording or a dump. The lock is not held during the file work below.
    uv_mutex_lock(&ctx->record_lock);
    memcpy(folder, ctx->folder, sizeof folder);
    uv_mutex_unlock(&ctx->record_lock);

    char path[1024];
    char part[1024];
    // Nothing is put between folder and file, so the folder must bring its own separator: "out/"
    // gives "out/radar_idn.json", "out" gives "outradar_idn.json".
    int n = snprintf(path, sizeof path, "%s%s", folder, file);
    int m = snprintf(part, sizeof part, "%s%s.part", folder, file);
    // Testing the longer name covers both: ".part" adds 5 characters, so a part name of at most
    // 1023 leaves path at 1018 or fewer.
    if (n < 0 || m < 0 || static_cast<size_t>(m) >= sizeof part) {
        TAVIK_ERROR("%s: path of the dump file '%s' is longer than %d characters, not written.", ctx->name,
                    file, static_cast<int>(sizeof path - 1));
        return -1;
    }
    // Written beside the old file and renamed over it, so a failure never leaves half a document.
    uv_loop_t* loop = &ctx->loop;
    uv_fs_t req;
    int fd = uv_fs_open(loop, &req, part, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644, nullptr);
    uv_fs_req_cleanup(&req);
    if (fd < 0) {
        TAVIK_ERROR("Failed to open file: '%s' with '%s'", part, ErrorText(fd).text);
        return fd;
    }
    int rc = writeAll(loop, fd, text, strlen(text));
    if (rc != 0) {
        TAVIK_ERROR("Failed to write to file: '%s' with '%s'", part, ErrorText(rc).text);
    }
    // The descriptor is closed even after a failed write, but a close error is reported only if
    // the write succeeded, so the first error is the one returned.
    int closed = uv_fs_close(loop, &req, fd, nullptr);
    uv_fs_req_cleanup(&req);
    if (rc == 0 && closed != 0) {
        TAVIK_ERROR("Failed to close file: '%s' with '%s'", part, ErrorText(closed).text);
        rc = closed;
    }
    if (rc == 0) {
        rc = uv_fs_rename(loop, &req, part, path, nullptr);
        uv_fs_req_cleanup(&req);
        if (rc != 0) {
            TAVIK_ERROR("Failed to replace file: '%s' with '%s'", path, ErrorText(rc).text);
        }
    }
    if (rc != 0) {
        removeFile(loop, part);
    }
    return rc;
}

extern "C" int tavik_get_all_parameters(tavik_context* ctx, const char* folder) {
    if (ctx == nullptr) {
        return -1;
    }
    tavik_port* port = &ctx->control.port;
    // Commands are accepted before the connection is up, because the ring is filled from the
    // moment a connect is requested. A return of 0 means they were queued; the files appear as the
    // replies arrive.
    if (!port->connected && tavik_port_flags(port) != PORT_CONNECT_REQUESTED) {
        return -1;
    }
    uv_mutex_lock(&ctx->record_lock);
    // While any port records, the folder belongs to that recording: the argument is ignored and
    // the dumps land beside the recorded files.
    if (!anyRecording(ctx)) {
        // A null folder is given the length of the whole buffer, so it fails the same test as one
        // that is too long.
        size_t len = folder != nullptr ? strnlen(folder, sizeof ctx->folder) : sizeof ctx->folder;
        if (len >= sizeof ctx->folder) {
            uv_mutex_unlock(&ctx->record_lock);
            TAVIK_ERROR("%s: dump folder is missing or longer than %d characters, nothing dumped.", ctx->name,
                        static_cast<int>(sizeof ctx->folder - 1));
            return -1;
        }
        memcpy(ctx->folder, folder, len + 1);
        uv_fs_t req;
        uv_fs_mkdir(&ctx->loop, &req, ctx->folder, 0777, nullptr);
        uv_fs_req_cleanup(&req);
    }
    uv_mutex_unlock(&ctx->record_lock);

    bool ok = true;
    for (int i = 0; i < kAlwaysDumped && ok; ++i) {
        ok = queueDump(ctx, i);
    }
    // Loaded once, so both role tests below see the same set.
    uint8_t roles = ctx->authorized_roles.load();
    if (roles & (SUPER_USER | CORVANE_ONLY)) {
        // The call stands before ok, so this dump is tried even if an earlier one could not be
        // queued.
        ok = queueDump(ctx, 6) && ok;
    }
    if (roles & CORVANE_ONLY) {
        ok = queueDump(ctx, 7) && queueDump(ctx, 8) && ok;
    }
    return ok ? 0 : -1;
}
