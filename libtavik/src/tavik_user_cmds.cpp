// Commands of the control port with their reply handlers: identity, session id, roles and
// authorisation, GPS and IMU, kinematics, INS and mission, zone masks, system time, the parameter
// groups, the operating mode, service and fault mode, the deprecation roadmap and the radar log.

#include "tavik_user_cmds.h"

#include <cstring>
#include <string>

#include "helpers.h"
#include "tavik_cmd_form.h"
#include "tavik_internal.h"
#include "tavik_log.h"
#include "tavik_params_internal.h"

namespace {

using tavik_form::addNumber;
using tavik_form::addOptional;
using tavik_form::addText;
using tavik_form::arrayItem;
using tavik_form::callbackOf;
using tavik_form::isSet;
using tavik_form::readTexts;
using tavik_form::userData;

// Adds the array `key` with `count` items made by make(i); an item the JSON library cannot make or
// take fails the whole request.
template <typename Make> bool addArray(cJSON* p, const char* key, uint64_t count, Make make) {
    // The new array belongs to p from this call on. A failure further down therefore leaves a
    // half-filled array in p, to be released with p, and this function frees nothing but a loose
    // item.
    cJSON* array = cJSON_AddArrayToObject(p, key);
    if (array == nullptr) {
        return false;
    }
    // With a count of 0 the loop is skipped and the key still goes out with an empty array. The
    // caller must have limited count to the size of its own source, because make(i) indexes it
    // unchecked.
    for (uint64_t i = 0; i < count; ++i) {
        cJSON* item = make(i);
        // Once cJSON_AddItemToArray succeeds the array owns the item, and deleting it here would
        // free it twice. Before that the item is still ours.
        if (item == nullptr || !cJSON_AddItemToArray(array, item)) {
            // One call serves both failures: cJSON_Delete ignores null, which is the case when
            // make failed, and frees the item that the array did not take.
            cJSON_Delete(item);
            return false;
        }
    }
    // True means that all count items are in the array, so the request never carries a shortened
    // list as if it were whole.
    return true;
}

// The six optional offsets of the reference frame, in their wire order.
template <typename Params> bool addRelativeOffsets(cJSON* p, const Params& k) {
    // Each offset travels with its own flag, so a caller can give the yaw alone, for example. The
    // && chain runs from left to right, which sets the wire order, and it stops at the first
    // false, so later offsets are not tried after a failure.
    return addOptional(p, "position_relative_to_reference_x", k.position_relative_to_reference_x,
                       k.position_relative_to_reference_x_present) &&
           addOptional(p, "position_relative_to_reference_y", k.position_relative_to_reference_y,
                       k.position_relative_to_reference_y_present) &&
           addOptional(p, "position_relative_to_reference_z", k.position_relative_to_reference_z,
                       k.position_relative_to_reference_z_present) &&
           addOptional(p, "rotation_relative_to_reference_yaw", k.rotation_relative_to_reference_yaw,
                       k.rotation_relative_to_reference_yaw_present) &&
           addOptional(p, "rotation_relative_to_reference_pitch", k.rotation_relative_to_reference_pitch,
                       k.rotation_relative_to_reference_pitch_present) &&
           addOptional(p, "rotation_relative_to_reference_roll", k.rotation_relative_to_reference_roll,
                       k.rotation_relative_to_reference_roll_present);
}

// A get request whose "params" holds the altitude datum when one is given, and is empty otherwise.
int sendWithAltitude(tavik_context* ctx, int32_t id, const char* method, const altitude_type_t* altitude,
                     tavik_response_callback handler, void* callback, const char* file, int line) {
    // The filler copies just the pointer, so the caller's record must stay valid until the filler
    // has run. A null pointer or an unset flag yields true without adding anything, which counts
    // as success; only a failed addText makes the filler answer false.
    return tavik_form::sendWithParams(ctx, id, method, file, line, handler, callback, [altitude](cJSON* p) {
        return altitude == nullptr || !isSet(altitude->present) ||
               addText(p, "altitude_type", altitude->altitude_type, sizeof altitude->altitude_type);
    });
}

// Being a macro, it expands __FILE__ and __LINE__ at the command that uses it. Inside
// sendWithAltitude itself they would name the same helper line for each command.
#define SEND_WITH_ALTITUDE(ctx, id, method, altitude, handler, callback)                                     \
    sendWithAltitude((ctx), (id), (method), (altitude), (handler), (callback), __FILE__, __LINE__)

// A request whose "params" is filled by a writer of the parameter records.
template <typename Record>
int sendRecord(tavik_context* ctx, int32_t id, const char* method, const Record* record,
               bool (*write)(cJSON*, const Record*), tavik_response_callback handler, void* callback,
               const char* file, int line) {
    // A null record is refused before anything is sent or queued; handler and callback are not
    // called for it, so the caller has just the -1 to go by.
    if (record == nullptr) {
        return -1;
    }
    // Record is deduced from both the record pointer and the writer, so pairing a record with the
    // writer of another type does not compile. Both pointers are captured by value, but the record
    // behind them is not copied here.
    return tavik_form::sendWithParams(ctx, id, method, file, line, handler, callback,
                                      [record, write](cJSON* p) { return write(p, record); });
}

template <typename Record> void readKinematicsTail(Record& r, const cJSON* result) {
    r.kinematics_id = tavik_json_u64(result, "kinematics_id");
    tavik_json_text(r.kinematics_sensor_agreement, sizeof r.kinematics_sensor_agreement, result,
                    "kinematics_sensor_agreement");
}

// Works on any record with these member names, which lets the reference and the radar reply share
// it. The thirteen fields have one type, so a key paired with the wrong member would still
// compile; keep key and member spelled alike.
template <typename Record> void readEcefDoubles(Record& r, const cJSON* result) {
    r.position_ecef_x = tavik_json_double(result, "position_ecef_x");
    r.position_ecef_y = tavik_json_double(result, "position_ecef_y");
    r.position_ecef_z = tavik_json_double(result, "position_ecef_z");
    r.quaternion_ecef_w = tavik_json_double(result, "quaternion_ecef_w");
    r.quaternion_ecef_x = tavik_json_double(result, "quaternion_ecef_x");
    r.quaternion_ecef_y = tavik_json_double(result, "quaternion_ecef_y");
    r.quaternion_ecef_z = tavik_json_double(result, "quaternion_ecef_z");
    r.velocity_ecef_x = tavik_json_double(result, "velocity_ecef_x");
    r.velocity_ecef_y = tavik_json_double(result, "velocity_ecef_y");
    r.velocity_ecef_z = tavik_json_double(result, "velocity_ecef_z");
    r.rotation_rate_ecef_x = tavik_json_double(result, "rotation_rate_ecef_x");
    r.rotation_rate_ecef_y = tavik_json_double(result, "rotation_rate_ecef_y");
    r.rotation_rate_ecef_z = tavik_json_double(result, "rotation_rate_ecef_z");
}

// Counterpart of addRelativeOffsets, but without flags: a reply record holds plain numbers, so it
// does not show whether an offset was present in the reply.
template <typename Record> void readRelativeDoubles(Record& r, const cJSON* result) {
    r.position_relative_to_reference_x = tavik_json_double(result, "position_relative_to_reference_x");
    r.position_relative_to_reference_y = tavik_json_double(result, "position_relative_to_reference_y");
    r.position_relative_to_reference_z = tavik_json_double(result, "position_relative_to_reference_z");
    r.rotation_relative_to_reference_yaw = tavik_json_double(result, "rotation_relative_to_reference_yaw");
    r.rotation_relative_to_reference_pitch =
        tavik_json_double(result, "rotation_relative_to_reference_pitch");
    r.rotation_relative_to_reference_roll = tavik_json_double(result, "rotation_relative_to_reference_roll");
}

// Position and attitude of the geodetic records, datum included.
template <typename Record> void readGeodetic(Record& r, const cJSON* result) {
    // Position is read as double and the angles as float. A float near 180 degrees moves in steps
    // of 2^-16 degree, about 0.000015, which is roughly 1.7 m on the equator; that would be too
    // coarse for a position but does no harm to an attitude angle.
    r.latitude_deg = tavik_json_double(result, "latitude_deg");
    r.longitude_deg = tavik_json_double(result, "longitude_deg");
    r.altitude_m = tavik_json_double(result, "altitude_m");
    r.yaw_enu_deg = tavik_json_float(result, "yaw_enu_deg");
    r.pitch_enu_deg = tavik_json_float(result, "pitch_enu_deg");
    r.roll_enu_deg = tavik_json_float(result, "roll_enu_deg");
    // The altitude above is a number relative to this datum, so whoever uses one has to look at
    // the other as well.
    tavik_json_text(r.altitude_type, sizeof r.altitude_type, result, "altitude_type");
}

// Gives the handlers of the three set commands an ordinary function that can be passed by name.
// The template readKinematicsTail would need its record type spelled out at each use.
void readAck(kinematics_ack_t& ack, const cJSON* result) {
    readKinematicsTail(ack, result);
}

// Appends points from coordinate_count onwards and does not reset it, so the zone must come in
// zeroed. A zone used twice would collect the points of both items.
void readZone(zone_mask_t& zone, const cJSON* item) {
    // cJSON keeps numbers as doubles, which hold each 32-bit integer exactly, so the id loses
    // nothing on its way through JSON.
    zone.id = tavik_json_number_bits(cJSON_GetObjectItem(item, "id"), 32);
    const cJSON* point = nullptr;
    // The macro treats a null array as empty, so an item without coordinates gives a zone with no
    // points. It also evaluates its array argument twice, so the expression there must have no
    // side effects.
    cJSON_ArrayForEach(point, arrayItem(item, "coordinates")) {
        // Tested before the slot is taken: with the array full, the next point ends the loop and
        // the remaining points are dropped. Only the loop ends, so agl_max below is still read.
        if (zone.coordinate_count >= TAVIK_ZONE_POINTS) {
            break;
        }
        // Takes the slot and counts it in one step. The index is the old count, so the first point
        // goes to slot 0 and the count becomes 1.
        tavik_zone_point& p = zone.coordinates[zone.coordinate_count++];
        p.latitude_deg = tavik_json_float(point, "latitude_deg");
        p.longitude_deg = tavik_json_float(point, "longitude_deg");
    }
    zone.agl_max = tavik_json_float(item, "agl_max");
}

} // namespace

