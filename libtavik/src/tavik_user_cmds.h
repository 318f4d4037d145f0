#pragma once
// Command builders (tavik_cmd_<method>) and reply handlers (tavik_reply_<method>) of the control
// port. A builder returns 0 when its request is queued, -1 otherwise, and then never calls back.
// Reply handlers run on the loop thread; a result record lives only while the callback runs.

#include <stdbool.h>
#include <stdint.h>

#include "tavik.h"
#include "tavik_params.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct radar_idn_t {
    char org[33];
    char product[33];
    char serial[14];
    char bundle_version[33];
    char api_version[33];
    char MAC_1G[18];
    char MAC_10G[18];
    char gnss_module_serial[14];
    char camera_serial[14];
    bool enhanced_accelerometer_cal;
} radar_idn_t;

typedef struct session_id_t {
    char session_id[TAVIK_SESSION_ID_SIZE];
} session_id_t;

#define TAVIK_ROLE_LIST_SIZE 256

typedef struct role_list_t {
    char roles[TAVIK_ROLE_LIST_SIZE][TAVIK_ROLE_NAME_SIZE];
    int64_t count;
} role_list_t;

typedef struct authorize_role_params_t {
    char role[TAVIK_ROLE_NAME_SIZE];
    char uuid[TAVIK_SESSION_ID_SIZE];
    char key[TAVIK_AUTH_KEY_SIZE];
} authorize_role_params_t;

typedef struct tavik_gps_data {
    char mode[17];
    char time[65];
    double latitude;
    double epy;
    double longitude;
    double epx;
    double altitude;
    double epv;
    double speed;
    double eps;
    double heading;
    int32_t satsInView;
    int32_t satsUsed;
} tavik_gps_data;

typedef struct tavik_imu_measurement {
    uint64_t systime_ns;
    float accel_x_mg;
    float accel_y_mg;
    float accel_z_mg;
    float gyro_x_dps;
    float gyro_y_dps;
    float gyro_z_dps;
} tavik_imu_measurement;

#define TAVIK_IMU_MEASUREMENTS 200

typedef struct tavik_imu_data {
    int16_t total;
    tavik_imu_measurement measurements[TAVIK_IMU_MEASUREMENTS];
    int64_t count;
    bool data_is_calibrated;
    bool accel_cal_coefficients_exist;
} tavik_imu_data;

typedef struct tavik_imu_data_params {
    bool return_calibrated_data;
    bool present;
} tavik_imu_data_params;

// ---- Kinematics, INS and mission ---------------------------------------------------------------
#define TAVIK_ALTITUDE_TYPE_SIZE 12
#define TAVIK_SENSOR_AGREEMENT_SIZE 129

// Optional altitude datum of the geodetic get commands; "params" is sent empty without it.
typedef struct altitude_type_t {
    char altitude_type[TAVIK_ALTITUDE_TYPE_SIZE];
    bool present;
} altitude_type_t;

typedef struct radar_kinematics_t {
    double latitude_deg;
    double longitude_deg;
    double altitude_m;
    float heading_deg;
    float pitchback_deg;
    float tilt_deg;
    char altitude_type[TAVIK_ALTITUDE_TYPE_SIZE];
    int64_t unix_time_ns;
    bool unix_time_ns_present;
} radar_kinematics_t;

typedef struct reference_kinematics_ecef_t {
    double position_ecef_x;
    double position_ecef_y;
    double position_ecef_z;
    float quaternion_ecef_w;
    float quaternion_ecef_x;
    float quaternion_ecef_y;
    float quaternion_ecef_z;
    float velocity_ecef_x;
    float velocity_ecef_y;
    float velocity_ecef_z;
    float rotation_rate_ecef_x;
    float rotation_rate_ecef_y;
    float rotation_rate_ecef_z;
    float position_relative_to_reference_x;
    bool position_relative_to_reference_x_present;
    float position_relative_to_reference_y;
    bool position_relative_to_reference_y_present;
    float position_relative_to_reference_z;
    bool position_relative_to_reference_z_present;
    float rotation_relative_to_reference_yaw;
    bool rotation_relative_to_reference_yaw_present;
    float rotation_relative_to_reference_pitch;
    bool rotation_relative_to_reference_pitch_present;
    float rotation_relative_to_reference_roll;
    bool rotation_relative_to_reference_roll_present;
    int64_t unix_time_ns;
    bool unix_time_ns_present;
} reference_kinematics_ecef_t;

