// The command catalogue: the exact request text of every builder, family by family, and what each
// reply handler hands its callback.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TavikCatalogueSupport.h"

using namespace tavik_test;

namespace {

// One row of a request table: how to send a command and the exact text the radar must then have
// received. The lambdas in the tables capture the test's locals by reference, which works because
// each table is used up within the statement that builds it.
struct Wire {
    // Label put in the trace, so that a failure names its row.
    const char* what;
    // Calls the builder and returns its result; 0 is the value expected for a command that was
    // accepted.
    std::function<int()> send;
    std::string line; // without its CR LF
};

class Catalogue : public RadarFixture {
protected:
    // Sends the rows one at a time and waits for each to arrive before the next, so the last
    // request the radar holds is the current row's. A failed assertion skips the rows that remain
    // but not the rest of the calling test.
    void expectOnTheWire(const std::vector<Wire>& cases) {
        for (const Wire& c : cases) {
            SCOPED_TRACE(c.what);
            // Connecting makes requests of its own, so the wait is for one more than the count so
            // far rather than for a fixed number.
            size_t before = m_radar.requests().size();
            ASSERT_EQ(c.send(), 0);
            ASSERT_TRUE(m_radar.waitForRequests(before + 1, WAIT_MS));
            // Compares the whole line with its ending. Member order, number format and an absent
            // params member are therefore all part of what is checked.
            EXPECT_EQ(m_radar.requests().back().line, c.line + "\r\n");
        }
    }
};

// Joins copies with the separator between them and none at the ends: repeat("300", 3) gives
// 300,300,300, and a count of 0 gives an empty string.
std::string repeat(const std::string& unit, int count, const char* separator = ",") {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += (i ? separator : "") + unit;
    }
    return out;
}

} // namespace

// ---- Requests ----------------------------------------------------------------------------------

TEST_F(Catalogue, KinematicsInsAndMissionRequests) {
    connectReady();
    // Filled by position, and the table shows which value lands in which member. The fractions
    // used here, such as 48.5 and 11.25, are exact in binary, so the expected text has no rounding
    // digits even where a value passes through a float.
    radar_kinematics_t radar{48.5, 11.25, 520.5, 90.0f, 10.5f, 0.0f, "orthometric", 1700000000000000000,
                             false};
    // Both records hold the same time and differ only in the flag. The first row has no
    // unix_time_ns and the second has it, which shows that the flag decides and not the value.
    radar_kinematics_t timed = radar;
    timed.unix_time_ns_present = true;
    // Left at zero apart from three values. Mandatory members are sent as 0 when unset, while of
    // the optional ones only the roll, whose flag is set, appears.
    reference_kinematics_ecef_t ecef{};
    ecef.position_ecef_x = 4100000.5;
    ecef.quaternion_ecef_w = 1.0f;
    ecef.rotation_relative_to_reference_roll = 2.0f;
    ecef.rotation_relative_to_reference_roll_present = true;
    reference_kinematics_geodetic_t geodetic{};
    geodetic.latitude_deg = 48.5;
    geodetic.yaw_enu_deg = -90.0f;
    // The text is filled in but altitude_type_present stays false, so the row with mandatory
    // fields only must not contain it.
    tavik_copy_string(geodetic.altitude_type, "ellipsoidal", sizeof geodetic.altitude_type);
    reference_kinematics_geodetic_t geodeticAll = geodetic;
    geodeticAll.altitude_type_present = true;
    geodeticAll.position_relative_to_reference_z = 1.5f;
    geodeticAll.position_relative_to_reference_z_present = true;
    geodeticAll.unix_time_ns_present = true;
    // A negative time passes through unchanged and is written as a plain integer, where the large
    // time above takes the exponent form 1.7e+18. That form loses nothing, as 1700000000000000000
    // is exactly representable as a double.
    geodeticAll.unix_time_ns = -1;
    altitude_type_t orthometric{"orthometric", true};
    // Same text as the record above with the flag clear. It must give the same empty params object
    // as passing no datum at all.
    altitude_type_t absent{"orthometric", false};
    // The callbacks in the tables are null because only the request text matters here; a builder
    // has to accept a command that nobody waits for.
    tavik_kinematics_ack_callback ack = nullptr;

    expectOnTheWire({
        {"radar kinematics", [&] { return tavik_cmd_set_radar_kinematics(m_ctx, 1, &radar, ack); },
         R"({"id":1,"method":"set_radar_kinematics","params":{"latitude_deg":48.5,"longitude_deg":11.25,)"
         R"("altitude_m":520.5,"heading_deg":90,"pitchback_deg":10.5,"tilt_deg":0,"altitude_type":"orthometric"}})"},
        {"radar kinematics with time", [&] { return tavik_cmd_set_radar_kinematics(m_ctx, 2, &timed, ack); },
         R"({"id":2,"method":"set_radar_kinematics","params":{"latitude_deg":48.5,"longitude_deg":11.25,)"
         R"("altitude_m":520.5,"heading_deg":90,"pitchback_deg":10.5,"tilt_deg":0,"altitude_type":"orthometric",)"
         R"("unix_time_ns":1.7e+18}})"},
        {"reference ECEF", [&] { return tavik_cmd_set_reference_kinematics_ecef(m_ctx, 3, &ecef, ack); },
         R"({"id":3,"method":"set_reference_kinematics_ecef","params":{"position_ecef_x":4100000.5,)"
         R"("position_ecef_y":0,"position_ecef_z":0,"quaternion_ecef_w":1,"quaternion_ecef_x":0,)"
         R"("quaternion_ecef_y":0,"quaternion_ecef_z":0,"velocity_ecef_x":0,"velocity_ecef_y":0,)"
         R"("velocity_ecef_z":0,"rotation_rate_ecef_x":0,"rotation_rate_ecef_y":0,"rotation_rate_ecef_z":0,)"
         R"("rotation_relative_to_reference_roll":2}})"},
        {"reference geodetic, mandatory fields only",
         [&] { return tavik_cmd_set_reference_kinematics_geodetic(m_ctx, 4, &geodetic, ack); },
         R"({"id":4,"method":"set_reference_kinematics_geodetic","params":{"latitude_deg":48.5,)"
         R"("longitude_deg":0,"altitude_m":0,"yaw_enu_deg":-90,"pitch_enu_deg":0,"roll_enu_deg":0}})"},
        {"reference geodetic with options",
         [&] { return tavik_cmd_set_reference_kinematics_geodetic(m_ctx, 5, &geodeticAll, ack); },
         R"({"id":5,"method":"set_reference_kinematics_geodetic","params":{"latitude_deg":48.5,)"
         R"("longitude_deg":0,"altitude_m":0,"yaw_enu_deg":-90,"pitch_enu_deg":0,"roll_enu_deg":0,)"
         R"("altitude_type":"ellipsoidal","position_relative_to_reference_z":1.5,"unix_time_ns":-1}})"},
        {"radar kinematics read with datum",
         [&] { return tavik_cmd_get_radar_kinematics(m_ctx, 6, &orthometric, nullptr); },
         R"({"id":6,"method":"get_radar_kinematics","params":{"altitude_type":"orthometric"}})"},
        {"INS with datum", [&] { return tavik_cmd_get_ins_data(m_ctx, 7, &orthometric, nullptr); },
         R"({"id":7,"method":"get_ins_data","params":{"altitude_type":"orthometric"}})"},
        {"INS with the datum's flag clear",
         [&] { return tavik_cmd_get_ins_data(m_ctx, 8, &absent, nullptr); },
         R"({"id":8,"method":"get_ins_data","params":{}})"},
        {"INS without a datum", [&] { return tavik_cmd_get_ins_data(m_ctx, 9, nullptr, nullptr); },
         R"({"id":9,"method":"get_ins_data","params":{}})"},
        {"reference ECEF read", [&] { return tavik_cmd_get_reference_kinematics_ecef(m_ctx, 10, nullptr); },
         R"({"id":10,"method":"get_reference_kinematics_ecef"})"},
        {"reference geodetic read",
         [&] { return tavik_cmd_get_reference_kinematics_geodetic(m_ctx, 11, &orthometric, nullptr); },
         R"({"id":11,"method":"get_reference_kinematics_geodetic","params":{"altitude_type":"orthometric"}})"},
        {"radar ECEF read", [&] { return tavik_cmd_get_radar_kinematics_ecef(m_ctx, 12, nullptr); },
         R"({"id":12,"method":"get_radar_kinematics_ecef"})"},
        {"radar geodetic read",
         [&] { return tavik_cmd_get_radar_kinematics_geodetic(m_ctx, 13, &absent, nullptr); },
         R"({"id":13,"method":"get_radar_kinematics_geodetic","params":{}})"},
        {"configure mission",
         [&] { return tavik_cmd_configure_mission(m_ctx, 14, "COASTAL_C-UAS", nullptr); },
         R"({"id":14,"method":"configure_mission","params":{"mission":"COASTAL_C-UAS"}})"},
        {"mission read", [&] { return tavik_cmd_get_mission(m_ctx, 15, nullptr); },
         R"({"id":15,"method":"get_mission"})"},
        {"missions listed", [&] { return tavik_cmd_list_missions(m_ctx, 16, nullptr); },
         R"({"id":16,"method":"list_missions"})"},
    });
    // A record or mission name the command cannot do without is refused when null, unlike the
    // datum above, for which null is a valid choice. A null context is refused as well.
    EXPECT_EQ(tavik_cmd_set_radar_kinematics(m_ctx, 1, nullptr, ack), -1);
    EXPECT_EQ(tavik_cmd_configure_mission(m_ctx, 1, nullptr, nullptr), -1);
    EXPECT_EQ(tavik_cmd_get_ins_data(nullptr, 1, nullptr, nullptr), -1);
}

