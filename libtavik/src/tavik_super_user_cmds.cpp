// Maintenance commands of the control port with their reply handlers. They are sent whatever roles
// the session holds: the radar decides whom it answers.

#include "tavik_super_user_cmds.h"

#include <cstring>

#include "helpers.h"
#include "tavik_cmd_form.h"
#include "tavik_log.h"
#include "tavik_params_internal.h"

namespace {

using tavik_form::addNumber;
using tavik_form::addOptional;
using tavik_form::addOptionalBool;
using tavik_form::addText;
using tavik_form::asArray;
using tavik_form::isSet;
using tavik_form::readTexts;
using tavik_form::userData;

// Fills a table of bytes from nested arrays of numbers; indices beyond the table's bounds are not
// read, and entries the reply leaves out stay 0.
void readBytes(uint8_t& out, const cJSON* value) {
    // A number outside 0 to 255 keeps just its low 8 bits, so 300 is stored as 44, and an item
    // that is not a number is stored as 0.
    out = static_cast<uint8_t>(tavik_json_number_bits(value, 8));
}

// Each call peels off one dimension: for a [17][8][16] table N is 17, then 8, then 16, and at the
// innermost level Row is uint8_t, so the next call lands in the overload above. That overload has
// to stay declared before this template, because argument-dependent lookup finds nothing for
// built-in types and arrays of them.
template <typename Row, size_t N> void readBytes(Row (&out)[N], const cJSON* array) {
    size_t i = 0;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, asArray(array)) {
        // The test comes before out[i] is formed: with N of 4, a fifth item arrives with i at 4
        // and ends the loop.
        if (i >= N) {
            break;
        }
        // The index moves on whatever the item holds, so a null among the numbers still takes up
        // its slot and the values after it keep their positions.
        readBytes(out[i++], item);
    }
}

// Both category lists arrive in the same record and under the same key, so their two handlers
// share this function and differ in the method name they pass.
void readCategories(tavik_context* ctx, int status, const char* reply, void* callback, const char* method) {
    tavik_form::replyWithRecord<log_category_list_t, tavik_log_category_list_callback>(
        ctx, status, reply, callback, method, [](log_category_list_t& r, const cJSON* result) {
            // No sizes are passed, so readTexts has to take the 256 rows of 16 bytes from the
            // array's type. Its return value becomes the count of the record.
            r.count = readTexts(r.log_categories, result, "log_categories");
        });
}

} // namespace

extern "C" {

// The lambda writes the fields into the request and reports through its bool whether that worked.
// The answer carries just a status, hence tavik_reply_status. A handler receives the callback as a
// void*, so the compiler cannot check that the handler named in a send call casts it back to the
// type accepted here; the two must be changed together.
int tavik_cmd_ibit_ramhog(tavik_context* ctx, int32_t id, const ibit_ramhog_params_t* params,
                          tavik_status_callback callback) {
    return TAVIK_SEND_WITH_PARAMS(
        ctx, id, "ibit_ramhog", tavik_reply_status, userData(callback), [params](cJSON* p) {
            // A null record is no error: the lambda succeeds without adding a field, as it does
            // for a record with all flags clear.
            if (params == nullptr) {
                return true;
            }
            const ibit_ramhog_params_t& r = *params;
            // The chain stops at the first add that fails and then yields false. A clear
            // type_present makes its clause true, so leaving out the type counts as success and
            // stop is still looked at.
            return addOptional(p, "cpu_core", r.cpu_core, r.cpu_core_present) &&
                   addOptional(p, "MB", r.MB, r.MB_present) &&
                   addOptional(p, "priority", r.priority, r.priority_present) &&
                   (!isSet(r.type_present) || addText(p, "type", r.type, sizeof r.type)) &&
                   addOptionalBool(p, "stop", r.stop, r.stop_present);
        });
}

// Unlike ibit_ramhog this needs a record, because the number of readings has no present flag and
// goes into each request.
int tavik_cmd_ibit_dram_perf(tavik_context* ctx, int32_t id, const ibit_dram_perf_params_t* params,
                             tavik_status_callback callback) {
    // Refused before anything is sent, so this function leaves the callback untouched; the caller
    // learns of it from the -1 alone.
    if (params == nullptr) {
        return -1;
    }
    return TAVIK_SEND_WITH_PARAMS(ctx, id, "ibit_dram_perf", tavik_reply_status, userData(callback),
                                  [params](cJSON* p) {
                                      const ibit_dram_perf_params_t& r = *params;
                                      // A readings value of 0 is written as well, since nothing
                                      // marks it as absent; the other three fields depend on their
                                      // flags.
                                      return addNumber(p, "readings", r.readings) &&
                                             addOptional(p, "cpu_core", r.cpu_core, r.cpu_core_present) &&
                                             addOptionalBool(p, "inject", r.inject, r.inject_present) &&
                                             addOptional(p, "priority", r.priority, r.priority_present);
                                  });
}

// Fetches the text of the performance test. ibit_dram_perf itself is answered with a status, so
// its callback cannot deliver these results.
int tavik_cmd_get_ibit_dram_perf_results(tavik_context* ctx, int32_t id,
                                         tavik_dram_perf_results_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_ibit_dram_perf_results",
                                     tavik_reply_get_ibit_dram_perf_results, userData(callback));
}