typedef struct reference_kinematics_geodetic_t {
    double latitude_deg;
    double longitude_deg;
    double altitude_m;
    float yaw_enu_deg;
    float pitch_enu_deg;
    float roll_enu_deg;
    char altitude_type[TAVIK_ALTITUDE_TYPE_SIZE];
    bool altitude_type_present;
    float position_relative_to_reference_x;
    bool position_relative_to_reference_x_present;
    float position_relative_to_reference_y;
    bool position_relative_to_reference_y_present;
    float position_relative_to_reference_z;
    bool position_relative_to_reference_z_present;
    float rotation_relative_to_reference_yaw;
    bool rotation_relative_to_reference_yaw_present;
    float rotation_relative_to_reference_pitch;
    bool rotation_relative_to_reference_pitch_present;
    float rotation_relative_to_reference_roll;
    bool rotation_relative_to_reference_roll_present;
    int64_t unix_time_ns;
    bool unix_time_ns_present;
} reference_kinematics_geodetic_t;

typedef struct kinematics_ack_t {
    uint64_t kinematics_id;
    char kinematics_sensor_agreement[TAVIK_SENSOR_AGREEMENT_SIZE];
} kinematics_ack_t;

typedef struct radar_kinematics_info_t {
    double latitude_deg;
    double longitude_deg;
    double altitude_m;
    float heading_deg;
    float pitchback_deg;
    float tilt_deg;
    char altitude_type[TAVIK_ALTITUDE_TYPE_SIZE];
    uint64_t kinematics_id;
    char kinematics_sensor_agreement[TAVIK_SENSOR_AGREEMENT_SIZE];
} radar_kinematics_info_t;

typedef struct radar_kinematics_geodetic_t {
    double latitude_deg;
    double longitude_deg;
    double altitude_m;
    float yaw_enu_deg;
    float pitch_enu_deg;
    float roll_enu_deg;
    char altitude_type[TAVIK_ALTITUDE_TYPE_SIZE];
    uint64_t kinematics_id;
    char kinematics_sensor_agreement[TAVIK_SENSOR_AGREEMENT_SIZE];
} radar_kinematics_geodetic_t;

typedef struct radar_kinematics_ecef_t {
    double position_ecef_x;
    double position_ecef_y;
    double position_ecef_z;
    double quaternion_ecef_w;
    double quaternion_ecef_x;
    double quaternion_ecef_y;
    double quaternion_ecef_z;
    double velocity_ecef_x;
    double velocity_ecef_y;
    double velocity_ecef_z;
    double rotation_rate_ecef_x;
    double rotation_rate_ecef_y;
    double rotation_rate_ecef_z;
    uint64_t kinematics_id;
    char kinematics_sensor_agreement[TAVIK_SENSOR_AGREEMENT_SIZE];
} radar_kinematics_ecef_t;

typedef struct reference_kinematics_ecef_info_t {
    double position_ecef_x;
    double position_ecef_y;
    double position_ecef_z;
    double quaternion_ecef_w;
    double quaternion_ecef_x;
    double quaternion_ecef_y;
    double quaternion_ecef_z;
    double velocity_ecef_x;
    double velocity_ecef_y;
    double velocity_ecef_z;
    double rotation_rate_ecef_x;
    double rotation_rate_ecef_y;
    double rotation_rate_ecef_z;
    double position_relative_to_reference_x;
    double position_relative_to_reference_y;
    double position_relative_to_reference_z;
    double rotation_relative_to_reference_yaw;
    double rotation_relative_to_reference_pitch;
    double rotation_relative_to_reference_roll;
    uint64_t kinematics_id;
    char kinematics_sensor_agreement[TAVIK_SENSOR_AGREEMENT_SIZE];
} reference_kinematics_ecef_info_t;

typedef struct reference_kinematics_geodetic_info_t {
    double latitude_deg;
    double longitude_deg;
    double altitude_m;
    float yaw_enu_deg;
    float pitch_enu_deg;
    float roll_enu_deg;
    char altitude_type[TAVIK_ALTITUDE_TYPE_SIZE];
    double position_relative_to_reference_x;
    double position_relative_to_reference_y;
    double position_relative_to_reference_z;
    double rotation_relative_to_reference_yaw;
    double rotation_relative_to_reference_pitch;
    double rotation_relative_to_reference_roll;
    uint64_t kinematics_id;
    char kinematics_sensor_agreement[TAVIK_SENSOR_AGREEMENT_SIZE];
} reference_kinematics_geodetic_info_t;

