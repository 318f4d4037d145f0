// Commands of the control port: identity, session id, roles and authorisation, GPS, IMU and the
// reset of the radar parameters, with their reply handlers.

#include "tavik_user_cmds.h"

#include <cstring>
#include <string>

#include "helpers.h"
#include "tavik_internal.h"
#include "tavik_log.h"

namespace {

template <typename Callback> void* asUserData(Callback callback) {
    return reinterpret_cast<void*>(callback);
}

template <typename Callback> Callback asCallback(void* userData) {
    return reinterpret_cast<Callback>(userData);
}

cJSON* beginRequest(tavik_context* ctx, int32_t id, const char* method) {
    if (ctx == nullptr) {
        return nullptr;
    }
    TAVIK_DEBUG("%s", method);
    return tavik_request_new(id, method);
}

int sendWithoutParams(tavik_context* ctx, int32_t id, const char* method, tavik_response_callback handler,
                      void* callback) {
    cJSON* request = beginRequest(ctx, id, method);
    if (request == nullptr) {
        return -1;
    }
    return tavik_request_send(ctx, request, handler, callback);
}

// Text of a fixed field up to its terminator, or its whole width when a caller left none.
std::string fieldText(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

} // namespace

int tavik_queue_authorize_role(tavik_context* ctx, int32_t id, const authorize_role_params_t* params,
                               tavik_response_callback handler, void* user_data) {
    if (params == nullptr) {
        return -1;
    }
    cJSON* request = beginRequest(ctx, id, "authorize_role");
    if (request == nullptr) {
        return -1;
    }
    cJSON* p = cJSON_AddObjectToObject(request, "params");
    if (p == nullptr ||
        cJSON_AddStringToObject(p, "role", fieldText(params->role, sizeof params->role).c_str()) == nullptr ||
        cJSON_AddStringToObject(p, "uuid", fieldText(params->uuid, sizeof params->uuid).c_str()) == nullptr ||
        cJSON_AddStringToObject(p, "key", fieldText(params->key, sizeof params->key).c_str()) == nullptr) {
        cJSON_Delete(request);
        return -1;
    }
    return tavik_request_send(ctx, request, handler, user_data);
}

extern "C" {

int tavik_cmd_get_idn(tavik_context* ctx, int32_t id, tavik_idn_callback callback) {
    return sendWithoutParams(ctx, id, "get_idn", tavik_reply_get_idn, asUserData(callback));
}

int tavik_cmd_get_session_id(tavik_context* ctx, int32_t id, tavik_session_id_callback callback) {
    return sendWithoutParams(ctx, id, "get_session_id", tavik_reply_get_session_id, asUserData(callback));
}

int tavik_cmd_list_authorized_roles(tavik_context* ctx, int32_t id, tavik_role_list_callback callback) {
    return sendWithoutParams(ctx, id, "list_authorized_roles", tavik_reply_list_authorized_roles,
                             asUserData(callback));
}

int tavik_cmd_authorize_role(tavik_context* ctx, int32_t id, const authorize_role_params_t* params,
                             tavik_status_callback callback) {
    return tavik_queue_authorize_role(ctx, id, params, tavik_reply_status, asUserData(callback));
}

int tavik_cmd_get_gps_data(tavik_context* ctx, int32_t id, tavik_gps_data_callback callback) {
    return sendWithoutParams(ctx, id, "get_gps_data", tavik_reply_get_gps_data, asUserData(callback));
}

int tavik_cmd_get_imu_data(tavik_context* ctx, int32_t id, const tavik_imu_data_params* params,
                           tavik_imu_data_callback callback) {
    cJSON* request = beginRequest(ctx, id, "get_imu_data");
    if (request == nullptr) {
        return -1;
    }
    cJSON* p = cJSON_AddObjectToObject(request, "params");
    if (p == nullptr ||
        (params != nullptr && params->present &&
         cJSON_AddBoolToObject(p, "return_calibrated_data", params->return_calibrated_data) == nullptr)) {
        cJSON_Delete(request);
        return -1;
    }
    return tavik_request_send(ctx, request, tavik_reply_get_imu_data, asUserData(callback));
}

int tavik_cmd_reset_radar_params(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return sendWithoutParams(ctx, id, "reset_radar_params", tavik_reply_status, asUserData(callback));
}

void tavik_reply_status(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, nullptr);
    tavik_reply_close(&parsed);
    if (callback != nullptr) {
        asCallback<tavik_status_callback>(callback)(ctx, parsed.status, parsed.id);
    }
}

void tavik_reply_get_idn(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, "get_idn");
    radar_idn_t idn{};
    if (parsed.status == TAVIK_STATUS_OK) {
        const cJSON* r = parsed.result;
        tavik_json_text(idn.org, sizeof idn.org, r, "org");
        tavik_json_text(idn.product, sizeof idn.product, r, "product");
        tavik_json_text(idn.serial, sizeof idn.serial, r, "serial");
        tavik_json_text(idn.bundle_version, sizeof idn.bundle_version, r, "bundle_version");
        tavik_json_text(idn.api_version, sizeof idn.api_version, r, "api_version");
        tavik_json_text(idn.MAC_1G, sizeof idn.MAC_1G, r, "MAC_1G");
        tavik_json_text(idn.MAC_10G, sizeof idn.MAC_10G, r, "MAC_10G");
        tavik_json_text(idn.gnss_module_serial, sizeof idn.gnss_module_serial, r, "gnss_module_serial");
        tavik_json_text(idn.camera_serial, sizeof idn.camera_serial, r, "camera_serial");
        idn.enhanced_accelerometer_cal = tavik_json_true(r, "enhanced_accelerometer_cal");
    }
    tavik_reply_close(&parsed);
    if (callback != nullptr) {
        asCallback<tavik_idn_callback>(callback)(ctx, parsed.status, parsed.id,
                                                 parsed.status == TAVIK_STATUS_OK ? &idn : nullptr);
    }
}

