// libFuzzer harness for the reply handlers of the command catalogue and the role-dependent readers
// of the parameter groups.
//
// Input layout: the first byte is the granted-roles mask for the readers, the rest is one reply line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "tavik_params_internal.h"
#include "tavik_super_user_cmds.h"
#include "tavik_user_cmds.h"

namespace {

using tavik_fuzz::check;

// Taking the array by reference lets N be deduced from the field itself, so the search covers
// exactly its bytes. A field filled to the last byte without a terminator aborts here instead of
// being read past its end.
template <size_t N> void checkText(const char (&text)[N]) {
    check(memchr(text, '\0', N) != nullptr);
}

// Every handler must hand over a record exactly when the status is 0.
template <typename Record> void onRecord(tavik_context*, int status, int32_t, const Record* record) {
    // Both mismatches abort: status 0 with a null record, and a non-zero status with a record
    // still attached.
    check((status == 0) == (record != nullptr));
}

void onZones(tavik_context* ctx, int status, int32_t id, const zone_mask_list_t* zones) {
    onRecord(ctx, status, id, zones);
    if (zones != nullptr) {
        check(zones->zone_count <= TAVIK_ZONE_MASKS);
        // The loop visits each element of the array, not just the first zone_count, so entries
        // beyond the count must hold a bounded coordinate count too. A reply with no zones is
        // still checked in full.
        for (const zone_mask_t& zone : zones->zones) {
            check(zone.coordinate_count <= TAVIK_ZONE_POINTS);
        }
    }
}

void onFsck(tavik_context* ctx, int status, int32_t id, const fsck_output_t* output) {
    onRecord(ctx, status, id, output);
    if (output != nullptr) {
        check(output->count >= 0 && output->count <= TAVIK_FSCK_LINES);
        // Lines past count are checked as well, so a handler must leave unused lines terminated.
        for (const auto& line : output->output) {
            checkText(line);
        }
    }
}

void onDeprecations(tavik_context* ctx, int status, int32_t id, const deprecation_list_t* list) {
    onRecord(ctx, status, id, list);
    if (list != nullptr) {
        check(list->count <= TAVIK_DEPRECATION_ENTRIES);
    }
}

void onCategories(tavik_context* ctx, int status, int32_t id, const log_category_list_t* list) {
    onRecord(ctx, status, id, list);
    if (list != nullptr) {
        check(list->count >= 0 && list->count <= TAVIK_LOG_CATEGORIES);
    }
}

void onPoint(tavik_context*, int status, int32_t, const char* point) {
    check((status == 0) == (point != nullptr));
    if (point != nullptr) {
        // The strict comparison keeps one byte for the terminator: the longest accepted text has
        // TAVIK_LOOPBACK_POINT_SIZE - 1 characters.
        check(strlen(point) < TAVIK_LOOPBACK_POINT_SIZE);
    }
}

// Going through void* lets callbacks of different record types share one table, but the compiler
// then no longer checks that a callback fits the handler beside it. Each pair has to be matched by
// hand.
template <typename Callback> void* cb(Callback callback) {
    return reinterpret_cast<void*>(callback);
}

void handleAll(const char* text) {
    using handler = void (*)(tavik_context*, int, const char*, void*);
    struct Entry {
        handler handle;
        void* callback;
    };
    // Rows with nullptr run the handler without a callback, so none of the checks above apply to
    // them and only a crash inside the handler shows up.
    const Entry entries[] = {
        {tavik_reply_set_radar_kinematics, cb(onRecord<kinematics_ack_t>)},
        {tavik_reply_set_reference_kinematics_ecef, cb(onRecord<kinematics_ack_t>)},
        {tavik_reply_set_reference_kinematics_geodetic, cb(onRecord<kinematics_ack_t>)},
        {tavik_reply_get_radar_kinematics, cb(onRecord<radar_kinematics_info_t>)},
        {tavik_reply_get_reference_kinematics_ecef, cb(onRecord<reference_kinematics_ecef_info_t>)},
        {tavik_reply_get_reference_kinematics_geodetic, cb(onRecord<reference_kinematics_geodetic_info_t>)},
        {tavik_reply_get_radar_kinematics_ecef, cb(onRecord<radar_kinematics_ecef_t>)},
        {tavik_reply_get_radar_kinematics_geodetic, cb(onRecord<radar_kinematics_geodetic_t>)},
        {tavik_reply_get_ins_data, cb(onRecord<ins_data_t>)},
        {tavik_reply_get_mission, cb(onRecord<mission_t>)},
        {tavik_reply_list_missions, cb(onRecord<mission_list_t>)},
        {tavik_reply_get_zone_mask, cb(onZones)},
        {tavik_reply_get_systime, cb(onRecord<systime_t>)},
        {tavik_reply_get_sys, cb(onRecord<sys_params_info_t>)},
        {tavik_reply_get_sys_deltas, nullptr},
        {tavik_reply_get_net, cb(onRecord<net_params_info_t>)},
        {tavik_reply_get_net_deltas, nullptr},
        {tavik_reply_get, cb(onRecord<tavik_radar_app_params_reply>)},
        {tavik_reply_get_deltas, nullptr},
        {tavik_reply_get_radar_mode, cb(onRecord<radar_mode_t>)},
        {tavik_reply_query_fault, cb(onRecord<fault_info_t>)},
        {tavik_reply_list_deprecation_roadmap, cb(onDeprecations)},
        {tavik_reply_get_radar_logs, cb(onRecord<radar_logs_t>)},
        {tavik_reply_get_ibit_dram_perf_results, cb(onRecord<dram_perf_results_t>)},
        {tavik_reply_ibit_fsck, cb(onFsck)},
        {tavik_reply_ibit_loopback, cb(onPoint)},
        {tavik_reply_ibit_antenna_diode_check, cb(onRecord<antenna_diode_faults_t>)},
        {tavik_reply_ibit_antenna_loopback_check, cb(onRecord<antenna_loopback_faults_t>)},
        {tavik_reply_get_versions, cb(onRecord<radar_versions_t>)},
        {tavik_reply_list_enabled_log_categories, cb(onCategories)},
        {tavik_reply_list_all_log_categories, nullptr},
        {tavik_reply_get_log_level, cb(onRecord<log_level_t>)},
        {tavik_reply_get_time_info, cb(onRecord<time_info_t>)},
    };
    for (const Entry& e : entries) {
        // The status passed in is 0, so a failure seen by a callback comes from the handler's own
        // work on the text. The null context is fine for the callbacks here, which ignore it or
        // just pass it on.
        e.handle(nullptr, 0, text, e.callback);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without this, data[0] would be read from an empty input and size - 1 would wrap around. A
    // single byte is enough and gives an empty text.
    if (size < 1) {
        return 0;
    }
    const uint8_t roles = data[0];
    // The copy supplies the terminator that the fuzzer's buffer lacks. A zero byte inside the
    // input ends the text early for the handlers and for cJSON alike.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    handleAll(text.c_str());

    // The readers under every role the first byte grants, on whatever object the text holds.
    cJSON* root = cJSON_Parse(text.c_str());
    // The result is null when the text is not JSON or has no such member, so the readers are
    // exercised with a null object too. Otherwise it belongs to root, which must outlive all three
    // readers.
    const cJSON* result = cJSON_GetObjectItem(root, "result");
    auto app = std::make_unique<tavik_radar_app_params_reply>();
    tavik_read_radar_app_params_reply(app.get(), result, roles);
    checkText(app->user.mission);
    checkText(app->full.track_data_association_method);
    check(app->full.cal_rffe_cbit_rx_min_signal_dBfs.count <= 4);
    // Declared without an initialiser, unlike app, which make_unique value-initialises. The
    // terminator check below therefore depends on the reader setting the field even when result is
    // null; the same goes for net.
    sys_params_info_t sys;
    tavik_read_sys_params_info(&sys, result, roles);
    checkText(sys.internal.logcat_list);
    net_params_info_t net;
    tavik_read_net_params_info(&net, result, roles);
    checkText(net.internal.arp_init_mac_40G);
    cJSON_Delete(root);
    return 0;
}