typedef struct ins_data_t {
    bool valid_solution;
    double latitude_deg;
    double longitude_deg;
    double altitude_m;
    char altitude_type[TAVIK_ALTITUDE_TYPE_SIZE];
    float heading_deg;
    float pitchback_deg;
    float tilt_deg;
    double quaternion_ecef_w;
    double quaternion_ecef_x;
    double quaternion_ecef_y;
    double quaternion_ecef_z;
    bool enhanced_accelerometer_cal;
} ins_data_t;

typedef struct mission_t {
    char mission[14];
} mission_t;

// Only the number of missions the radar lists.
typedef struct mission_list_t {
    int64_t count;
} mission_list_t;

// ---- System time -------------------------------------------------------------------------------
typedef struct systime_t {
    int64_t time_unix_ns;
    char time_reference[9];
    bool PPS;
    bool NMEA;
    bool NTP1;
    bool NTP2;
    bool NTP3;
} systime_t;

// ---- Service, mode, fault, deprecation and radar log -------------------------------------------
typedef struct deprecation_query_t {
    uint16_t index;
    bool index_present;
    uint16_t count;
    bool count_present;
} deprecation_query_t;

typedef struct radar_mode_t {
    char mode[22];
} radar_mode_t;

typedef struct fault_info_t {
    bool faulted;
    char reason[1025];
    char origin[33];
    uint64_t timestamp;
} fault_info_t;

#define TAVIK_DEPRECATION_ENTRIES 50

typedef struct deprecation_entry_t {
    char deprecation[49];
    char name[65];
    char announced_version[33];
    char effective_version[33];
    char description[513];
} deprecation_entry_t;

typedef struct deprecation_list_t {
    deprecation_entry_t entries[TAVIK_DEPRECATION_ENTRIES];
    uint64_t count;
    uint16_t total;
} deprecation_list_t;

#define TAVIK_RADAR_LOGS_SIZE 2000001

typedef struct radar_logs_t {
    char logs_data[TAVIK_RADAR_LOGS_SIZE];
} radar_logs_t;

typedef void (*tavik_status_callback)(tavik_context* ctx, int status, int32_t id);
typedef void (*tavik_idn_callback)(tavik_context* ctx, int status, int32_t id, const radar_idn_t* idn);
typedef void (*tavik_session_id_callback)(tavik_context* ctx, int status, int32_t id,
                                          const session_id_t* session);
typedef void (*tavik_role_list_callback)(tavik_context* ctx, int status, int32_t id,
                                         const role_list_t* roles);
typedef void (*tavik_gps_data_callback)(tavik_context* ctx, int status, int32_t id,
                                        const tavik_gps_data* gps);
typedef void (*tavik_imu_data_callback)(tavik_context* ctx, int status, int32_t id,
                                        const tavik_imu_data* imu);

typedef void (*tavik_kinematics_ack_callback)(tavik_context* ctx, int status, int32_t id,
                                              const kinematics_ack_t* ack);
typedef void (*tavik_radar_kinematics_info_callback)(tavik_context* ctx, int status, int32_t id,
                                                     const radar_kinematics_info_t* info);
typedef void (*tavik_radar_kinematics_geodetic_callback)(tavik_context* ctx, int status, int32_t id,
                                                         const radar_kinematics_geodetic_t* info);
typedef void (*tavik_radar_kinematics_ecef_callback)(tavik_context* ctx, int status, int32_t id,
                                                     const radar_kinematics_ecef_t* info);
typedef void (*tavik_reference_kinematics_ecef_info_callback)(tavik_context* ctx, int status, int32_t id,
                                                              const reference_kinematics_ecef_info_t* info);
typedef void (*tavik_reference_kinematics_geodetic_info_callback)(
    tavik_context* ctx, int status, int32_t id, const reference_kinematics_geodetic_info_t* info);
typedef void (*tavik_ins_data_callback)(tavik_context* ctx, int status, int32_t id, const ins_data_t* ins);
typedef void (*tavik_mission_callback)(tavik_context* ctx, int status, int32_t id, const mission_t* mission);
typedef void (*tavik_mission_list_callback)(tavik_context* ctx, int status, int32_t id,
                                            const mission_list_t* missions);
typedef void (*tavik_zone_mask_list_callback)(tavik_context* ctx, int status, int32_t id,
                                              const zone_mask_list_t* zones);