TEST_F(Catalogue, ZoneTimeAndRebootRequests) {
    connectReady();
    // Value-initialised, so counts and members that are not set below are zero.
    zone_mask_list_t one{};
    one.zone_count = 1;
    one.zones[0].id = 5;
    one.zones[0].coordinate_count = 3;
    one.zones[0].coordinates[0] = {48.5f, 11.25f};
    one.zones[0].coordinates[1] = {48.75f, 11.25f};
    one.zones[0].coordinates[2] = {48.5f, 11.5f};
    one.zones[0].agl_max = 120;
    // A count of 0 must still send the array, as [], rather than leave the member out.
    zone_mask_list_t none{};
    // A zone that claims no vertices is not dropped: it goes out with its id, an empty coordinates
    // array and agl_max 0.
    zone_mask_list_t pointless{};
    pointless.zone_count = 1;
    pointless.zones[0].id = 2;
    zone_mask_id_list_t noIds{};
    zone_mask_id_list_t ids{};
    ids.ids[0] = 3;
    // Above the signed 32-bit maximum of 2147483647 but within the unsigned range. Sent through a
    // signed type it would come out as -294967296.
    ids.ids[1] = 4000000000u;
    ids.count = 2;
    // Commands without parameters have no params member at all, whereas an empty list still sends
    // one with [] inside.
    expectOnTheWire({
        {"one zone", [&] { return tavik_cmd_insert_zone_mask(m_ctx, 1, &one, nullptr); },
         R"({"id":1,"method":"insert_zone_mask","params":{"zone_mask_array":[{"id":5,"coordinates":[)"
         R"({"latitude_deg":48.5,"longitude_deg":11.25},{"latitude_deg":48.75,"longitude_deg":11.25},)"
         R"({"latitude_deg":48.5,"longitude_deg":11.5}],"agl_max":120}]}})"},
        {"no zones", [&] { return tavik_cmd_insert_zone_mask(m_ctx, 2, &none, nullptr); },
         R"({"id":2,"method":"insert_zone_mask","params":{"zone_mask_array":[]}})"},
        {"zone without vertices", [&] { return tavik_cmd_insert_zone_mask(m_ctx, 3, &pointless, nullptr); },
         R"({"id":3,"method":"insert_zone_mask","params":{"zone_mask_array":[{"id":2,"coordinates":[],"agl_max":0}]}})"},
        {"no ids", [&] { return tavik_cmd_remove_zone_mask(m_ctx, 4, &noIds, nullptr); },
         R"({"id":4,"method":"remove_zone_mask","params":{"zone_mask_id_array":[]}})"},
        {"two ids", [&] { return tavik_cmd_remove_zone_mask(m_ctx, 5, &ids, nullptr); },
         R"({"id":5,"method":"remove_zone_mask","params":{"zone_mask_id_array":[3,4000000000]}})"},
        {"zones read", [&] { return tavik_cmd_get_zone_mask(m_ctx, 6, nullptr); },
         R"({"id":6,"method":"get_zone_mask"})"},
        {"zones cleared", [&] { return tavik_cmd_clear_zone_mask(m_ctx, 7, nullptr); },
         R"({"id":7,"method":"clear_zone_mask"})"},
        {"time set", [&] { return tavik_cmd_set_systime(m_ctx, 8, 1700000000000000000, nullptr); },
         R"({"id":8,"method":"set_systime","params":{"time_unix_ns":1.7e+18}})"},
        {"time read", [&] { return tavik_cmd_get_systime(m_ctx, 9, nullptr); },
         R"({"id":9,"method":"get_systime"})"},
        {"reboot", [&] { return tavik_cmd_reboot(m_ctx, 10, nullptr); }, R"({"id":10,"method":"reboot"})"},
    });

    // Counts beyond the capacities are taken as the capacities.
    zone_mask_list_t many{};
    // Both counts exceed what the record can hold: 1000 zones where 32 fit, and in the last of
    // those zones the largest 64-bit number of vertices. A loop that went by the counts would read
    // far past the arrays.
    many.zone_count = 1000;
    many.zones[31].coordinate_count = UINT64_MAX;
    ASSERT_EQ(tavik_cmd_insert_zone_mask(m_ctx, 11, &many, nullptr), 0);
    zone_mask_id_list_t manyIds{};
    // One more than the 32 ids that fit, which catches a limit that is off by one.
    manyIds.count = 33;
    ASSERT_EQ(tavik_cmd_remove_zone_mask(m_ctx, 12, &manyIds, nullptr), 0);
    // Twelve of these are the test's own requests, ten from the table and two sent here; the other
    // two are left for what connecting sends.
    ASSERT_TRUE(m_radar.waitForRequests(14, WAIT_MS));
    std::vector<fakeorvel::Request> requests = m_radar.requests();
    // The insert request is the last but one, counted from the end so that earlier traffic does
    // not matter. It is parsed rather than compared as text, since only the lengths of its arrays
    // are of interest.
    cJSON* zones = cJSON_Parse(requests[requests.size() - 2].params.c_str());
    const cJSON* array = cJSON_GetObjectItem(zones, "zone_mask_array");
    EXPECT_EQ(cJSON_GetArraySize(array), 32);
    // Index 31 is the last zone that fits, the one that claimed the huge vertex count.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(cJSON_GetArrayItem(array, 31), "coordinates")), 32);
    // Frees the whole tree, including the array that was looked up inside it, so the checks have
    // to come first.
    cJSON_Delete(zones);
    cJSON* removed = cJSON_Parse(requests.back().params.c_str());
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(removed, "zone_mask_id_array")), 32);
    cJSON_Delete(removed);
    // A null list is an error, unlike a list whose count is 0, which was sent above.
    EXPECT_EQ(tavik_cmd_insert_zone_mask(m_ctx, 1, nullptr, nullptr), -1);
    EXPECT_EQ(tavik_cmd_remove_zone_mask(m_ctx, 1, nullptr, nullptr), -1);
}

