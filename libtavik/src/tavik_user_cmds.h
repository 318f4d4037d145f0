#pragma once
// Command builders (tavik_cmd_<method>) and reply handlers (tavik_reply_<method>) of the control
// port. A builder returns 0 when its request is queued, -1 otherwise, and then never calls back.
// Reply handlers run on the loop thread; a result record lives only while the callback runs.

#include <stdbool.h>
#include <stdint.h>

#include "tavik.h"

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

int tavik_cmd_get_idn(tavik_context* ctx, int32_t id, tavik_idn_callback callback);
int tavik_cmd_get_session_id(tavik_context* ctx, int32_t id, tavik_session_id_callback callback);
int tavik_cmd_list_authorized_roles(tavik_context* ctx, int32_t id, tavik_role_list_callback callback);
int tavik_cmd_authorize_role(tavik_context* ctx, int32_t id, const authorize_role_params_t* params,
                             tavik_status_callback callback);
int tavik_cmd_get_gps_data(tavik_context* ctx, int32_t id, tavik_gps_data_callback callback);
int tavik_cmd_get_imu_data(tavik_context* ctx, int32_t id, const tavik_imu_data_params* params,
                           tavik_imu_data_callback callback);
int tavik_cmd_reset_radar_params(tavik_context* ctx, int32_t id, tavik_status_callback callback);

// Reply handlers; the last argument is the caller's callback given to the builder.
void tavik_reply_status(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_idn(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_session_id(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_list_authorized_roles(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_gps_data(tavik_context* ctx, int status, const char* reply, void* callback);
void tavik_reply_get_imu_data(tavik_context* ctx, int status, const char* reply, void* callback);

#ifdef __cplusplus
}
#endif