// Takes the handler and its data from the caller, so the same request can be queued with a reply
// handler other than the one behind the public command. A null record gives -1 and sends nothing.
int tavik_queue_authorize_role(tavik_context* ctx, int32_t id, const authorize_role_params_t* params,
                               tavik_response_callback handler, void* user_data) {
    if (params == nullptr) {
        return -1;
    }
    return TAVIK_SEND_WITH_PARAMS(ctx, id, "authorize_role", handler, user_data, [params](cJSON* p) {
        // Each text goes with the size of its field, so that the helper knows where the array
        // ends. If one of them cannot be added the filler answers false and the rest are skipped.
        return addText(p, "role", params->role, sizeof params->role) &&
               addText(p, "uuid", params->uuid, sizeof params->uuid) &&
               addText(p, "key", params->key, sizeof params->key);
    });
}

extern "C" {

// The typed callback travels as a plain void pointer and is turned back into a function by the
// reply handler. The compiler cannot check that step, so a command and its handler must name the
// same callback type, here tavik_idn_callback in both places. The same pairing holds for the other
// commands.
int tavik_cmd_get_idn(tavik_context* ctx, int32_t id, tavik_idn_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_idn", tavik_reply_get_idn, userData(callback));
}

int tavik_cmd_get_session_id(tavik_context* ctx, int32_t id, tavik_session_id_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_session_id", tavik_reply_get_session_id,
                                     userData(callback));
}

int tavik_cmd_list_authorized_roles(tavik_context* ctx, int32_t id, tavik_role_list_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "list_authorized_roles", tavik_reply_list_authorized_roles,
                                     userData(callback));
}