TEST_F(Catalogue, ServiceFaultModeDeprecationAndLogRequests) {
    connectReady();
    // Each option is a value followed by its flag: countOnly holds index 0 with the flag clear and
    // count 5 with the flag set, so only the count may be sent.
    deprecation_query_t neither{};
    deprecation_query_t countOnly{0, false, 5, true};
    deprecation_query_t both{2, true, 65535, true};
    // A null query and one with both flags clear give the same text, with an empty params object.
    // The commands that have no options leave params out.
    expectOnTheWire({
        {"enter service", [&] { return tavik_cmd_enter_service(m_ctx, 1, nullptr); },
         R"({"id":1,"method":"enter_service"})"},
        {"exit service", [&] { return tavik_cmd_exit_service(m_ctx, 2, nullptr); },
         R"({"id":2,"method":"exit_service"})"},
        {"exit fault mode", [&] { return tavik_cmd_exit_fault_mode(m_ctx, 3, nullptr); },
         R"({"id":3,"method":"exit_fault_mode"})"},
        {"radar mode", [&] { return tavik_cmd_get_radar_mode(m_ctx, 4, nullptr); },
         R"({"id":4,"method":"get_radar_mode"})"},
        {"fault query", [&] { return tavik_cmd_query_fault(m_ctx, 5, nullptr); },
         R"({"id":5,"method":"query_fault"})"},
        {"roadmap, no options",
         [&] { return tavik_cmd_list_deprecation_roadmap(m_ctx, 6, &neither, nullptr); },
         R"({"id":6,"method":"list_deprecation_roadmap","params":{}})"},
        {"roadmap, count only",
         [&] { return tavik_cmd_list_deprecation_roadmap(m_ctx, 7, &countOnly, nullptr); },
         R"({"id":7,"method":"list_deprecation_roadmap","params":{"count":5}})"},
        {"roadmap, both", [&] { return tavik_cmd_list_deprecation_roadmap(m_ctx, 8, &both, nullptr); },
         R"({"id":8,"method":"list_deprecation_roadmap","params":{"index":2,"count":65535}})"},
        {"roadmap, no query", [&] { return tavik_cmd_list_deprecation_roadmap(m_ctx, 9, nullptr, nullptr); },
         R"({"id":9,"method":"list_deprecation_roadmap","params":{}})"},
        {"radar logs", [&] { return tavik_cmd_get_radar_logs(m_ctx, 10, nullptr); },
         R"({"id":10,"method":"get_radar_logs"})"},
    });
}