void tavik_reply_get_session_id(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, "get_session_id");
    session_id_t session{};
    if (parsed.status == TAVIK_STATUS_OK) {
        tavik_json_text(session.session_id, sizeof session.session_id, parsed.result, "session_id");
    }
    tavik_reply_close(&parsed);
    if (callback != nullptr) {
        asCallback<tavik_session_id_callback>(callback)(
            ctx, parsed.status, parsed.id, parsed.status == TAVIK_STATUS_OK ? &session : nullptr);
    }
}

void tavik_reply_list_authorized_roles(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, "list_authorized_roles");
    role_list_t roles{};
    if (parsed.status == TAVIK_STATUS_OK) {
        const cJSON* element = nullptr;
        cJSON_ArrayForEach(element, cJSON_GetObjectItem(parsed.result, "roles")) {
            if (roles.count >= TAVIK_ROLE_LIST_SIZE) {
                break;
            }
            tavik_copy_string(roles.roles[roles.count], cJSON_GetStringValue(element), TAVIK_ROLE_NAME_SIZE);
            roles.count++;
        }
    }
    tavik_reply_close(&parsed);
    if (callback != nullptr) {
        asCallback<tavik_role_list_callback>(callback)(ctx, parsed.status, parsed.id,
                                                       parsed.status == TAVIK_STATUS_OK ? &roles : nullptr);
    }
}

void tavik_reply_get_gps_data(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, "get_gps_data");
    tavik_gps_data gps{};
    if (parsed.status == TAVIK_STATUS_OK) {
        const cJSON* r = parsed.result;
        tavik_json_text(gps.mode, sizeof gps.mode, r, "mode");
        tavik_json_text(gps.time, sizeof gps.time, r, "time");
        gps.latitude = tavik_json_double(r, "latitude");
        gps.epy = tavik_json_double(r, "epy");
        gps.longitude = tavik_json_double(r, "longitude");
        gps.epx = tavik_json_double(r, "epx");
        gps.altitude = tavik_json_double(r, "altitude");
        gps.epv = tavik_json_double(r, "epv");
        gps.speed = tavik_json_double(r, "speed");
        gps.eps = tavik_json_double(r, "eps");
        gps.heading = tavik_json_double(r, "heading");
        gps.satsInView = tavik_json_i32(r, "satsInView");
        gps.satsUsed = tavik_json_i32(r, "satsUsed");
    }
    tavik_reply_close(&parsed);
    if (callback != nullptr) {
        asCallback<tavik_gps_data_callback>(callback)(ctx, parsed.status, parsed.id,
                                                      parsed.status == TAVIK_STATUS_OK ? &gps : nullptr);
    }
}

void tavik_reply_get_imu_data(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, "get_imu_data");
    tavik_imu_data imu{};
    if (parsed.status == TAVIK_STATUS_OK) {
        const cJSON* data = cJSON_GetObjectItem(parsed.result, "imu_data");
        imu.total = tavik_json_i16(data, "total");
        const cJSON* element = nullptr;
        cJSON_ArrayForEach(element, cJSON_GetObjectItem(data, "imu_measurement_array")) {
            if (imu.count >= TAVIK_IMU_MEASUREMENTS) {
                break;
            }
            tavik_imu_measurement& m = imu.measurements[imu.count];
            m.systime_ns = tavik_json_u64(element, "systime_ns");
            m.accel_x_mg = tavik_json_float(element, "accel_x_mg");
            m.accel_y_mg = tavik_json_float(element, "accel_y_mg");
            m.accel_z_mg = tavik_json_float(element, "accel_z_mg");
            m.gyro_x_dps = tavik_json_float(element, "gyro_x_dps");
            m.gyro_y_dps = tavik_json_float(element, "gyro_y_dps");
            m.gyro_z_dps = tavik_json_float(element, "gyro_z_dps");
            imu.count++;
        }
        imu.data_is_calibrated = tavik_json_true(parsed.result, "data_is_calibrated");
        imu.accel_cal_coefficients_exist = tavik_json_true(parsed.result, "accel_cal_coefficients_exist");
    }
    tavik_reply_close(&parsed);
    if (callback != nullptr) {
        asCallback<tavik_imu_data_callback>(callback)(ctx, parsed.status, parsed.id,
                                                      parsed.status == TAVIK_STATUS_OK ? &imu : nullptr);
    }
}

} // extern "C"