// The callback receives status and id only. The roles that the session then holds are obtained
// separately, for instance with tavik_cmd_list_authorized_roles.
int tavik_cmd_authorize_role(tavik_context* ctx, int32_t id, const authorize_role_params_t* params,
                             tavik_status_callback callback) {
    return tavik_queue_authorize_role(ctx, id, params, tavik_reply_status, userData(callback));
}

int tavik_cmd_get_gps_data(tavik_context* ctx, int32_t id, tavik_gps_data_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_gps_data", tavik_reply_get_gps_data, userData(callback));
}

// Null params and a record whose present flag is false mean the same thing: the request goes out
// without return_calibrated_data. A caller who wants raw data explicitly must set present and give
// false.
int tavik_cmd_get_imu_data(tavik_context* ctx, int32_t id, const tavik_imu_data_params* params,
                           tavik_imu_data_callback callback) {
    return TAVIK_SEND_WITH_PARAMS(ctx, id, "get_imu_data", tavik_reply_get_imu_data, userData(callback),
                                  [params](cJSON* p) {
                                      // The two tests come first, so params is not read when it is
                                      // null. cJSON_AddBoolToObject returns the new item, or null
                                      // on failure, and the comparison turns that into the answer
                                      // that the filler owes.
                                      return params == nullptr || !params->present ||
                                             cJSON_AddBoolToObject(p, "return_calibrated_data",
                                                                   params->return_calibrated_data) != nullptr;
                                  });
}

int tavik_cmd_reset_radar_params(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "reset_radar_params", tavik_reply_status, userData(callback));
}

// Serves the commands whose reply has no result to hand over. It needs no record, and so one
// handler and one callback type are enough for all of them.
void tavik_reply_status(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, nullptr);
    // The reply is closed before the user's callback runs. The status and id used below are read
    // from the struct after the close, so tavik_reply_close has to leave those two members
    // untouched.
    tavik_reply_close(&parsed);
    // A command may be sent without a callback. The reply is opened and closed all the same, and
    // its outcome is dropped.
    if (callback != nullptr) {
        callbackOf<tavik_status_callback>(callback)(ctx, parsed.status, parsed.id);
    }
}

// The lambda just copies fields from the result into the record; the status, the raw reply and the
// callback are handed to replyWithRecord. The other handlers that return a record are built the
// same way, so a new reply field needs a line in the lambda and a member in the record.
void tavik_reply_get_idn(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<radar_idn_t, tavik_idn_callback>(
        ctx, status, reply, callback, "get_idn", [](radar_idn_t& idn, const cJSON* r) {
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
        });
}

void tavik_reply_get_session_id(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<session_id_t, tavik_session_id_callback>(
        ctx, status, reply, callback, "get_session_id", [](session_id_t& session, const cJSON* result) {
            tavik_json_text(session.session_id, sizeof session.session_id, result, "session_id");
        });
}

void tavik_reply_list_authorized_roles(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<role_list_t, tavik_role_list_callback>(
        ctx, status, reply, callback, "list_authorized_roles", [](role_list_t& roles, const cJSON* result) {
            // The number of roles is what readTexts returns, not a figure taken from the reply, so
            // the count and the filled entries come from the same pass.
            roles.count = readTexts(roles.roles, result, "roles");
        });
}

void tavik_reply_get_gps_data(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<tavik_gps_data, tavik_gps_data_callback>(
        ctx, status, reply, callback, "get_gps_data", [](tavik_gps_data& gps, const cJSON* r) {
            tavik_json_text(gps.mode, sizeof gps.mode, r, "mode");
            tavik_json_text(gps.time, sizeof gps.time, r, "time");
            // These values are all doubles, so swapping two keys, such as epx and epy, would
            // compile and go unnoticed. Key and member have the same name throughout, which makes
            // a slip visible.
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
        });
}

void tavik_reply_get_imu_data(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<tavik_imu_data, tavik_imu_data_callback>(
        ctx, status, reply, callback, "get_imu_data", [](tavik_imu_data& imu, const cJSON* result) {
            // The measurements and their total lie one level down in imu_data, while the two
            // calibration flags are next to it in the result itself. Reading the flags from data
            // would miss them.
            const cJSON* data = cJSON_GetObjectItem(result, "imu_data");
            // This is the figure that the radar reports, kept apart from count, the number of
            // entries stored. Loops over measurements must use count, because total can be larger
            // than the array.
            imu.total = tavik_json_i16(data, "total");
            const cJSON* element = nullptr;
            cJSON_ArrayForEach(element, arrayItem(data, "imu_measurement_array")) {
                // Measurements beyond the capacity are dropped and the loop ends, but the flags
                // after it are still read. With a full array, count equals TAVIK_IMU_MEASUREMENTS
                // and the last valid index is one less.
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
                // Counted after the slot is filled, so the count covers finished entries only. An
                // early exit added above this line would leave the half-filled slot uncounted, and
                // the next element would overwrite it.
                imu.count++;
            }
            imu.data_is_calibrated = tavik_json_true(result, "data_is_calibrated");
            imu.accel_cal_coefficients_exist = tavik_json_true(result, "accel_cal_coefficients_exist");
        });
}

// ---- Kinematics, INS and mission ---------------------------------------------------------------

int tavik_cmd_set_radar_kinematics(tavik_context* ctx, int32_t id, const radar_kinematics_t* params,
                                   tavik_kinematics_ack_callback callback) {
    // Without a record there is nothing to send, so the command ends with -1 and the callback is
    // not called.
    if (params == nullptr) {
        return -1;
    }
    // The filler captures by reference and params is a local of this function, so the filler has
    // to run before the function returns. It must not be stored for a later send.
    return TAVIK_SEND_WITH_PARAMS(
        ctx, id, "set_radar_kinematics", tavik_reply_set_radar_kinematics, userData(callback), [&](cJSON* p) {
            const radar_kinematics_t& k = *params;
            // The six numbers and the datum carry no flag and are sent as they stand, so a field
            // left at zero goes out as a real zero. Only the time is optional.
            return addNumber(p, "latitude_deg", k.latitude_deg) &&
                   addNumber(p, "longitude_deg", k.longitude_deg) &&
                   addNumber(p, "altitude_m", k.altitude_m) && addNumber(p, "heading_deg", k.heading_deg) &&
                   addNumber(p, "pitchback_deg", k.pitchback_deg) && addNumber(p, "tilt_deg", k.tilt_deg) &&
                   addText(p, "altitude_type", k.altitude_type, sizeof k.altitude_type) &&
                   addOptional(p, "unix_time_ns", static_cast<double>(k.unix_time_ns),
                               k.unix_time_ns_present);
        });
}