TEST_F(Catalogue, SuperUserRequests) {
    // Created before connecting so that the log holds everything up to the check on its last line.
    LogCapture log;
    connectReady();
    ibit_ramhog_params_t hogNone{};
    // stop itself stays false while its flag is set. The request must then carry "stop":false,
    // which a builder that tested the value instead of the flag would leave out.
    ibit_ramhog_params_t hogStop{};
    hogStop.stop_present = true;
    // Pairs of value and flag in the order core, megabytes, priority, type and stop; the same
    // order appears in the expected text.
    ibit_ramhog_params_t hogAll{2, true, 512, true, 1, true, "random", true, true, true};
    // The number of readings has no flag and is sent even when it is 0. The other members are
    // optional, and in perfAll an inject value of false is sent because its flag is set.
    ibit_dram_perf_params_t perfZero{};
    ibit_dram_perf_params_t perfAll{100, 3, true, false, true, 7, true};
    loopback_point_t noPoint{"RX1", false};
    loopback_point_t point{"RX1", true};
    // The last category name ends in CR LF. The expected text is a raw string, so it holds a
    // backslash and a letter for each: the characters must be escaped inside the JSON, or they
    // would end the request line early.
    expectOnTheWire({
        {"ram hog, no options", [&] { return tavik_cmd_ibit_ramhog(m_ctx, 1, &hogNone, nullptr); },
         R"({"id":1,"method":"ibit_ramhog","params":{}})"},
        {"ram hog, stop false", [&] { return tavik_cmd_ibit_ramhog(m_ctx, 2, &hogStop, nullptr); },
         R"({"id":2,"method":"ibit_ramhog","params":{"stop":false}})"},
        {"ram hog, all", [&] { return tavik_cmd_ibit_ramhog(m_ctx, 3, &hogAll, nullptr); },
         R"({"id":3,"method":"ibit_ramhog","params":{"cpu_core":2,"MB":512,"priority":1,"type":"random",)"
         R"("stop":true}})"},
        {"memory performance, zero readings",
         [&] { return tavik_cmd_ibit_dram_perf(m_ctx, 4, &perfZero, nullptr); },
         R"({"id":4,"method":"ibit_dram_perf","params":{"readings":0}})"},
        {"memory performance, all", [&] { return tavik_cmd_ibit_dram_perf(m_ctx, 5, &perfAll, nullptr); },
         R"({"id":5,"method":"ibit_dram_perf","params":{"readings":100,"cpu_core":3,"inject":false,"priority":7}})"},
        {"memory performance results",
         [&] { return tavik_cmd_get_ibit_dram_perf_results(m_ctx, 6, nullptr); },
         R"({"id":6,"method":"get_ibit_dram_perf_results"})"},
        {"file-system check", [&] { return tavik_cmd_ibit_fsck(m_ctx, 7, nullptr); },
         R"({"id":7,"method":"ibit_fsck"})"},
        {"loopback, no point", [&] { return tavik_cmd_ibit_loopback(m_ctx, 8, &noPoint, nullptr); },
         R"({"id":8,"method":"ibit_loopback","params":{}})"},
        {"loopback, point", [&] { return tavik_cmd_ibit_loopback(m_ctx, 9, &point, nullptr); },
         R"({"id":9,"method":"ibit_loopback","params":{"point":"RX1"}})"},
        {"antenna diodes", [&] { return tavik_cmd_ibit_antenna_diode_check(m_ctx, 10, nullptr); },
         R"({"id":10,"method":"ibit_antenna_diode_check"})"},
        {"antenna loopback", [&] { return tavik_cmd_ibit_antenna_loopback_check(m_ctx, 11, nullptr); },
         R"({"id":11,"method":"ibit_antenna_loopback_check"})"},
        {"watchdog", [&] { return tavik_cmd_ibit_unleash_watchdog(m_ctx, 12, nullptr); },
         R"({"id":12,"method":"ibit_unleash_watchdog"})"},
        {"memory test", [&] { return tavik_cmd_ibit_dram_test(m_ctx, 13, "ddr0", nullptr); },
         R"({"id":13,"method":"ibit_dram_test","params":{"subsystem":"ddr0"}})"},
        {"versions", [&] { return tavik_cmd_get_versions(m_ctx, 14, nullptr); },
         R"({"id":14,"method":"get_versions"})"},
        {"enabled categories", [&] { return tavik_cmd_list_enabled_log_categories(m_ctx, 15, nullptr); },
         R"({"id":15,"method":"list_enabled_log_categories"})"},
        {"all categories", [&] { return tavik_cmd_list_all_log_categories(m_ctx, 16, nullptr); },
         R"({"id":16,"method":"list_all_log_categories"})"},
        {"log level read", [&] { return tavik_cmd_get_log_level(m_ctx, 17, nullptr); },
         R"({"id":17,"method":"get_log_level"})"},
        {"log level set", [&] { return tavik_cmd_set_log_level(m_ctx, 18, "debug", nullptr); },
         R"({"id":18,"method":"set_log_level","params":{"level":"debug"}})"},
        {"category on", [&] { return tavik_cmd_enable_log_category(m_ctx, 19, "radar", nullptr); },
         R"({"id":19,"method":"enable_log_category","params":{"category":"radar"}})"},
        {"category off", [&] { return tavik_cmd_disable_log_category(m_ctx, 20, "radar\r\n", nullptr); },
         R"({"id":20,"method":"disable_log_category","params":{"category":"radar\r\n"}})"},
        {"overrides cleared", [&] { return tavik_cmd_clear_log_overrides(m_ctx, 21, nullptr); },
         R"({"id":21,"method":"clear_log_overrides"})"},
        {"time info", [&] { return tavik_cmd_get_time_info(m_ctx, 22, nullptr); },
         R"({"id":22,"method":"get_time_info"})"},
        {"logs deleted", [&] { return tavik_cmd_delete_existing_logs(m_ctx, 23, nullptr); },
         R"({"id":23,"method":"delete_existing_logs"})"},
    });
    // These two commands need their argument, so null is refused.
    EXPECT_EQ(tavik_cmd_ibit_dram_perf(m_ctx, 1, nullptr, nullptr), -1);
    EXPECT_EQ(tavik_cmd_set_log_level(m_ctx, 1, nullptr, nullptr), -1);
    // The maintenance builders log under their own source file.
    EXPECT_TRUE(log.contains("src/tavik_super_user_cmds.cpp:"));
}

// ---- Replies -----------------------------------------------------------------------------------

namespace {

// Adds nothing to its base; the separate class gives the reply tests a suite name of their own.
// They call the reply handlers directly with reply text and so need no radar traffic.
class CatalogueReplies : public DirectReplies {};

} // namespace