int tavik_cmd_ibit_fsck(tavik_context* ctx, int32_t id, tavik_fsck_output_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "ibit_fsck", tavik_reply_ibit_fsck, userData(callback));
}

// A null point, or one whose flag is clear, still sends the command, just without a "point" field.
// The callback then gets the point named in the reply, not the one passed in.
int tavik_cmd_ibit_loopback(tavik_context* ctx, int32_t id, const loopback_point_t* point,
                            tavik_loopback_point_callback callback) {
    return TAVIK_SEND_WITH_PARAMS(ctx, id, "ibit_loopback", tavik_reply_ibit_loopback, userData(callback),
                                  [point](cJSON* p) {
                                      // The order matters: the null test guards the read of the
                                      // flag, and the text is added after both have passed.
                                      // Skipping the field yields true, which counts as success.
                                      return point == nullptr || !isSet(point->present) ||
                                             addText(p, "point", point->point, sizeof point->point);
                                  });
}

// The reply is a three-level table, read by a handler of its own; the antenna loopback check below
// has the same form with a two-level table.
int tavik_cmd_ibit_antenna_diode_check(tavik_context* ctx, int32_t id,
                                       tavik_antenna_diode_faults_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "ibit_antenna_diode_check",
                                     tavik_reply_ibit_antenna_diode_check, userData(callback));
}

int tavik_cmd_ibit_antenna_loopback_check(tavik_context* ctx, int32_t id,
                                          tavik_antenna_loopback_faults_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "ibit_antenna_loopback_check",
                                     tavik_reply_ibit_antenna_loopback_check, userData(callback));
}

int tavik_cmd_ibit_unleash_watchdog(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "ibit_unleash_watchdog", tavik_reply_status,
                                     userData(callback));
}

// The text goes out as the single parameter "subsystem". The log level and log category setters
// below use the same form with their own key.
int tavik_cmd_ibit_dram_test(tavik_context* ctx, int32_t id, const char* subsystem,
                             tavik_status_callback callback) {
    return TAVIK_SEND_WITH_TEXT(ctx, id, "ibit_dram_test", "subsystem", subsystem, tavik_reply_status,
                                userData(callback));
}

int tavik_cmd_get_versions(tavik_context* ctx, int32_t id, tavik_versions_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_versions", tavik_reply_get_versions, userData(callback));
}

// This and list_all_log_categories take the same callback type but need separate handlers, because
// a handler has no parameter that tells it which method was answered.
int tavik_cmd_list_enabled_log_categories(tavik_context* ctx, int32_t id,
                                          tavik_log_category_list_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "list_enabled_log_categories",
                                     tavik_reply_list_enabled_log_categories, userData(callback));
}

int tavik_cmd_list_all_log_categories(tavik_context* ctx, int32_t id,
                                      tavik_log_category_list_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "list_all_log_categories", tavik_reply_list_all_log_categories,
                                     userData(callback));
}

int tavik_cmd_get_log_level(tavik_context* ctx, int32_t id, tavik_log_level_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_log_level", tavik_reply_get_log_level, userData(callback));
}