// Thirteen numbers are required: three for position, four for the quaternion, three for velocity
// and three for rotation rate. The offsets and the time follow only where their flags allow it.
int tavik_cmd_set_reference_kinematics_ecef(tavik_context* ctx, int32_t id,
                                            const reference_kinematics_ecef_t* params,
                                            tavik_kinematics_ack_callback callback) {
    if (params == nullptr) {
        return -1;
    }
    return TAVIK_SEND_WITH_PARAMS(
        ctx, id, "set_reference_kinematics_ecef", tavik_reply_set_reference_kinematics_ecef,
        userData(callback), [&](cJSON* p) {
            const reference_kinematics_ecef_t& k = *params;
            // No check is made on the values, so the caller must supply a usable attitude. No
            // rotation is w = 1 with x, y and z at 0, not four zeros as in a cleared record.
            return addNumber(p, "position_ecef_x", k.position_ecef_x) &&
                   addNumber(p, "position_ecef_y", k.position_ecef_y) &&
                   addNumber(p, "position_ecef_z", k.position_ecef_z) &&
                   addNumber(p, "quaternion_ecef_w", k.quaternion_ecef_w) &&
                   addNumber(p, "quaternion_ecef_x", k.quaternion_ecef_x) &&
                   addNumber(p, "quaternion_ecef_y", k.quaternion_ecef_y) &&
                   addNumber(p, "quaternion_ecef_z", k.quaternion_ecef_z) &&
                   addNumber(p, "velocity_ecef_x", k.velocity_ecef_x) &&
                   addNumber(p, "velocity_ecef_y", k.velocity_ecef_y) &&
                   addNumber(p, "velocity_ecef_z", k.velocity_ecef_z) &&
                   addNumber(p, "rotation_rate_ecef_x", k.rotation_rate_ecef_x) &&
                   addNumber(p, "rotation_rate_ecef_y", k.rotation_rate_ecef_y) &&
                   addNumber(p, "rotation_rate_ecef_z", k.rotation_rate_ecef_z) && addRelativeOffsets(p, k) &&
                   addOptional(p, "unix_time_ns", static_cast<double>(k.unix_time_ns),
                               k.unix_time_ns_present);
        });
}

// Differs from tavik_cmd_set_radar_kinematics in the datum, which is optional here and has its own
// flag, and in the attitude, which is given as yaw, pitch and roll.
int tavik_cmd_set_reference_kinematics_geodetic(tavik_context* ctx, int32_t id,
                                                const reference_kinematics_geodetic_t* params,
                                                tavik_kinematics_ack_callback callback) {
    if (params == nullptr) {
        return -1;
    }
    return TAVIK_SEND_WITH_PARAMS(
        ctx, id, "set_reference_kinematics_geodetic", tavik_reply_set_reference_kinematics_geodetic,
        userData(callback), [&](cJSON* p) {
            const reference_kinematics_geodetic_t& k = *params;
            // For the datum, an unset flag makes the first half of the || true, so the text is
            // skipped and the chain goes on. Testing with && instead would make a missing datum
            // fail the whole request.
            return addNumber(p, "latitude_deg", k.latitude_deg) &&
                   addNumber(p, "longitude_deg", k.longitude_deg) &&
                   addNumber(p, "altitude_m", k.altitude_m) && addNumber(p, "yaw_enu_deg", k.yaw_enu_deg) &&
                   addNumber(p, "pitch_enu_deg", k.pitch_enu_deg) &&
                   addNumber(p, "roll_enu_deg", k.roll_enu_deg) &&
                   (!isSet(k.altitude_type_present) ||
                    addText(p, "altitude_type", k.altitude_type, sizeof k.altitude_type)) &&
                   addRelativeOffsets(p, k) &&
                   addOptional(p, "unix_time_ns", static_cast<double>(k.unix_time_ns),
                               k.unix_time_ns_present);
        });
}

// params may be null here, unlike in the set commands; the request then names no datum. The reply
// reports the altitude_type in use, so the caller can still tell how to read the altitude.
int tavik_cmd_get_radar_kinematics(tavik_context* ctx, int32_t id, const altitude_type_t* params,
                                   tavik_radar_kinematics_info_callback callback) {
    return SEND_WITH_ALTITUDE(ctx, id, "get_radar_kinematics", params, tavik_reply_get_radar_kinematics,
                              userData(callback));
}

// Takes no datum, because ECEF coordinates are Cartesian distances from the centre of the Earth
// and contain no altitude.
int tavik_cmd_get_reference_kinematics_ecef(tavik_context* ctx, int32_t id,
                                            tavik_reference_kinematics_ecef_info_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_reference_kinematics_ecef",
                                     tavik_reply_get_reference_kinematics_ecef, userData(callback));
}

int tavik_cmd_get_reference_kinematics_geodetic(tavik_context* ctx, int32_t id, const altitude_type_t* params,
                                                tavik_reference_kinematics_geodetic_info_callback callback) {
    return SEND_WITH_ALTITUDE(ctx, id, "get_reference_kinematics_geodetic", params,
                              tavik_reply_get_reference_kinematics_geodetic, userData(callback));
}

int tavik_cmd_get_radar_kinematics_ecef(tavik_context* ctx, int32_t id,
                                        tavik_radar_kinematics_ecef_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_radar_kinematics_ecef",
                                     tavik_reply_get_radar_kinematics_ecef, userData(callback));
}

// Returns the attitude as yaw, pitch and roll, while tavik_cmd_get_radar_kinematics returns
// heading, pitchback and tilt. The two fill different records and need different callbacks.
int tavik_cmd_get_radar_kinematics_geodetic(tavik_context* ctx, int32_t id, const altitude_type_t* params,
                                            tavik_radar_kinematics_geodetic_callback callback) {
    return SEND_WITH_ALTITUDE(ctx, id, "get_radar_kinematics_geodetic", params,
                              tavik_reply_get_radar_kinematics_geodetic, userData(callback));
}