TEST_F(CatalogueReplies, KinematicsAndMission) {
    LogCapture log;
    // Longer than the record's text member, so that the cut can be seen.
    const std::string agreement(200, 'a');
    // The id is 2^64 - 2048, the largest double below 2^64. It passes through a floating-point
    // JSON number without loss and is still within the range of the unsigned record member.
    tavik_reply_set_radar_kinematics(m_ctx, 0,
                                     (R"({"id":21,"result":{"kinematics_id":18446744073709549568,)"
                                      R"("kinematics_sensor_agreement":")" +
                                      agreement + "\"}}")
                                         .c_str(),
                                     Capture<kinematics_ack_t>::userData());
    auto ack = Capture<kinematics_ack_t>::take();
    // Asserted before the record is used, because going on without one would dereference nothing.
    ASSERT_TRUE(ack.record);
    EXPECT_EQ(ack.id, 21);
    EXPECT_EQ(ack.record->kinematics_id, 18446744073709549568ull);
    // Of the 200 characters sent, the first 128 are kept.
    EXPECT_EQ(std::string(ack.record->kinematics_sensor_agreement), agreement.substr(0, 128));

    struct IdCase {
        const char* value;
        uint64_t id;
    };
    // An id out of range is limited to the nearest end, so 1e30 gives the largest 64-bit value and
    // -5 gives 0. A number in quotes is not taken as a number and gives 0, and 12.9 loses its
    // fraction. Converting an out-of-range double directly would be undefined in C++, so the
    // limits matter.
    for (const IdCase& c :
         {IdCase{"1e30", UINT64_MAX}, IdCase{"-5", 0}, IdCase{"\"7\"", 0}, IdCase{"12.9", 12}}) {
        // The reply text is a temporary string that lives until the end of this statement, which
        // covers the whole call. The handler must not be given it to keep.
        tavik_reply_set_reference_kinematics_ecef(
            m_ctx, 0, (std::string(R"({"id":1,"result":{"kinematics_id":)") + c.value + "}}").c_str(),
            Capture<kinematics_ack_t>::userData());
        ack = Capture<kinematics_ack_t>::take();
        ASSERT_TRUE(ack.record) << c.value;
        EXPECT_EQ(ack.record->kinematics_id, c.id) << c.value;
    }

    // Only some of the members are present. Missing numbers must come out as NaN rather than 0,
    // because 0 is a valid angle or position.
    tavik_reply_get_reference_kinematics_geodetic(
        m_ctx, 0,
        R"({"id":2,"result":{"latitude_deg":48.123456789,"yaw_enu_deg":0.1,"altitude_type":"orthometric-long",)"
        R"("rotation_relative_to_reference_roll":-3.25,"kinematics_id":9}})",
        Capture<reference_kinematics_geodetic_info_t>::userData());
    auto geo = Capture<reference_kinematics_geodetic_info_t>::take();
    ASSERT_TRUE(geo.record);
    EXPECT_EQ(geo.record->latitude_deg, 48.123456789);
    // Compared with 0.1f and not 0.1: the value was narrowed to a float, and the two constants
    // differ. The latitude above keeps full double precision.
    EXPECT_EQ(geo.record->yaw_enu_deg, 0.1f);
    // The text sent was orthometric-long; the record keeps its first 11 characters.
    EXPECT_STREQ(geo.record->altitude_type, "orthometric");
    EXPECT_EQ(geo.record->rotation_relative_to_reference_roll, -3.25);
    EXPECT_TRUE(std::isnan(geo.record->pitch_enu_deg));
    EXPECT_TRUE(std::isnan(geo.record->position_relative_to_reference_x));
    EXPECT_EQ(geo.record->kinematics_id, 9u);

    // Three odd inputs at once: a heading beyond the range of a float, a flag given as a string,
    // and members that are absent.
    tavik_reply_get_ins_data(
        m_ctx, 0,
        R"({"id":3,"result":{"valid_solution":true,"heading_deg":1e39,"quaternion_ecef_w":1,)"
        R"("enhanced_accelerometer_cal":"true"}})",
        Capture<ins_data_t>::userData());
    auto ins = Capture<ins_data_t>::take();
    ASSERT_TRUE(ins.record);
    EXPECT_TRUE(ins.record->valid_solution);
    // 1e39 is above the largest float, about 3.4e38, and becomes infinity, which stays distinct
    // from the NaN of a missing value.
    EXPECT_TRUE(std::isinf(ins.record->heading_deg));
    EXPECT_EQ(ins.record->quaternion_ecef_w, 1.0);
    EXPECT_TRUE(std::isnan(ins.record->latitude_deg));
    // The reply has "true" in quotes. Only the JSON literal sets a flag, so the string counts as
    // false.
    EXPECT_FALSE(ins.record->enhanced_accelerometer_cal);

    // This name has 13 characters and is kept whole; the next reply adds a fourteenth, which is
    // cut off. Together they fix the capacity from both sides.
    tavik_reply_get_mission(m_ctx, 0, R"({"id":12,"result":{"mission":"COASTAL_C-UAS"}})",
                            Capture<mission_t>::userData());
    auto mission = Capture<mission_t>::take();
    EXPECT_EQ(mission.status, 0);
    EXPECT_EQ(mission.id, 12);
    ASSERT_TRUE(mission.record);
    EXPECT_STREQ(mission.record->mission, "COASTAL_C-UAS");
    tavik_reply_get_mission(m_ctx, 0, R"({"id":12,"result":{"mission":"COASTAL_C-UAS2"}})",
                            Capture<mission_t>::userData());
    EXPECT_STREQ(Capture<mission_t>::take().record->mission, "COASTAL_C-UAS");

    // The handler is given status 0 and has to find the error in the text. The callback gets the
    // reply's id and the error status but no record, while the code and message go to the log.
    tavik_reply_get_mission(m_ctx, 0, R"({"id":3,"error":{"code":-5,"message":"no mission"}})",
                            Capture<mission_t>::userData());
    mission = Capture<mission_t>::take();
    EXPECT_EQ(mission.status, TAVIK_STATUS_ERROR_REPLY);
    EXPECT_EQ(mission.id, 3);
    EXPECT_FALSE(mission.record);
    EXPECT_TRUE(log.contains("'get_mission' caused 'no mission' (-5)"));
    // Text that is not JSON has no id to read, so the callback gets 0 for it along with a status
    // of its own.
    tavik_reply_get_mission(m_ctx, 0, "mission: GROUND", Capture<mission_t>::userData());
    mission = Capture<mission_t>::take();
    EXPECT_EQ(mission.status, TAVIK_STATUS_NOT_JSON);
    EXPECT_EQ(mission.id, 0);

    struct ListCase {
        const char* list;
        int64_t count;
    };
    // The braces stand for a list of the wrong type. It counts as empty and still yields a record,
    // so the callback sees a successful reply with count 0.
    for (const ListCase& c : {ListCase{R"(["A","B","C","D"])", 4}, ListCase{"{}", 0}, ListCase{"[]", 0}}) {
        tavik_reply_list_missions(m_ctx, 0,
                                  (std::string(R"({"id":1,"result":{"list":)") + c.list + "}}").c_str(),
                                  Capture<mission_list_t>::userData());
        EXPECT_EQ(Capture<mission_list_t>::take().record->count, c.count) << c.list;
    }
}

