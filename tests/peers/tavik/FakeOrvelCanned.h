/*
 * Maps method names to fixed JSON text. cannedResult() looks a name up in the table that results()
 * builds on first use and returns a copy of the text. The larger parameter groups are constants of
 * their own, so that a getter and its "_deltas" twin give the same answer. Everything is inline,
 * which lets several source files include the header and share one table. Nothing here parses the
 * JSON, so a slip in a literal shows up only where a result is read.
 */
#pragma once
// Results the fake radar gives for methods that return data when a test has not fixed its own.

#include <map>
#include <string>

namespace fakeorvel {

namespace canned_detail {

// Parameter groups hold a few keys of every role group, so readers can tell which groups they filled.
inline const char* const kSys =
    R"({"led_indicators_enabled":true,"status_packet_period":1000,"vdom_pps_source":"gnss",)"
    R"("loglevel":"info","logcat_list":"radar,track","persist_logs":true,)"
    R"("fpga_low_fifo_thresh":64,"SYSTEM_STC_TRANSITION_1_NS":125.5,)"
    R"("gnss_module_present":true,"gnss_module_config":"default","cbit_enable":true,)"
    R"("ant_asic_warning_threshold":3})";

// The compiler joins the adjacent raw literals with nothing in between, so each piece but the last
// has to carry its own trailing comma inside the quotes. tracks_port is plain text: it stays 29982
// even when a fake data port listens on another port.
inline const char* const kNet =
    R"({"address_1G":"192.168.1.10","netmask_1G":"255.255.255.0","hostname_1G":"brenvo-1",)"
    R"("command_port":23000,"tracks_port":29982,"tracks_extended":true,)"
    R"("tracks_output_rate_hz":10,"tracks_schema_generation":"v2","keep_alive_count":5,)"
    R"("map_source_10G":"radar","address_40G":"10.40.0.2","debug_port_40G":4000,)"
    R"("arp_init_mac_40G":"00:11:22:33:44:57","gps_data_rate":"1Hz"})";

// U: search and mission keys; S: fov_seg_max_roi_m, search_beams_enable; F: SYSTEM_PT_DBM, SYSTEM_ADC_BITS.
inline const char* const kRadarApp =
    R"({"search_azmin":-45,"search_azmax":45,"search_elmin":-5,"search_elmax":30,"track_update_rate_hz":4,)"
    R"("mission":"COASTAL_C-UAS","tx_channel":"A","fov_seg_max_roi_m":3000,"search_beams_enable":true,)"
    R"("SYSTEM_PT_DBM":43.5,"SYSTEM_ADC_BITS":14,"cal_rffe_cbit_rx_min_signal_dBfs":[-40,-41,-42,-43]})";

// The answers don't react to calls: get_radar_kinematics reports kinematics_id 3 whichever setter
// was used. Some entries agree with each other and should be changed together, such as the mission
// "COASTAL_C-UAS" in kRadarApp, get_mission and list_missions, or the log level "info" in kSys and
// get_log_level. In raw literals "\n" stays a backslash and an n, which is the JSON escape that
// get_radar_logs needs.
inline const std::map<std::string, std::string>& results() {
    // Built on the first call, which C++ makes safe against two threads arriving at once. It is
    // const from then on, so lookups need no lock, and the returned reference stays valid until
    // the program exits.
    static const std::map<std::string, std::string> canned = {
        {"get_sys", kSys},
        {"get_sys_deltas", kSys},
        {"get_net", kNet},
        {"get_net_deltas", kNet},
        {"get", kRadarApp},
        {"get_deltas", kRadarApp},
        {"set_radar_kinematics", R"({"kinematics_id":1,"kinematics_sensor_agreement":"agree"})"},
        {"set_reference_kinematics_ecef", R"({"kinematics_id":2,"kinematics_sensor_agreement":"agree"})"},
        {"set_reference_kinematics_geodetic", R"({"kinematics_id":3,"kinematics_sensor_agreement":"agree"})"},
        {"get_radar_kinematics",
         R"({"latitude_deg":48.1,"longitude_deg":11.5,"altitude_m":520,"heading_deg":90,"pitchback_deg":10,)"
         R"("tilt_deg":0,"altitude_type":"orthometric","kinematics_id":3,"kinematics_sensor_agreement":"agree"})"},
        {"get_ins_data",
         R"({"valid_solution":true,"latitude_deg":48.1,"longitude_deg":11.5,"altitude_m":520,)"
         R"("altitude_type":"orthometric","heading_deg":90,"pitchback_deg":10,"tilt_deg":0.5,)"
         R"("quaternion_ecef_w":1,"quaternion_ecef_x":0,"quaternion_ecef_y":0,"quaternion_ecef_z":0,)"
         R"("enhanced_accelerometer_cal":true})"},
        {"get_mission", R"({"mission":"COASTAL_C-UAS"})"},
        {"list_missions", R"({"list":["COASTAL_C-UAS","GROUND","AIR","WIDE"]})"},
        {"get_zone_mask",
         R"({"list":[{"id":5,"coordinates":[{"latitude_deg":48,"longitude_deg":11},)"
         R"({"latitude_deg":48.1,"longitude_deg":11},{"latitude_deg":48,"longitude_deg":11.1}],)"
         R"("agl_max":120}]})"},
        {"get_systime", R"({"time_unix_ns":1700000000000000000,"time_reference":"GNSS",)"
                        R"("sources":{"PPS":true,"NMEA":true,"NTP1":false}})"},
        {"get_radar_mode", R"({"mode":"SERVICE"})"},
        {"query_fault", R"({"faulted":false,"reason":"","origin":"none","timestamp":0})"},
        {"list_deprecation_roadmap",
         R"({"deprecations":{"total":1,"deprecation_warning_array":[)"
         R"({"deprecation":"method","name":"get_mode","announced_version":"7.0.0",)"
         R"("effective_version":"8.0.0","description":"use get_radar_mode"}]}})"},
        {"get_radar_logs", R"({"logs_data":"boot ok\nradar ready\n"})"},
        {"get_versions",
         R"({"fpga_build":"fpga-2024.1","platform":"brenvo","bundle_build":"7.9.2","bsp_build":"bsp-3",)"
         R"("hps_build":"hps-9","MAC_40G":"00:11:22:33:44:58","fused":true,"production_mode":true})"},
        {"list_enabled_log_categories", R"({"log_categories":["radar","track"]})"},
        {"list_all_log_categories", R"({"log_categories":["radar","track","dsp","cal"]})"},
        {"get_log_level", R"({"level":"info"})"},
        {"get_time_info", R"({"tracking":"Reference ID: GNSS","sources":"#* GPS","sourcestats":"GPS 12"})"},
        {"get_ibit_dram_perf_results", R"({"ddr_apm_txt":"read 12.5 GB/s"})"},
        {"ibit_fsck", R"({"output":["clean","0 errors"]})"},
        {"ibit_loopback", R"({"point":"RX1"})"},
        {"ibit_antenna_diode_check", R"({"faults":[[[0,1]]]})"},
        {"ibit_antenna_loopback_check", R"({"faults":[[0,0,0,1]]})"},
    };
    return canned;
}

} // namespace canned_detail

// The "result" object (JSON text) of a method, or empty when the fake has none for it.
inline std::string cannedResult(const std::string& method) {
    // The match is exact and case-sensitive. No entry in the table is empty, so an empty return
    // can only mean that the method is not listed.
    auto found = canned_detail::results().find(method);
    return found != canned_detail::results().end() ? found->second : std::string();
}

} // namespace fakeorvel