int tavik_cmd_get_ins_data(tavik_context* ctx, int32_t id, const altitude_type_t* params,
                           tavik_ins_data_callback callback) {
    return SEND_WITH_ALTITUDE(ctx, id, "get_ins_data", params, tavik_reply_get_ins_data, userData(callback));
}

// The first text is the method and the second the key under which the mission name is placed in
// the parameters. The callback gets a status only; the mission in force is read with
// tavik_cmd_get_mission.
int tavik_cmd_configure_mission(tavik_context* ctx, int32_t id, const char* mission,
                                tavik_status_callback callback) {
    return TAVIK_SEND_WITH_TEXT(ctx, id, "configure_mission", "mission", mission, tavik_reply_status,
                                userData(callback));
}

int tavik_cmd_get_mission(tavik_context* ctx, int32_t id, tavik_mission_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_mission", tavik_reply_get_mission, userData(callback));
}

int tavik_cmd_list_missions(tavik_context* ctx, int32_t id, tavik_mission_list_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "list_missions", tavik_reply_list_missions, userData(callback));
}

// The handlers of the three set commands fill the same record with the same reader and differ only
// in the method name they pass on. A field added to the acknowledgement belongs in readAck or
// below it, not in one of the handlers.
void tavik_reply_set_radar_kinematics(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<kinematics_ack_t, tavik_kinematics_ack_callback>(
        ctx, status, reply, callback, "set_radar_kinematics", readAck);
}

void tavik_reply_set_reference_kinematics_ecef(tavik_context* ctx, int status, const char* reply,
                                               void* callback) {
    tavik_form::replyWithRecord<kinematics_ack_t, tavik_kinematics_ack_callback>(
        ctx, status, reply, callback, "set_reference_kinematics_ecef", readAck);
}

void tavik_reply_set_reference_kinematics_geodetic(tavik_context* ctx, int status, const char* reply,
                                                   void* callback) {
    tavik_form::replyWithRecord<kinematics_ack_t, tavik_kinematics_ack_callback>(
        ctx, status, reply, callback, "set_reference_kinematics_geodetic", readAck);
}

// Reads position and datum by itself instead of through readGeodetic, since this record has
// heading, pitchback and tilt where that helper expects yaw, pitch and roll.
void tavik_reply_get_radar_kinematics(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<radar_kinematics_info_t, tavik_radar_kinematics_info_callback>(
        ctx, status, reply, callback, "get_radar_kinematics",
        [](radar_kinematics_info_t& r, const cJSON* result) {
            r.latitude_deg = tavik_json_double(result, "latitude_deg");
            r.longitude_deg = tavik_json_double(result, "longitude_deg");
            r.altitude_m = tavik_json_double(result, "altitude_m");
            r.heading_deg = tavik_json_float(result, "heading_deg");
            r.pitchback_deg = tavik_json_float(result, "pitchback_deg");
            r.tilt_deg = tavik_json_float(result, "tilt_deg");
            tavik_json_text(r.altitude_type, sizeof r.altitude_type, result, "altitude_type");
            readKinematicsTail(r, result);
        });
}

void tavik_reply_get_reference_kinematics_ecef(tavik_context* ctx, int status, const char* reply,
                                               void* callback) {
    tavik_form::replyWithRecord<reference_kinematics_ecef_info_t,
                                tavik_reference_kinematics_ecef_info_callback>(
        ctx, status, reply, callback, "get_reference_kinematics_ecef",
        [](reference_kinematics_ecef_info_t& r, const cJSON* result) {
            // The three readers fill separate members and none of them looks at what another has
            // read, so their order has no effect on the result.
            readEcefDoubles(r, result);
            readRelativeDoubles(r, result);
            readKinematicsTail(r, result);
        });
}

void tavik_reply_get_reference_kinematics_geodetic(tavik_context* ctx, int status, const char* reply,
                                                   void* callback) {
    tavik_form::replyWithRecord<reference_kinematics_geodetic_info_t,
                                tavik_reference_kinematics_geodetic_info_callback>(
        ctx, status, reply, callback, "get_reference_kinematics_geodetic",
        [](reference_kinematics_geodetic_info_t& r, const cJSON* result) {
            // Same build as the ECEF reply, with only the first reader exchanged. The offsets and
            // the closing fields have the same keys in both forms.
            readGeodetic(r, result);
            readRelativeDoubles(r, result);
            readKinematicsTail(r, result);
        });
}

// Unlike the reference reply it reads no offsets, because these place one frame relative to the
// reference and this record describes the radar itself.
void tavik_reply_get_radar_kinematics_ecef(tavik_context* ctx, int status, const char* reply,
                                           void* callback) {
    tavik_form::replyWithRecord<radar_kinematics_ecef_t, tavik_radar_kinematics_ecef_callback>(
        ctx, status, reply, callback, "get_radar_kinematics_ecef",
        [](radar_kinematics_ecef_t& r, const cJSON* result) {
            readEcefDoubles(r, result);
            readKinematicsTail(r, result);
        });
}

void tavik_reply_get_radar_kinematics_geodetic(tavik_context* ctx, int status, const char* reply,
                                               void* callback) {
    tavik_form::replyWithRecord<radar_kinematics_geodetic_t, tavik_radar_kinematics_geodetic_callback>(
        ctx, status, reply, callback, "get_radar_kinematics_geodetic",
        [](radar_kinematics_geodetic_t& r, const cJSON* result) {
            readGeodetic(r, result);
            readKinematicsTail(r, result);
        });
}

