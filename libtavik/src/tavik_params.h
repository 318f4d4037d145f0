#pragma once
// Parameter records of a Brenvo radar: the system, network and radar-application groups as the
// set commands send them (every field a value followed by its present flag), the records that the
// get commands fill by role, and the clear and name:value fill functions.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "tavik_radar_app_table.h"
#include "tavik_sys_net_tables.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Shared pieces -----------------------------------------------------------------------------
#define TAVIK_ZONE_MASKS 32
#define TAVIK_ZONE_POINTS 32
#define TAVIK_RFFE_CAL_ENTRIES 22

typedef struct tavik_zone_point {
    float latitude_deg;
    float longitude_deg;
} tavik_zone_point;

typedef struct zone_mask_t {
    uint32_t id;
    tavik_zone_point coordinates[TAVIK_ZONE_POINTS];
    uint64_t coordinate_count; // vertices in use; more than 32 counts as 32
    float agl_max;
} zone_mask_t;

typedef struct zone_mask_list_t {
    zone_mask_t zones[TAVIK_ZONE_MASKS];
    uint64_t zone_count; // zones in use; more than 32 counts as 32
} zone_mask_list_t;

typedef struct zone_mask_id_list_t {
    uint32_t ids[TAVIK_ZONE_MASKS];
    uint64_t count; // more than 32 counts as 32
} zone_mask_id_list_t;

typedef struct tavik_float_array3 {
    float values[3];
    uint64_t count;
} tavik_float_array3;

typedef struct tavik_float_array4 {
    float values[4];
    uint64_t count;
} tavik_float_array4;

typedef struct tavik_float_array5 {
    float values[5];
    uint64_t count;
} tavik_float_array5;

typedef struct tavik_complex {
    float real;
    float imag;
} tavik_complex;

typedef struct tavik_complex_array4 {
    tavik_complex values[4];
    uint64_t count;
} tavik_complex_array4;

typedef struct rffe_cal_coeff_t {
    tavik_complex_array4 ch_a_stc_state_array;
    tavik_complex_array4 ch_b_stc_state_array;
    tavik_complex_array4 ch_g_stc_state_array;
    tavik_complex_array4 ch_a_sfb_state_array;
    tavik_complex_array4 ch_b_sfb_state_array;
    tavik_complex_array4 ch_g_sfb_state_array;
    tavik_float_array5 udcx_temp_sensor_array;
    uint64_t timestamp;
} rffe_cal_coeff_t;

typedef struct rffe_cal_coeff_list_t {
    rffe_cal_coeff_t entries[TAVIK_RFFE_CAL_ENTRIES];
    uint64_t count;
} rffe_cal_coeff_list_t;

typedef struct tavik_process_noise_enu {
    tavik_float_array3 ekf_model_0;
} tavik_process_noise_enu;

// Value member of each kind in the tables.
#define TAVIK_VALUE_F32(name, n) float name
#define TAVIK_VALUE_U32(name, n) uint32_t name
#define TAVIK_VALUE_U16(name, n) uint16_t name
#define TAVIK_VALUE_U8(name, n) uint8_t name
#define TAVIK_VALUE_BOOL(name, n) bool name
#define TAVIK_VALUE_TEXT(name, n) char name[n]
#define TAVIK_VALUE_F32X4(name, n) tavik_float_array4 name
#define TAVIK_VALUE_ZONES(name, n) zone_mask_list_t name
#define TAVIK_VALUE_NOISE(name, n) tavik_process_noise_enu name
#define TAVIK_VALUE_RFFE(name, n) rffe_cal_coeff_list_t name

// A parameter of a set record: its value, then whether the set command sends it.
#define TAVIK_PARAM_SLOT(kind, key, group, n)                                                                \
    struct {                                                                                                 \
        TAVIK_VALUE_##kind(value, n);                                                                        \
        bool present;                                                                                        \
    } key;

// A member of a read-back record, by the group or read-back class it belongs to.
#define TAVIK_MEMBER_IF_YES(kind, key, n) TAVIK_VALUE_##kind(key, n);
#define TAVIK_MEMBER_IF_NO(kind, key, n)

// ---- System parameters -------------------------------------------------------------------------
typedef struct sys_params_t {
    TAVIK_SYS_PARAMS(TAVIK_PARAM_SLOT)
} sys_params_t;