typedef void (*tavik_systime_callback)(tavik_context* ctx, int status, int32_t id, const systime_t* time);
typedef void (*tavik_sys_params_info_callback)(tavik_context* ctx, int status, int32_t id,
                                               const sys_params_info_t* info);
typedef void (*tavik_net_params_info_callback)(tavik_context* ctx, int status, int32_t id,
                                               const net_params_info_t* info);
typedef void (*tavik_radar_app_params_callback)(tavik_context* ctx, int status, int32_t id,
                                                const tavik_radar_app_params_reply* reply);
typedef void (*tavik_radar_mode_callback)(tavik_context* ctx, int status, int32_t id,
                                          const radar_mode_t* mode);
typedef void (*tavik_fault_info_callback)(tavik_context* ctx, int status, int32_t id,
                                          const fault_info_t* fault);
typedef void (*tavik_deprecation_list_callback)(tavik_context* ctx, int status, int32_t id,
                                                const deprecation_list_t* list);
typedef void (*tavik_radar_logs_callback)(tavik_context* ctx, int status, int32_t id,
                                          const radar_logs_t* logs);

int tavik_cmd_get_idn(tavik_context* ctx, int32_t id, tavik_idn_callback callback);
int tavik_cmd_get_session_id(tavik_context* ctx, int32_t id, tavik_session_id_callback callback);
int tavik_cmd_list_authorized_roles(tavik_context* ctx, int32_t id, tavik_role_list_callback callback);
int tavik_cmd_authorize_role(tavik_context* ctx, int32_t id, const authorize_role_params_t* params,
                             tavik_status_callback callback);
int tavik_cmd_get_gps_data(tavik_context* ctx, int32_t id, tavik_gps_data_callback callback);
int tavik_cmd_get_imu_data(tavik_context* ctx, int32_t id, const tavik_imu_data_params* params,
                           tavik_imu_data_callback callback);
int tavik_cmd_reset_radar_params(tavik_context* ctx, int32_t id, tavik_status_callback callback);

// Kinematics, INS and mission.
int tavik_cmd_set_radar_kinematics(tavik_context* ctx, int32_t id, const radar_kinematics_t* params,
                                   tavik_kinematics_ack_callback callback);
int tavik_cmd_set_reference_kinematics_ecef(tavik_context* ctx, int32_t id,
                                            const reference_kinematics_ecef_t* params,
                                            tavik_kinematics_ack_callback callback);
int tavik_cmd_set_reference_kinematics_geodetic(tavik_context* ctx, int32_t id,
                                                const reference_kinematics_geodetic_t* params,
                                                tavik_kinematics_ack_callback callback);
int tavik_cmd_get_radar_kinematics(tavik_context* ctx, int32_t id, const altitude_type_t* params,
                                   tavik_radar_kinematics_info_callback callback);
int tavik_cmd_get_reference_kinematics_ecef(tavik_context* ctx, int32_t id,
                                            tavik_reference_kinematics_ecef_info_callback callback);
int tavik_cmd_get_reference_kinematics_geodetic(tavik_context* ctx, int32_t id, const altitude_type_t* params,
                                                tavik_reference_kinematics_geodetic_info_callback callback);
int tavik_cmd_get_radar_kinematics_ecef(tavik_context* ctx, int32_t id,
                                        tavik_radar_kinematics_ecef_callback callback);
int tavik_cmd_get_radar_kinematics_geodetic(tavik_context* ctx, int32_t id, const altitude_type_t* params,
                                            tavik_radar_kinematics_geodetic_callback callback);
int tavik_cmd_get_ins_data(tavik_context* ctx, int32_t id, const altitude_type_t* params,
                           tavik_ins_data_callback callback);
int tavik_cmd_configure_mission(tavik_context* ctx, int32_t id, const char* mission,
                                tavik_status_callback callback);
int tavik_cmd_get_mission(tavik_context* ctx, int32_t id, tavik_mission_callback callback);
int tavik_cmd_list_missions(tavik_context* ctx, int32_t id, tavik_mission_list_callback callback);

// Zone masks, system time and reboot. Counts above 32 are taken as 32.
int tavik_cmd_get_zone_mask(tavik_context* ctx, int32_t id, tavik_zone_mask_list_callback callback);
int tavik_cmd_insert_zone_mask(tavik_context* ctx, int32_t id, const zone_mask_list_t* zones,
                               tavik_status_callback callback);