void tavik_reply_get_ins_data(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<ins_data_t, tavik_ins_data_callback>(
        ctx, status, reply, callback, "get_ins_data", [](ins_data_t& r, const cJSON* result) {
            // The remaining fields are read whatever this flag says. A callback therefore has to
            // test valid_solution before it uses the position or the attitude.
            r.valid_solution = tavik_json_true(result, "valid_solution");
            r.latitude_deg = tavik_json_double(result, "latitude_deg");
            r.longitude_deg = tavik_json_double(result, "longitude_deg");
            r.altitude_m = tavik_json_double(result, "altitude_m");
            tavik_json_text(r.altitude_type, sizeof r.altitude_type, result, "altitude_type");
            r.heading_deg = tavik_json_float(result, "heading_deg");
            r.pitchback_deg = tavik_json_float(result, "pitchback_deg");
            r.tilt_deg = tavik_json_float(result, "tilt_deg");
            // The quaternion is the only ECEF part of this reply, so it is read key by key;
            // readEcefDoubles would also demand position, velocity and rate members.
            r.quaternion_ecef_w = tavik_json_double(result, "quaternion_ecef_w");
            r.quaternion_ecef_x = tavik_json_double(result, "quaternion_ecef_x");
            r.quaternion_ecef_y = tavik_json_double(result, "quaternion_ecef_y");
            r.quaternion_ecef_z = tavik_json_double(result, "quaternion_ecef_z");
            r.enhanced_accelerometer_cal = tavik_json_true(result, "enhanced_accelerometer_cal");
        });
}

void tavik_reply_get_mission(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<mission_t, tavik_mission_callback>(
        ctx, status, reply, callback, "get_mission", [](mission_t& r, const cJSON* result) {
            tavik_json_text(r.mission, sizeof r.mission, result, "mission");
        });
}

void tavik_reply_list_missions(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<mission_list_t, tavik_mission_list_callback>(
        ctx, status, reply, callback, "list_missions", [](mission_list_t& r, const cJSON* result) {
            const cJSON* list = arrayItem(result, "list");
            // A reply without the list is reported as zero missions, the same as an empty list, so
            // the count alone cannot tell the two apart.
            r.count = list != nullptr ? cJSON_GetArraySize(list) : 0;
        });
}

// ---- Zone masks, system time and reboot ---------------------------------------------------------

int tavik_cmd_get_zone_mask(tavik_context* ctx, int32_t id, tavik_zone_mask_list_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_zone_mask", tavik_reply_get_zone_mask, userData(callback));
}

int tavik_cmd_insert_zone_mask(tavik_context* ctx, int32_t id, const zone_mask_list_t* zones,
                               tavik_status_callback callback) {
    // Null is an error, but a list with no zones is not: that one is sent with an empty
    // zone_mask_array.
    if (zones == nullptr) {
        return -1;
    }
    return TAVIK_SEND_WITH_PARAMS(
        ctx, id, "insert_zone_mask", tavik_reply_status, userData(callback), [&](cJSON* p) {
            // Limits the caller's count to the size of the zones array, so that the loop in
            // addArray cannot index past its end. Zones counted beyond TAVIK_ZONE_MASKS are left
            // out of the request without an error.
            const uint64_t count =
                zones->zone_count < TAVIK_ZONE_MASKS ? zones->zone_count : TAVIK_ZONE_MASKS;
            // Each call must return a new item, as addArray passes it on to the request. A null
            // for one zone fails the whole insert, so the radar does not get some of the zones
            // only.
            return addArray(p, "zone_mask_array", count,
                            [&](uint64_t i) { return tavik_zone_mask_json(&zones->zones[i]); });
        });
}

// Removes zones by the ids that tavik_cmd_get_zone_mask reports, not by their position in a list.
int tavik_cmd_remove_zone_mask(tavik_context* ctx, int32_t id, const zone_mask_id_list_t* ids,
                               tavik_status_callback callback) {
    if (ids == nullptr) {
        return -1;
    }
    return TAVIK_SEND_WITH_PARAMS(
        ctx, id, "remove_zone_mask", tavik_reply_status, userData(callback), [&](cJSON* p) {
            // The same limit as for inserting: ids past TAVIK_ZONE_MASKS are not read and not
            // sent.
            const uint64_t count = ids->count < TAVIK_ZONE_MASKS ? ids->count : TAVIK_ZONE_MASKS;
            return addArray(p, "zone_mask_id_array", count,
                            [&](uint64_t i) { return cJSON_CreateNumber(ids->ids[i]); });
        });
}

int tavik_cmd_clear_zone_mask(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "clear_zone_mask", tavik_reply_status, userData(callback));
}

int tavik_cmd_set_systime(tavik_context* ctx, int32_t id, int64_t time_unix_ns,
                          tavik_status_callback callback) {
    // JSON numbers are doubles here. Present-day times in nanoseconds lie between 2^60 and 2^61,
    // where neighbouring doubles are 256 apart, so the time sent can differ from the argument by
    // up to 128 ns.
    return TAVIK_SEND_WITH_PARAMS(
        ctx, id, "set_systime", tavik_reply_status, userData(callback),
        [&](cJSON* p) { return addNumber(p, "time_unix_ns", static_cast<double>(time_unix_ns)); });
}

int tavik_cmd_get_systime(tavik_context* ctx, int32_t id, tavik_systime_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_systime", tavik_reply_get_systime, userData(callback));
}

int tavik_cmd_reboot(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "reboot", tavik_reply_status, userData(callback));
}

// The reply names its array "list", whereas the insert command sends "zone_mask_array", so the two
// keys cannot be shared.
void tavik_reply_get_zone_mask(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<zone_mask_list_t, tavik_zone_mask_list_callback>(
        ctx, status, reply, callback, "get_zone_mask", [](zone_mask_list_t& r, const cJSON* result) {
            const cJSON* item = nullptr;
            cJSON_ArrayForEach(item, arrayItem(result, "list")) {
                // Checked before readZone is given a slot, so zone_count never passes
                // TAVIK_ZONE_MASKS. Further zones in the reply are ignored.
                if (r.zone_count >= TAVIK_ZONE_MASKS) {
                    break;
                }
                // The count goes up before readZone runs, so the zone is counted even if its item
                // lacks fields. readZone appends points, which is why the slot has to be zeroed at
                // this moment.
                readZone(r.zones[r.zone_count++], item);
            }
        });
}