TEST_F(CatalogueReplies, ZoneMasksAndTime) {
    // Builds 40 zones of 40 vertices each, above the limit of 32 at both levels.
    std::string zones =
        repeat(R"({"id":7,"coordinates":[)" + repeat(R"({"latitude_deg":48.5,"longitude_deg":11.25})", 40) +
                   R"(],"agl_max":120})",
               40);
    tavik_reply_get_zone_mask(m_ctx, 0, (R"({"id":4,"result":{"list":[)" + zones + "]}}").c_str(),
                              Capture<zone_mask_list_t>::userData());
    auto got = Capture<zone_mask_list_t>::take();
    ASSERT_TRUE(got.record);
    EXPECT_EQ(got.record->zone_count, 32u);
    // The last zone and the last vertex that fit are checked, to show that the arrays are filled
    // right up to their bounds.
    EXPECT_EQ(got.record->zones[31].id, 7u);
    EXPECT_EQ(got.record->zones[31].coordinate_count, 32u);
    EXPECT_FLOAT_EQ(got.record->zones[31].coordinates[31].longitude_deg, 11.25f);
    EXPECT_FLOAT_EQ(got.record->zones[0].agl_max, 120.0f);

    // The id, the coordinates and the missing agl_max are each unusable in a different way, but
    // the zone is still counted.
    tavik_reply_get_zone_mask(m_ctx, 0, R"({"id":4,"result":{"list":[{"id":-1,"coordinates":{"a":1}}]}})",
                              Capture<zone_mask_list_t>::userData());
    got = Capture<zone_mask_list_t>::take();
    EXPECT_EQ(got.record->zone_count, 1u);
    // -1 wraps to the largest 32-bit value here, unlike the kinematics id above, where a negative
    // number becomes 0.
    EXPECT_EQ(got.record->zones[0].id, 4294967295u);
    // The coordinates came as an object with one member. Since it is not an array, that member is
    // not taken for a vertex.
    EXPECT_EQ(got.record->zones[0].coordinate_count, 0u);
    EXPECT_TRUE(std::isnan(got.record->zones[0].agl_max));

    // Doubles near 1.7e18 lie 256 apart, and this time is a multiple of 256. It therefore survives
    // the floating-point JSON number exactly and can be compared for equality.
    tavik_reply_get_systime(
        m_ctx, 0,
        R"({"id":5,"result":{"time_unix_ns":1700000000123456768,"time_reference":"GNSS-PPS-LONG",)"
        R"("sources":{"PPS":true,"NTP1":false,"NMEA":1}}})",
        Capture<systime_t>::userData());
    auto time = Capture<systime_t>::take();
    ASSERT_TRUE(time.record);
    EXPECT_EQ(time.record->time_unix_ns, 1700000000123456768);
    EXPECT_STREQ(time.record->time_reference, "GNSS-PPS");
    EXPECT_TRUE(time.record->PPS);
    // NMEA was sent as the number 1, which is not the JSON literal true; NTP1 was sent as false,
    // and the other two were absent. All four have to read as false.
    EXPECT_FALSE(time.record->NMEA || time.record->NTP1 || time.record->NTP2 || time.record->NTP3);
    // Far below the 64-bit range, so the time stops at its smallest value. Without a sources
    // object the flags are false.
    tavik_reply_get_systime(m_ctx, 0, R"({"id":5,"result":{"time_unix_ns":-1e300}})",
                            Capture<systime_t>::userData());
    time = Capture<systime_t>::take();
    EXPECT_EQ(time.record->time_unix_ns, INT64_MIN);
    EXPECT_FALSE(time.record->PPS);
}

