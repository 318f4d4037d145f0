/*
 * Queues named requests to the radar and turns the answers into fixed-size records for typed
 * callbacks. A command function takes the caller's id and callback, plus a parameter record or
 * text where the request has one; when the answer arrives, the matching reply handler parses the
 * JSON, fills the record and calls back. Commands that answer with no data share the plain status
 * callback. Handlers get the callback as a void*, so command, handler, record and callback type
 * form a set that must be kept in step by hand.
 */
#pragma once
// Maintenance commands of the control port: initiated built-in tests, versions, the radar's own
// log levels and categories, its time keeping and the deletion of its logs. Same form as the user
// commands: 0 when queued, -1 otherwise; records live only while the callback runs.

#include <stdbool.h>
#include <stdint.h>

#include "tavik.h"
#include "tavik_user_cmds.h"

#ifdef __cplusplus
extern "C" {
#endif

// Each value counts only when the flag after it is set. A zeroed record therefore adds no fields,
// which has the same effect as passing a null record.
typedef struct ibit_ramhog_params_t {
    uint8_t cpu_core;
    bool cpu_core_present;
    uint16_t MB;
    bool MB_present;
    uint8_t priority;
    bool priority_present;
    // Room for 10 characters and the terminator.
    char type[11];
    bool type_present;
    // Setting this alone does nothing: without stop_present the field is left out of the request.
    bool stop;
    bool stop_present;
} ibit_ramhog_params_t;

// The flags work as in ibit_ramhog_params_t, but readings has none, so the record itself is
// required and a null pointer makes the command return -1.
typedef struct ibit_dram_perf_params_t {
    uint32_t readings; // always sent
    uint8_t cpu_core;
    bool cpu_core_present;
    bool inject;
    bool inject_present;
    uint8_t priority;
    bool priority_present;
} ibit_dram_perf_params_t;

// Four characters and the terminator. The request record and the buffer for the reply both use it,
// so the two change together.
#define TAVIK_LOOPBACK_POINT_SIZE 5

// With present clear the text is ignored and the command goes out without a point.
typedef struct loopback_point_t {
    char point[TAVIK_LOOPBACK_POINT_SIZE];
    bool present;
} loopback_point_t;

typedef struct dram_perf_results_t {
    // 200 * 1024 characters and the terminator; too large to copy onto a small thread stack
    // without thought.
    char ddr_apm_txt[204801];
} dram_perf_results_t;

#define TAVIK_FSCK_LINES 32

// Each line has room for 256 characters and the terminator, which makes the table 32 * 257 = 8224
// bytes.
typedef struct fsck_output_t {
    char output[TAVIK_FSCK_LINES][257];
    // Set from the number readTexts returns for the "output" array.
    int64_t count;
} fsck_output_t;

// 17 * 8 * 16 = 2176 bytes, indexed in the order in which the reply nests its arrays. An entry
// missing from the reply reads 0, so it cannot be told from a reported 0.
typedef struct antenna_diode_faults_t {
    uint8_t faults[17][8][16];
} antenna_diode_faults_t;

// 48 bytes, filled by the same rules as the diode table: low 8 bits of each number, 0 where the
// reply has none.
typedef struct antenna_loopback_faults_t {
    uint8_t faults[12][4];
} antenna_loopback_faults_t;

// The member names double as the JSON keys of the reply, including their case as written, so a
// rename here changes what is read. The array lengths are the limits given to the text reader.
typedef struct radar_versions_t {
    char fpga_build[65];
    char platform[8];
    char bundle_build[257];
    char bsp_build[257];
    char hps_build[33];
    char volmar_serial[65];
    char volmar_revision[17];
    char exciter_serial[65];
    char exciter_revision[17];
    char tx0_serial[65];
    char tx0_revision[17];
    char tx1_serial[65];
    char tx1_revision[17];
    char antenna_serial[65];
    char quenta_version[33];
    char radar_app_sim_version[257];
    char MAC_40G[18];
    bool fused;
    bool production_mode;
    char hw_revision[257];
    char som_uuid[31];
    char ocxo_serial[65];
    char ocxo_revision[17];
    char ocxo_type[33];
    char multiclass_classifier_version[257];
} radar_versions_t;

// Number of rows in the table, shared by the lists of enabled and of all categories.
#define TAVIK_LOG_CATEGORIES 256

typedef struct log_category_list_t {
    // A name has room for 15 characters and the terminator.
    char log_categories[TAVIK_LOG_CATEGORIES][16];
    int64_t count;
} log_category_list_t;

typedef struct log_level_t {
    char level[9];
} log_level_t;

// Three separate texts of up to 1024 characters each, taken from the keys of the same names.
typedef struct time_info_t {
    char tracking[1025];
    char sources[1025];
    char sourcestats[1025];
} time_info_t;

typedef void (*tavik_dram_perf_results_callback)(tavik_context* ctx, int status, int32_t id,
                                                 const dram_perf_results_t* results);
typedef void (*tavik_fsck_output_callback)(tavik_context* ctx, int status, int32_t id,
                                           const fsck_output_t* output);
// The point the radar reports, at most 4 characters.
typedef void (*tavik_loopback_point_callback)(tavik_context* ctx, int status, int32_t id, const char* point);
typedef void (*tavik_antenna_diode_faults_callback)(tavik_context* ctx, int status, int32_t id,
                                                    const antenna_diode_faults_t* faults);
typedef void (*tavik_antenna_loopback_faults_callback)(tavik_context* ctx, int status, int32_t id,
                                                       const antenna_loopback_faults_t* faults);
typedef void (*tavik_versions_callback)(tavik_context* ctx, int status, int32_t id,
                                        const radar_versions_t* versions);
// Serves both list commands. The record does not say which list it holds, so a callback used for
// both has to go by the id.
typedef void (*tavik_log_category_list_callback)(tavik_context* ctx, int status, int32_t id,
                                                 const log_category_list_t* categories);
typedef void (*tavik_log_level_callback)(tavik_context* ctx, int status, int32_t id,
                                         const log_level_t* level);
typedef void (*tavik_time_info_callback)(tavik_context* ctx, int status, int32_t id, const time_info_t* info);

// params may be null; the command is then sent without fields.
int tavik_cmd_ibit_ramhog(tavik_context* ctx, int32_t id, const ibit_ramhog_params_t* params,
                          tavik_status_callback callback);
// params must not be null, as the number of readings comes from it.
int tavik_cmd_ibit_dram_perf(tavik_context* ctx, int32_t id, const ibit_dram_perf_params_t* params,
                             tavik_status_callback callback);
int tavik_cmd_get_ibit_dram_perf_results(tavik_context* ctx, int32_t id,
                                         tavik_dram_perf_results_callback callback);
int tavik_cmd_ibit_fsck(tavik_context* ctx, int32_t id, tavik_fsck_output_callback callback);
// point may be null, which leaves the choice out of the request.
int tavik_cmd_ibit_loopback(tavik_context* ctx, int32_t id, const loopback_point_t* point,
                            tavik_loopback_point_callback callback);
int tavik_cmd_ibit_antenna_diode_check(tavik_context* ctx, int32_t id,
                                       tavik_antenna_diode_faults_callback callback);
int tavik_cmd_ibit_antenna_loopback_check(tavik_context* ctx, int32_t id,
                                          tavik_antenna_loopback_faults_callback callback);
int tavik_cmd_ibit_unleash_watchdog(tavik_context* ctx, int32_t id, tavik_status_callback callback);
int tavik_cmd_ibit_dram_test(tavik_context* ctx, int32_t id, const char* subsystem,
                             tavik_status_callback callback);
int tavik_cmd_get_versions(tavik_context* ctx, int32_t id, tavik_versions_callback callback);
int tavik_cmd_list_enabled_log_categories(tavik_context* ctx, int32_t id,
                                          tavik_log_category_list_callback callback);
int tavik_cmd_list_all_log_categories(tavik_context* ctx, int32_t id,
                                      tavik_log_category_list_callback callback);
int tavik_cmd_get_log_level(tavik_context* ctx, int32_t id, tavik_log_level_callback callback);
int tavik_cmd_set_log_level(tavik_context* ctx, int32_t id, const char* level,
                            tavik_status_callback callback);
int tavik_cmd_enable_log_category(tavik_context* ctx, int32_t id, const char* category,
                                  tavik_status_callback callback);
int tavik_cmd_disable_log_category(tavik_context* ctx, int32_t id, const char* category,
                                   tavik_status_callback callback);
int tavik_cmd_clear_log_overrides(tavik_context* ctx, int32_t id, tavik_status_callback callback);
int tavik_cmd_get_time_info(tavik_context* ctx, int32_t id, tavik_time_info_callback callback);
int tavik_cmd_delete_existing_logs(tavik_context* ctx, int32_t id, tavik_status_callback callback);

// The reply handlers take the raw reply text and the callback as a void*. That pointer must hold
// the callback type of the matching command, since the handler casts it back unchecked.
void tavik_reply_get_ibit_dram_perf_results(tavik_context* ctx, int status, const char* reply,
                                            void* callback);
void tavik_reply_ibit_fsck(tavik_context* ctx, int status, const char* reply, void* callback);
// Calls back with a null point unless the status is OK.
void tavik_reply_ibit_loopback(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_ibit_antenna_diode_check(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_ibit_antenna_loopback_check(tavik_context* ctx, int status, const char* reply,
                                             void* callback);
void tavik_reply_get_versions(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_list_enabled_log_categories(tavik_context* ctx, int status, const char* reply,
                                             void* callback);
void tavik_reply_list_all_log_categories(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_log_level(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_time_info(tavik_context* ctx, int status, const char* reply, void* callback);

#ifdef __cplusplus
}
#endif