void tavik_reply_get_systime(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<systime_t, tavik_systime_callback>(
        ctx, status, reply, callback, "get_systime", [](systime_t& r, const cJSON* result) {
            r.time_unix_ns = tavik_json_i64(result, "time_unix_ns");
            tavik_json_text(r.time_reference, sizeof r.time_reference, result, "time_reference");
            // The flags sit in an object of their own. If the reply lacks it, sources is null, and
            // that null goes on to each of the reads below.
            const cJSON* sources = cJSON_GetObjectItem(result, "sources");
            // Each source is read on its own, so several can be true at once; time_reference above
            // is the separate text that names the reference.
            r.PPS = tavik_json_true(sources, "PPS");
            r.NMEA = tavik_json_true(sources, "NMEA");
            r.NTP1 = tavik_json_true(sources, "NTP1");
            r.NTP2 = tavik_json_true(sources, "NTP2");
            r.NTP3 = tavik_json_true(sources, "NTP3");
        });
}

// ---- System and network parameter groups --------------------------------------------------------

int tavik_cmd_set_sys(tavik_context* ctx, int32_t id, const sys_params_t* params,
                      tavik_status_callback callback) {
    // sendRecord has no macro around it, so the place of the call is passed by hand. Leaving that
    // to sendRecord would give the same place for each parameter group.
    return sendRecord(ctx, id, "set_sys", params, tavik_write_sys_params, tavik_reply_status,
                      userData(callback), __FILE__, __LINE__);
}

int tavik_cmd_get_sys(tavik_context* ctx, int32_t id, tavik_sys_params_info_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_sys", tavik_reply_get_sys, userData(callback));
}

// Uses the record and callback type of tavik_cmd_get_sys, so one callback function can serve both.
// It has to know which command it belongs to, for instance by the id.
int tavik_cmd_get_sys_deltas(tavik_context* ctx, int32_t id, tavik_sys_params_info_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_sys_deltas", tavik_reply_get_sys_deltas,
                                     userData(callback));
}

int tavik_cmd_set_net(tavik_context* ctx, int32_t id, const net_params_t* params,
                      tavik_status_callback callback) {
    // Writer and record must both be the network ones; the template refuses a mix with the system
    // writer at compile time.
    return sendRecord(ctx, id, "set_net", params, tavik_write_net_params, tavik_reply_status,
                      userData(callback), __FILE__, __LINE__);
}

int tavik_cmd_get_net(tavik_context* ctx, int32_t id, tavik_net_params_info_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_net", tavik_reply_get_net, userData(callback));
}

int tavik_cmd_get_net_deltas(tavik_context* ctx, int32_t id, tavik_net_params_info_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_net_deltas", tavik_reply_get_net_deltas,
                                     userData(callback));
}

// The role groups follow the roles the session holds when the reply arrives.
static void replySys(tavik_context* ctx, int status, const char* reply, void* callback, const char* method) {
    // The lambda captures ctx because the reader needs the session's roles as well as the JSON.
    // The roles decide how the record is read, so the same reply text can fill it differently in
    // two sessions.
    tavik_form::replyWithRecord<sys_params_info_t, tavik_sys_params_info_callback>(
        ctx, status, reply, callback, method, [ctx](sys_params_info_t& r, const cJSON* result) {
            tavik_read_sys_params_info(&r, result, tavik_get_authorized_roles(ctx));
        });
}

// Network counterpart of replySys. The record, the callback type and the reader change together; a
// callback type left over from the other group would turn the pointer back into the wrong function
// type.
static void replyNet(tavik_context* ctx, int status, const char* reply, void* callback, const char* method) {
    tavik_form::replyWithRecord<net_params_info_t, tavik_net_params_info_callback>(
        ctx, status, reply, callback, method, [ctx](net_params_info_t& r, const cJSON* result) {
            tavik_read_net_params_info(&r, result, tavik_get_authorized_roles(ctx));
        });
}

// A reply handler has a fixed signature with no room for a method name. Each method therefore
// needs its own small function, which adds the name and leaves the work to the shared one.
void tavik_reply_get_sys(tavik_context* ctx, int status, const char* reply, void* callback) {
    replySys(ctx, status, reply, callback, "get_sys");
}

void tavik_reply_get_sys_deltas(tavik_context* ctx, int status, const char* reply, void* callback) {
    replySys(ctx, status, reply, callback, "get_sys_deltas");
}

void tavik_reply_get_net(tavik_context* ctx, int status, const char* reply, void* callback) {
    replyNet(ctx, status, reply, callback, "get_net");
}

void tavik_reply_get_net_deltas(tavik_context* ctx, int status, const char* reply, void* callback) {
    replyNet(ctx, status, reply, callback, "get_net_deltas");
}

// ---- Radar-application parameters and the operating mode ----------------------------------------

int tavik_cmd_set(tavik_context* ctx, int32_t id, const radar_app_params_t* params,
                  tavik_status_callback callback) {
    // The method is plainly "set": the radar-application group has no suffix, in contrast to
    // set_sys and set_net. As there, a null record gives -1.
    return sendRecord(ctx, id, "set", params, tavik_write_radar_app_params, tavik_reply_status,
                      userData(callback), __FILE__, __LINE__);
}

int tavik_cmd_get(tavik_context* ctx, int32_t id, tavik_radar_app_params_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get", tavik_reply_get, userData(callback));
}

int tavik_cmd_get_deltas(tavik_context* ctx, int32_t id, tavik_radar_app_params_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_deltas", tavik_reply_get_deltas, userData(callback));
}

// Starting and stopping answer through tavik_reply_status, so the callback learns the status of
// the request and not the mode; tavik_cmd_get_radar_mode reads that.
int tavik_cmd_mode_set_start(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "mode_set_start", tavik_reply_status, userData(callback));
}

int tavik_cmd_mode_set_stop(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "mode_set_stop", tavik_reply_status, userData(callback));
}

static void replyRadarApp(tavik_context* ctx, int status, const char* reply, void* callback,
                          const char* method) {
    // Follows replySys, including the role lookup at the time of reading. Both the full reply and
    // the deltas come through here and end in the same record type.
    tavik_form::replyWithRecord<tavik_radar_app_params_reply, tavik_radar_app_params_callback>(
        ctx, status, reply, callback, method, [ctx](tavik_radar_app_params_reply& r, const cJSON* result) {
            tavik_read_radar_app_params_reply(&r, result, tavik_get_authorized_roles(ctx));
        });
}