TEST_F(CatalogueReplies, ServiceFaultModeDeprecationAndLogs) {
    // The handler for commands whose reply carries no data: an empty result is enough for status
    // 0, and the id is passed on.
    tavik_reply_status(m_ctx, 0, R"({"id":6,"result":{}})", StatusCapture::userData());
    StatusCapture::Call service = StatusCapture::take();
    EXPECT_EQ(service.status, 0);
    EXPECT_EQ(service.id, 6);

    // The reason is missing and has to read as an empty string. The timestamp of 12.7 is cut to
    // 12, not rounded to 13.
    tavik_reply_query_fault(m_ctx, 0,
                            R"({"id":1,"result":{"faulted":false,"origin":"antenna","timestamp":12.7}})",
                            Capture<fault_info_t>::userData());
    auto fault = Capture<fault_info_t>::take();
    ASSERT_TRUE(fault.record);
    EXPECT_FALSE(fault.record->faulted);
    EXPECT_STREQ(fault.record->reason, "");
    EXPECT_STREQ(fault.record->origin, "antenna");
    EXPECT_EQ(fault.record->timestamp, 12u);
    // As with the time sources, the number 1 does not count as true.
    tavik_reply_query_fault(m_ctx, 0, R"({"id":1,"result":{"faulted":1}})",
                            Capture<fault_info_t>::userData());
    EXPECT_FALSE(Capture<fault_info_t>::take().record->faulted);

    tavik_reply_get_radar_mode(m_ctx, 0,
                               (R"({"id":2,"result":{"mode":")" + std::string(30, 'M') + "\"}}").c_str(),
                               Capture<radar_mode_t>::userData());
    // 30 characters were sent and 21 are kept.
    EXPECT_EQ(std::string(Capture<radar_mode_t>::take().record->mode), std::string(21, 'M'));

    std::string entries = repeat(R"({"deprecation":"method","name":"old","announced_version":"7.0.0",)"
                                 R"("effective_version":"8.0.0","description":"gone"})",
                                 60);
    // One entry named first and 60 built above make 61, of which the record keeps 50. The first
    // entry has only a name, so its other texts must be empty.
    tavik_reply_list_deprecation_roadmap(
        m_ctx, 0,
        (R"({"id":3,"result":{"deprecations":{"total":70000,"deprecation_warning_array":[{"name":"first"},)" +
         entries + "]}}}")
            .c_str(),
        Capture<deprecation_list_t>::userData());
    auto roadmap = Capture<deprecation_list_t>::take();
    ASSERT_TRUE(roadmap.record);
    EXPECT_EQ(roadmap.record->count, 50u);
    // The total is kept in 16 bits and wraps: 70000 - 65536 leaves 4464. It is the number the
    // radar reports and is independent of how many entries were kept.
    EXPECT_EQ(roadmap.record->total, 70000 % 65536);
    EXPECT_STREQ(roadmap.record->entries[0].name, "first");
    EXPECT_STREQ(roadmap.record->entries[0].deprecation, "");
    // Index 49 is the last entry that fits, and it is filled completely.
    EXPECT_STREQ(roadmap.record->entries[49].description, "gone");
    // A result without the deprecations object is still a success, with an empty record.
    tavik_reply_list_deprecation_roadmap(m_ctx, 0, R"({"id":3,"result":{}})",
                                         Capture<deprecation_list_t>::userData());
    roadmap = Capture<deprecation_list_t>::take();
    EXPECT_EQ(roadmap.record->count, 0u);
    EXPECT_EQ(roadmap.record->total, 0);

    // The largest record: two million characters are kept, the rest is cut.
    std::string logs(TAVIK_RADAR_LOGS_SIZE + 99, 'L');
    // The text is 99 characters longer than the buffer size. One place goes to the terminating
    // null, so 100 characters are lost.
    tavik_reply_get_radar_logs(m_ctx, 0, (R"({"id":4,"result":{"logs_data":")" + logs + "\"}}").c_str(),
                               Capture<radar_logs_t>::userData());
    auto got = Capture<radar_logs_t>::take();
    ASSERT_TRUE(got.record);
    EXPECT_EQ(strlen(got.record->logs_data), static_cast<size_t>(TAVIK_RADAR_LOGS_SIZE - 1));
    // After the large record, an error reply must hand over no record at all rather than the
    // earlier one.
    tavik_reply_get_radar_logs(m_ctx, 0, R"({"id":4,"error":{"code":1,"message":"busy"}})",
                               Capture<radar_logs_t>::userData());
    got = Capture<radar_logs_t>::take();
    EXPECT_EQ(got.status, TAVIK_STATUS_ERROR_REPLY);
    EXPECT_FALSE(got.record);
}

namespace {

// The loopback callback receives a bare string instead of a record, so this result is kept in two
// variables filled by a function of its own.
std::string loopbackPoint;
int loopbackStatus = -1;
void onLoopback(tavik_context*, int status, int32_t, const char* point) {
    loopbackStatus = status;
    // Copied into a string of the test's own, so the pointer is not needed after the callback
    // returns. The substitute text keeps a null pointer apart from an empty point name.
    loopbackPoint = point != nullptr ? point : "(none)";
}

} // namespace