// The answer is a status and does not repeat the level; get_log_level reads it back.
int tavik_cmd_set_log_level(tavik_context* ctx, int32_t id, const char* level,
                            tavik_status_callback callback) {
    return TAVIK_SEND_WITH_TEXT(ctx, id, "set_log_level", "level", level, tavik_reply_status,
                                userData(callback));
}

int tavik_cmd_enable_log_category(tavik_context* ctx, int32_t id, const char* category,
                                  tavik_status_callback callback) {
    return TAVIK_SEND_WITH_TEXT(ctx, id, "enable_log_category", "category", category, tavik_reply_status,
                                userData(callback));
}

int tavik_cmd_disable_log_category(tavik_context* ctx, int32_t id, const char* category,
                                   tavik_status_callback callback) {
    return TAVIK_SEND_WITH_TEXT(ctx, id, "disable_log_category", "category", category, tavik_reply_status,
                                userData(callback));
}

int tavik_cmd_clear_log_overrides(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "clear_log_overrides", tavik_reply_status, userData(callback));
}

int tavik_cmd_get_time_info(tavik_context* ctx, int32_t id, tavik_time_info_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_time_info", tavik_reply_get_time_info, userData(callback));
}

int tavik_cmd_delete_existing_logs(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "delete_existing_logs", tavik_reply_status, userData(callback));
}

// The record is over 200 KB, which is why it goes through replyWithHeapRecord and not
// replyWithRecord.
void tavik_reply_get_ibit_dram_perf_results(tavik_context* ctx, int status, const char* reply,
                                            void* callback) {
    tavik_form::replyWithHeapRecord<dram_perf_results_t, tavik_dram_perf_results_callback>(
        ctx, status, reply, callback, "get_ibit_dram_perf_results",
        [](dram_perf_results_t& r, const cJSON* result) {
            // The size passed is that of the member array, so a change of its length in the header
            // carries over to this call.
            tavik_json_text(r.ddr_apm_txt, sizeof r.ddr_apm_txt, result, "ddr_apm_txt");
        });
}

// The rows of "output" land in a fixed table of 32 lines, and count comes from what readTexts
// returns.
void tavik_reply_ibit_fsck(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithHeapRecord<fsck_output_t, tavik_fsck_output_callback>(
        ctx, status, reply, callback, "ibit_fsck",
        [](fsck_output_t& r, const cJSON* result) { r.count = readTexts(r.output, result, "output"); });
}

// Written out step by step because this callback takes a plain string where the other handlers
// hand over a record: open the reply, copy the text, close the reply, then call back.
void tavik_reply_ibit_loopback(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, "ibit_loopback");
    // Zeroed so that the buffer is an empty string until a text is copied into it.
    char point[TAVIK_LOOPBACK_POINT_SIZE] = {};
    // The result is looked at just for a good status; with any other the buffer stays empty and is
    // not handed out.
    if (parsed.status == TAVIK_STATUS_OK) {
        tavik_json_text(point, sizeof point, parsed.result, "point");
    }
    // The point has to be copied before this call, as it is read from the parsed reply. The status
    // and id are still used below, so closing must leave them as they are.
    tavik_reply_close(&parsed);
    // Without a callback the reply is still opened and closed, so its cleanup does not depend on
    // the caller.
    if (callback != nullptr) {
        // The callback sees a null point for any status but OK. Otherwise the pointer refers to
        // the buffer on this function's stack and is dead once the handler returns.
        tavik_form::callbackOf<tavik_loopback_point_callback>(callback)(
            ctx, parsed.status, parsed.id, parsed.status == TAVIK_STATUS_OK ? point : nullptr);
    }
}

// The nesting of the JSON arrays gives the indices: the third number of the second array in the
// first array becomes faults[0][1][2].
void tavik_reply_ibit_antenna_diode_check(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithHeapRecord<antenna_diode_faults_t, tavik_antenna_diode_faults_callback>(
        ctx, status, reply, callback, "ibit_antenna_diode_check",
        [](antenna_diode_faults_t& r, const cJSON* result) {
            // cJSON_GetObjectItem ignores the case of the key and gives null when the key is
            // absent.
            readBytes(r.faults, cJSON_GetObjectItem(result, "faults"));
        });
}