#define TAVIK_IN_PUBLIC_P YES
#define TAVIK_IN_PUBLIC_SI NO
#define TAVIK_IN_PUBLIC_I NO
#define TAVIK_IN_SUPER_USER_P NO
#define TAVIK_IN_SUPER_USER_SI YES
#define TAVIK_IN_SUPER_USER_I NO
#define TAVIK_IN_INTERNAL_P NO
#define TAVIK_IN_INTERNAL_SI YES
#define TAVIK_IN_INTERNAL_I YES
#define TAVIK_PASTE_(a, b) a##b
#define TAVIK_PASTE(a, b) TAVIK_PASTE_(a, b)
#define TAVIK_PUBLIC_MEMBER(kind, key, group, n)                                                             \
    TAVIK_PASTE(TAVIK_MEMBER_IF_, TAVIK_IN_PUBLIC_##group)(kind, key, n)
#define TAVIK_SUPER_USER_MEMBER(kind, key, group, n)                                                         \
    TAVIK_PASTE(TAVIK_MEMBER_IF_, TAVIK_IN_SUPER_USER_##group)(kind, key, n)
#define TAVIK_INTERNAL_MEMBER(kind, key, group, n)                                                           \
    TAVIK_PASTE(TAVIK_MEMBER_IF_, TAVIK_IN_INTERNAL_##group)(kind, key, n)

typedef struct sys_params_public_t {
    TAVIK_SYS_PARAMS(TAVIK_PUBLIC_MEMBER)
} sys_params_public_t;
typedef struct sys_params_super_user_t {
    TAVIK_SYS_PARAMS(TAVIK_SUPER_USER_MEMBER)
} sys_params_super_user_t;
typedef struct sys_params_internal_t {
    TAVIK_SYS_PARAMS(TAVIK_INTERNAL_MEMBER)
} sys_params_internal_t;

// Result of get_sys and get_sys_deltas: a group stays cleared unless the session holds its role.
typedef struct sys_params_info_t {
    sys_params_public_t public_params;
    sys_params_super_user_t super_user; // SUPER_USER
    sys_params_internal_t internal;     // CORVANE_ONLY
} sys_params_info_t;

// ---- Network parameters ------------------------------------------------------------------------
typedef struct net_params_t {
    TAVIK_NET_PARAMS(TAVIK_PARAM_SLOT)
} net_params_t;

typedef struct net_params_public_t {
    TAVIK_NET_PARAMS(TAVIK_PUBLIC_MEMBER)
} net_params_public_t;
typedef struct net_params_super_user_t {
    TAVIK_NET_PARAMS(TAVIK_SUPER_USER_MEMBER)
} net_params_super_user_t;
typedef struct net_params_internal_t {
    TAVIK_NET_PARAMS(TAVIK_INTERNAL_MEMBER)
} net_params_internal_t;

// Result of get_net and get_net_deltas.
typedef struct net_params_info_t {
    net_params_public_t public_params;
    net_params_super_user_t super_user; // SUPER_USER
    net_params_internal_t internal;     // CORVANE_ONLY
} net_params_info_t;

// ---- Radar-application parameters --------------------------------------------------------------
typedef struct radar_app_params_t {
    TAVIK_RADAR_APP_PARAMS(TAVIK_PARAM_SLOT)
} radar_app_params_t;

#define TAVIK_IN_USER_FIRST_U YES
#define TAVIK_IN_USER_FIRST_S NO
#define TAVIK_IN_USER_FIRST_F NO
#define TAVIK_IN_USER_FIRST_FX NO
#define TAVIK_IN_USER_FIRST_N NO
#define TAVIK_IN_USER_SECOND_U NO
#define TAVIK_IN_USER_SECOND_S YES
#define TAVIK_IN_USER_SECOND_F NO
#define TAVIK_IN_USER_SECOND_FX NO
#define TAVIK_IN_USER_SECOND_N YES
#define TAVIK_IN_FULL_U NO
#define TAVIK_IN_FULL_S YES
#define TAVIK_IN_FULL_F YES
#define TAVIK_IN_FULL_FX YES
#define TAVIK_IN_FULL_N YES
#define TAVIK_USER_FIRST_MEMBER(kind, key, rb, n)                                                            \
    TAVIK_PASTE(TAVIK_MEMBER_IF_, TAVIK_IN_USER_FIRST_##rb)(kind, key, n)
#define TAVIK_USER_SECOND_MEMBER(kind, key, rb, n)                                                           \
    TAVIK_PASTE(TAVIK_MEMBER_IF_, TAVIK_IN_USER_SECOND_##rb)(kind, key, n)
#define TAVIK_FULL_MEMBER(kind, key, rb, n) TAVIK_PASTE(TAVIK_MEMBER_IF_, TAVIK_IN_FULL_##rb)(kind, key, n)

// What any session reads, then what a super user reads.
typedef struct tavik_radar_app_user_params {
    TAVIK_RADAR_APP_PARAMS(TAVIK_USER_FIRST_MEMBER)
    TAVIK_RADAR_APP_PARAMS(TAVIK_USER_SECOND_MEMBER)
} tavik_radar_app_user_params;

// Everything but the parameters every session reads; filled for CORVANE_ONLY.
typedef struct tavik_radar_app_full_params {
    TAVIK_RADAR_APP_PARAMS(TAVIK_FULL_MEMBER)
} tavik_radar_app_full_params;

// Result of get and get_deltas.
typedef struct tavik_radar_app_params_reply {
    tavik_radar_app_user_params user;
    tavik_radar_app_full_params full;
} tavik_radar_app_params_reply;

// ---- Functions ---------------------------------------------------------------------------------
void tavik_init_sys_params(sys_params_t* params);
void tavik_init_net_params(net_params_t* params);
void tavik_init_radar_app_params(radar_app_params_t* params);

// Clear the record, then apply each "name:value" text in order. Returns count when every text was
// applied, else the index of the first text refused (unknown name, no value, a value outside the
// field's range or one that goes on past a further ':', or a compound field); the record is then
// cleared again. A bool that is neither
// "true" nor "false" is logged and leaves only its own field absent.
size_t tavik_parse_sys_params(sys_params_t* params, const char* const* texts, size_t count);
size_t tavik_parse_net_params(net_params_t* params, const char* const* texts, size_t count);
size_t tavik_parse_radar_app_params(radar_app_params_t* params, const char* const* texts, size_t count);

#ifdef __cplusplus
}
#endif