TEST_F(CatalogueReplies, SuperUserResults) {
    // The handler takes the callback itself as its user data, passed as an untyped pointer, so the
    // function's signature must match what the handler calls; the compiler cannot check it here.
    tavik_reply_ibit_loopback(m_ctx, 0, R"({"id":1,"result":{"point":"RX12345"}})",
                              reinterpret_cast<void*>(&onLoopback));
    EXPECT_EQ(loopbackStatus, 0);
    // Cut to four characters. The second call then shows that a reply that is not JSON passes a
    // null point.
    EXPECT_EQ(loopbackPoint, "RX12");
    tavik_reply_ibit_loopback(m_ctx, 0, "nope", reinterpret_cast<void*>(&onLoopback));
    EXPECT_EQ(loopbackStatus, TAVIK_STATUS_NOT_JSON);
    EXPECT_EQ(loopbackPoint, "(none)");

    // The platform name is cut to 7 characters and the identifier to 30 of its 40. The flag
    // missing from the reply, production_mode, reads as false.
    tavik_reply_get_versions(m_ctx, 0,
                             (R"({"id":2,"result":{"platform":"brenvo-x2","fused":true,"som_uuid":")" +
                              std::string(40, 'u') + R"(","multiclass_classifier_version":"mc-1"}})")
                                 .c_str(),
                             Capture<radar_versions_t>::userData());
    auto versions = Capture<radar_versions_t>::take();
    ASSERT_TRUE(versions.record);
    EXPECT_STREQ(versions.record->platform, "brenvo-");
    EXPECT_TRUE(versions.record->fused);
    EXPECT_FALSE(versions.record->production_mode);
    EXPECT_EQ(std::string(versions.record->som_uuid), std::string(30, 'u'));
    EXPECT_STREQ(versions.record->multiclass_classifier_version, "mc-1");

    // Sends 40 lines of 300 characters; 32 lines of 256 characters are kept.
    tavik_reply_ibit_fsck(
        m_ctx, 0,
        (R"({"id":3,"result":{"output":[)" + repeat("\"" + std::string(300, 'f') + "\"", 40) + "]}}").c_str(),
        Capture<fsck_output_t>::userData());
    auto fsck = Capture<fsck_output_t>::take();
    ASSERT_TRUE(fsck.record);
    EXPECT_EQ(fsck.record->count, 32);
    EXPECT_EQ(strlen(fsck.record->output[31]), 256u);

    // The rows are shorter than those of the record, and the second is shorter than the first. The
    // cells they do not reach must be zero.
    tavik_reply_ibit_antenna_loopback_check(m_ctx, 0, R"({"id":4,"result":{"faults":[[1,0,0,3],[0,2]]}})",
                                            Capture<antenna_loopback_faults_t>::userData());
    auto loop = Capture<antenna_loopback_faults_t>::take();
    ASSERT_TRUE(loop.record);
    antenna_loopback_faults_t expected{};
    expected.faults[0][0] = 1;
    expected.faults[0][3] = 3;
    expected.faults[1][1] = 2;
    // Compares the whole array at once, so a stray value in a cell that the reply did not mention
    // fails as well.
    EXPECT_EQ(memcmp(loop.record->faults, expected.faults, sizeof expected.faults), 0);

    // Arrays longer than the record in every dimension are read up to its bounds.
    std::string row = "[" + repeat("300", 20) + "]";
    // With 20 planes of 10 rows of 20 numbers, the reply exceeds the record in every dimension.
    // The text "x" after the planes is an element of the wrong type beyond the bounds.
    std::string plane = "[" + repeat(row, 10) + "]";
    tavik_reply_ibit_antenna_diode_check(
        m_ctx, 0, (R"({"id":5,"result":{"faults":[)" + repeat(plane, 20) + R"(,"x"]}})").c_str(),
        Capture<antenna_diode_faults_t>::userData());
    auto diodes = Capture<antenna_diode_faults_t>::take();
    ASSERT_TRUE(diodes.record);
    // The cells are 8 bits wide, and 300 wraps to 300 - 256 = 44.
    EXPECT_EQ(diodes.record->faults[0][0][0], 44);
    // The last cell of the record, in the seventeenth plane, the eighth row and the sixteenth
    // column.
    EXPECT_EQ(diodes.record->faults[16][7][15], 44);
    // Here the wrong types lie within the bounds: a string between two numbers, and a number where
    // a plane should be.
    tavik_reply_ibit_antenna_diode_check(m_ctx, 0, R"({"id":5,"result":{"faults":[[[1,"a",-1]],5]}})",
                                         Capture<antenna_diode_faults_t>::userData());
    diodes = Capture<antenna_diode_faults_t>::take();
    EXPECT_EQ(diodes.record->faults[0][0][0], 1);
    // The string leaves its own cell at 0 without shifting the next one, where -1 wraps to 255.
    // The plane given as 5 reads as zeros.
    EXPECT_EQ(diodes.record->faults[0][0][1], 0);
    EXPECT_EQ(diodes.record->faults[0][0][2], 255);
    EXPECT_EQ(diodes.record->faults[1][0][0], 0);

    // 301 names are sent, one of 20 characters and 300 short ones. The record keeps 256 of them
    // and 15 characters of the long name.
    tavik_reply_list_all_log_categories(m_ctx, 0,
                                        (R"({"id":6,"result":{"log_categories":[")" + std::string(20, 'c') +
                                         "\"," + repeat("\"k\"", 300) + "]}}")
                                            .c_str(),
                                        Capture<log_category_list_t>::userData());
    auto categories = Capture<log_category_list_t>::take();
    ASSERT_TRUE(categories.record);
    EXPECT_EQ(categories.record->count, 256);
    EXPECT_EQ(std::string(categories.record->log_categories[0]), std::string(15, 'c'));
    // A single string in place of the list is not taken as a list of one; the count is 0.
    tavik_reply_list_enabled_log_categories(m_ctx, 0, R"({"id":6,"result":{"log_categories":"radar"}})",
                                            Capture<log_category_list_t>::userData());
    EXPECT_EQ(Capture<log_category_list_t>::take().record->count, 0);

    tavik_reply_get_log_level(m_ctx, 0, R"({"id":7,"result":{"level":"verbose-debug"}})",
                              Capture<log_level_t>::userData());
    // Cut to its first 8 characters.
    EXPECT_STREQ(Capture<log_level_t>::take().record->level, "verbose-");
    tavik_reply_get_time_info(m_ctx, 0, R"({"id":8,"result":{"tracking":"t","sourcestats":"s"}})",
                              Capture<time_info_t>::userData());
    auto time = Capture<time_info_t>::take();
    EXPECT_STREQ(time.record->tracking, "t");
    // The reply has no sources member, so this text is empty while its neighbours are filled.
    EXPECT_STREQ(time.record->sources, "");
    EXPECT_STREQ(time.record->sourcestats, "s");
    tavik_reply_get_ibit_dram_perf_results(m_ctx, 0, R"({"id":9,"result":{"ddr_apm_txt":"12.5 GB/s"}})",
                                           Capture<dram_perf_results_t>::userData());
    EXPECT_STREQ(Capture<dram_perf_results_t>::take().record->ddr_apm_txt, "12.5 GB/s");
}

// The full path that the other tests cover in halves: a request goes out, the radar answers, and
// the handler that belongs to the command passes the result to the callback.
TEST_F(Catalogue, RepliesFromTheRadarReachTheirCallbacks) {
    connectReady();
    altitude_type_t orthometric{"orthometric", true};
    // The three commands are sent without waiting in between. Each has a capture of its own type,
    // so the checks below do not depend on the order in which the replies come.
    ASSERT_EQ(tavik_cmd_get_ins_data(m_ctx, 31, &orthometric, Capture<ins_data_t>::callback), 0);
    ASSERT_EQ(tavik_cmd_get_versions(m_ctx, 32, Capture<radar_versions_t>::callback), 0);
    ASSERT_EQ(tavik_cmd_enter_service(m_ctx, 33, StatusCapture::callback), 0);
    // Replies arrive some time after the builders return, so every capture is waited for before
    // anything is taken from it.
    ASSERT_TRUE(Capture<ins_data_t>::waitCalls(1, WAIT_MS));
    ASSERT_TRUE(Capture<radar_versions_t>::waitCalls(1, WAIT_MS));
    ASSERT_TRUE(StatusCapture::waitCalls(1, WAIT_MS));
    auto ins = Capture<ins_data_t>::take();
    // The id given to the builder comes back with the reply, which ties the record to its request.
    EXPECT_EQ(ins.id, 31);
    ASSERT_TRUE(ins.record);
    EXPECT_TRUE(ins.record->valid_solution);
    EXPECT_STREQ(ins.record->altitude_type, "orthometric");
    auto versions = Capture<radar_versions_t>::take();
    ASSERT_TRUE(versions.record);
    EXPECT_STREQ(versions.record->platform, "brenvo");
    StatusCapture::Call service = StatusCapture::take();
    EXPECT_EQ(service.status, 0);
    EXPECT_EQ(service.id, 33);
}