// Same reading as for the diode check, one level less deep: 12 rows of 4 numbers.
void tavik_reply_ibit_antenna_loopback_check(tavik_context* ctx, int status, const char* reply,
                                             void* callback) {
    tavik_form::replyWithHeapRecord<antenna_loopback_faults_t, tavik_antenna_loopback_faults_callback>(
        ctx, status, reply, callback, "ibit_antenna_loopback_check",
        [](antenna_loopback_faults_t& r, const cJSON* result) {
            readBytes(r.faults, cJSON_GetObjectItem(result, "faults"));
        });
}

// Each member is filled from the JSON key of the same name, so the record and the reply have to
// agree on spelling.
void tavik_reply_get_versions(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<radar_versions_t, tavik_versions_callback>(
        ctx, status, reply, callback, "get_versions", [](radar_versions_t& r, const cJSON* result) {
// The # operator turns the member name into the key, so renaming a member in the header also
// changes the key that is looked up. With platform it expands to a read of "platform" into
// r.platform, bounded by its 8 bytes.
#define TAVIK_READ_TEXT(field) tavik_json_text(r.field, sizeof r.field, result, #field)
            TAVIK_READ_TEXT(fpga_build);
            TAVIK_READ_TEXT(platform);
            TAVIK_READ_TEXT(bundle_build);
            TAVIK_READ_TEXT(bsp_build);
            TAVIK_READ_TEXT(hps_build);
            TAVIK_READ_TEXT(volmar_serial);
            TAVIK_READ_TEXT(volmar_revision);
            TAVIK_READ_TEXT(exciter_serial);
            TAVIK_READ_TEXT(exciter_revision);
            TAVIK_READ_TEXT(tx0_serial);
            TAVIK_READ_TEXT(tx0_revision);
            TAVIK_READ_TEXT(tx1_serial);
            TAVIK_READ_TEXT(tx1_revision);
            TAVIK_READ_TEXT(antenna_serial);
            TAVIK_READ_TEXT(quenta_version);
            TAVIK_READ_TEXT(radar_app_sim_version);
            TAVIK_READ_TEXT(MAC_40G);
            // The two flags are bools and not character arrays, so they bypass the macro and spell
            // out their keys.
            r.fused = tavik_json_true(result, "fused");
            r.production_mode = tavik_json_true(result, "production_mode");
            TAVIK_READ_TEXT(hw_revision);
            TAVIK_READ_TEXT(som_uuid);
            TAVIK_READ_TEXT(ocxo_serial);
            TAVIK_READ_TEXT(ocxo_revision);
            TAVIK_READ_TEXT(ocxo_type);
            TAVIK_READ_TEXT(multiclass_classifier_version);
#undef TAVIK_READ_TEXT
        });
}

// Supplies the method name that the shared reader cannot know; the record and the callback type
// are the same as for the full list.
void tavik_reply_list_enabled_log_categories(tavik_context* ctx, int status, const char* reply,
                                             void* callback) {
    readCategories(ctx, status, reply, callback, "list_enabled_log_categories");
}

void tavik_reply_list_all_log_categories(tavik_context* ctx, int status, const char* reply, void* callback) {
    readCategories(ctx, status, reply, callback, "list_all_log_categories");
}

void tavik_reply_get_log_level(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<log_level_t, tavik_log_level_callback>(
        ctx, status, reply, callback, "get_log_level", [](log_level_t& r, const cJSON* result) {
            tavik_json_text(r.level, sizeof r.level, result, "level");
        });
}

// The three texts are read independently of one another, each bounded by its own array.
void tavik_reply_get_time_info(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<time_info_t, tavik_time_info_callback>(
        ctx, status, reply, callback, "get_time_info", [](time_info_t& r, const cJSON* result) {
            tavik_json_text(r.tracking, sizeof r.tracking, result, "tracking");
            tavik_json_text(r.sources, sizeof r.sources, result, "sources");
            tavik_json_text(r.sourcestats, sizeof r.sourcestats, result, "sourcestats");
        });
}

} // extern "C"