void tavik_reply_get(tavik_context* ctx, int status, const char* reply, void* callback) {
    replyRadarApp(ctx, status, reply, callback, "get");
}

void tavik_reply_get_deltas(tavik_context* ctx, int status, const char* reply, void* callback) {
    replyRadarApp(ctx, status, reply, callback, "get_deltas");
}

// ---- Service, fault, mode, deprecation roadmap and radar log -----------------------------------

int tavik_cmd_enter_service(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    // Like the other two mode commands below, it reports a status and an id only. Code that
    // depends on the new mode has to ask for it afterwards.
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "enter_service", tavik_reply_status, userData(callback));
}

int tavik_cmd_exit_service(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "exit_service", tavik_reply_status, userData(callback));
}

int tavik_cmd_exit_fault_mode(tavik_context* ctx, int32_t id, tavik_status_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "exit_fault_mode", tavik_reply_status, userData(callback));
}

int tavik_cmd_get_radar_mode(tavik_context* ctx, int32_t id, tavik_radar_mode_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_radar_mode", tavik_reply_get_radar_mode,
                                     userData(callback));
}

int tavik_cmd_query_fault(tavik_context* ctx, int32_t id, tavik_fault_info_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "query_fault", tavik_reply_query_fault, userData(callback));
}

// query may be null, and then the parameters stay empty. Index and count have separate flags, so
// either can be given without the other.
int tavik_cmd_list_deprecation_roadmap(tavik_context* ctx, int32_t id, const deprecation_query_t* query,
                                       tavik_deprecation_list_callback callback) {
    return TAVIK_SEND_WITH_PARAMS(ctx, id, "list_deprecation_roadmap", tavik_reply_list_deprecation_roadmap,
                                  userData(callback), [&](cJSON* p) {
                                      // The null test stands before the fields are touched. The
                                      // inner part is true only if both values were dealt with, so
                                      // its negation singles out the failed write, while a null
                                      // query falls through to success.
                                      if (query != nullptr &&
                                          !(addOptional(p, "index", query->index, query->index_present) &&
                                            addOptional(p, "count", query->count, query->count_present))) {
                                          return false;
                                      }
                                      return true;
                                  });
}

int tavik_cmd_get_radar_logs(tavik_context* ctx, int32_t id, tavik_radar_logs_callback callback) {
    return TAVIK_SEND_WITHOUT_PARAMS(ctx, id, "get_radar_logs", tavik_reply_get_radar_logs,
                                     userData(callback));
}

void tavik_reply_get_radar_mode(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<radar_mode_t, tavik_radar_mode_callback>(
        ctx, status, reply, callback, "get_radar_mode",
        [](radar_mode_t& r, const cJSON* result) { tavik_json_text(r.mode, sizeof r.mode, result, "mode"); });
}

void tavik_reply_query_fault(tavik_context* ctx, int status, const char* reply, void* callback) {
    tavik_form::replyWithRecord<fault_info_t, tavik_fault_info_callback>(
        ctx, status, reply, callback, "query_fault", [](fault_info_t& r, const cJSON* result) {
            // The reason, origin and timestamp are copied even when faulted is false, so a
            // callback should look at this flag before it reports them.
            r.faulted = tavik_json_true(result, "faulted");
            tavik_json_text(r.reason, sizeof r.reason, result, "reason");
            tavik_json_text(r.origin, sizeof r.origin, result, "origin");
            r.timestamp = tavik_json_u64(result, "timestamp");
        });
}

void tavik_reply_list_deprecation_roadmap(tavik_context* ctx, int status, const char* reply, void* callback) {
    // Uses the heap form because the record contains room for TAVIK_DEPRECATION_ENTRIES entries,
    // each with five text arrays. That would weigh on the stack of the thread that handles
    // replies.
    tavik_form::replyWithHeapRecord<deprecation_list_t, tavik_deprecation_list_callback>(
        ctx, status, reply, callback, "list_deprecation_roadmap",
        [](deprecation_list_t& r, const cJSON* result) {
            // The array and the total are both inside "deprecations", so the later reads start
            // from this object and not from the result.
            const cJSON* deprecations = cJSON_GetObjectItem(result, "deprecations");
            const cJSON* item = nullptr;
            cJSON_ArrayForEach(item, arrayItem(deprecations, "deprecation_warning_array")) {
                // Entries past the capacity are dropped. The total below is taken from the reply
                // and not from the loop, so it still shows that there are more than the record
                // holds.
                if (r.count >= TAVIK_DEPRECATION_ENTRIES) {
                    break;
                }
                deprecation_entry_t& e = r.entries[r.count++];
                tavik_json_text(e.deprecation, sizeof e.deprecation, item, "deprecation");
                tavik_json_text(e.name, sizeof e.name, item, "name");
                tavik_json_text(e.announced_version, sizeof e.announced_version, item, "announced_version");
                tavik_json_text(e.effective_version, sizeof e.effective_version, item, "effective_version");
                tavik_json_text(e.description, sizeof e.description, item, "description");
            }
            // The width of 16 bits matches the cast, so the cast itself cuts nothing off. Use
            // count, not total, to walk through entries.
            r.total =
                static_cast<uint16_t>(tavik_json_number_bits(cJSON_GetObjectItem(deprecations, "total"), 16));
        });
}

void tavik_reply_get_radar_logs(tavik_context* ctx, int status, const char* reply, void* callback) {
    // The log text is an array inside the record itself, with its size passed by sizeof, so this
    // large record is kept on the heap like the roadmap.
    tavik_form::replyWithHeapRecord<radar_logs_t, tavik_radar_logs_callback>(
        ctx, status, reply, callback, "get_radar_logs", [](radar_logs_t& r, const cJSON* result) {
            tavik_json_text(r.logs_data, sizeof r.logs_data, result, "logs_data");
        });
}

} // extern "C"