int tavik_cmd_remove_zone_mask(tavik_context* ctx, int32_t id, const zone_mask_id_list_t* ids,
                               tavik_status_callback callback);
int tavik_cmd_clear_zone_mask(tavik_context* ctx, int32_t id, tavik_status_callback callback);
int tavik_cmd_set_systime(tavik_context* ctx, int32_t id, int64_t time_unix_ns,
                          tavik_status_callback callback);
int tavik_cmd_get_systime(tavik_context* ctx, int32_t id, tavik_systime_callback callback);
int tavik_cmd_reboot(tavik_context* ctx, int32_t id, tavik_status_callback callback);

// System and network parameter groups; a get reply fills the role groups the session holds.
int tavik_cmd_set_sys(tavik_context* ctx, int32_t id, const sys_params_t* params,
                      tavik_status_callback callback);
int tavik_cmd_get_sys(tavik_context* ctx, int32_t id, tavik_sys_params_info_callback callback);
int tavik_cmd_get_sys_deltas(tavik_context* ctx, int32_t id, tavik_sys_params_info_callback callback);
int tavik_cmd_set_net(tavik_context* ctx, int32_t id, const net_params_t* params,
                      tavik_status_callback callback);
int tavik_cmd_get_net(tavik_context* ctx, int32_t id, tavik_net_params_info_callback callback);
int tavik_cmd_get_net_deltas(tavik_context* ctx, int32_t id, tavik_net_params_info_callback callback);

// Radar-application parameters and the operating mode.
int tavik_cmd_set(tavik_context* ctx, int32_t id, const radar_app_params_t* params,
                  tavik_status_callback callback);
int tavik_cmd_get(tavik_context* ctx, int32_t id, tavik_radar_app_params_callback callback);
int tavik_cmd_get_deltas(tavik_context* ctx, int32_t id, tavik_radar_app_params_callback callback);
int tavik_cmd_mode_set_start(tavik_context* ctx, int32_t id, tavik_status_callback callback);
int tavik_cmd_mode_set_stop(tavik_context* ctx, int32_t id, tavik_status_callback callback);

// Service, fault, mode, deprecation roadmap and radar log.
int tavik_cmd_enter_service(tavik_context* ctx, int32_t id, tavik_status_callback callback);
int tavik_cmd_exit_service(tavik_context* ctx, int32_t id, tavik_status_callback callback);
int tavik_cmd_exit_fault_mode(tavik_context* ctx, int32_t id, tavik_status_callback callback);
int tavik_cmd_get_radar_mode(tavik_context* ctx, int32_t id, tavik_radar_mode_callback callback);
int tavik_cmd_query_fault(tavik_context* ctx, int32_t id, tavik_fault_info_callback callback);
int tavik_cmd_list_deprecation_roadmap(tavik_context* ctx, int32_t id, const deprecation_query_t* query,
                                       tavik_deprecation_list_callback callback);
int tavik_cmd_get_radar_logs(tavik_context* ctx, int32_t id, tavik_radar_logs_callback callback);

// Reply handlers; the last argument is the caller's callback given to the builder.
void tavik_reply_status(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_idn(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_session_id(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_list_authorized_roles(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_gps_data(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_imu_data(tavik_context* ctx, int status, const char* reply, void* callback);

void tavik_reply_set_radar_kinematics(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_set_reference_kinematics_ecef(tavik_context* ctx, int status, const char* reply,
                                               void* callback);
void tavik_reply_set_reference_kinematics_geodetic(tavik_context* ctx, int status, const char* reply,
                                                   void* callback);
void tavik_reply_get_radar_kinematics(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_reference_kinematics_ecef(tavik_context* ctx, int status, const char* reply,
                                               void* callback);
void tavik_reply_get_reference_kinematics_geodetic(tavik_context* ctx, int status, const char* reply,
                                                   void* callback);
void tavik_reply_get_radar_kinematics_ecef(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_radar_kinematics_geodetic(tavik_context* ctx, int status, const char* reply,
                                               void* callback);
void tavik_reply_get_ins_data(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_mission(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_list_missions(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_zone_mask(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_systime(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_sys(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_sys_deltas(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_net(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_net_deltas(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_deltas(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_radar_mode(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_query_fault(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_list_deprecation_roadmap(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_radar_logs(tavik_context* ctx, int status, const char* reply, void* callback);

#ifdef __cplusplus
}
#endif
