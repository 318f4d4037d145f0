// The parameter-group commands: what set, set_sys and set_net put on the wire, and what the get
// commands hand back under each set of roles.

#include <gtest/gtest.h>

#include <cJSON.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TavikCatalogueSupport.h"

using namespace tavik_test;

namespace {

// Adds to the radar fixture a way to send one command and look at the exact text that arrived.
class ParamCommands : public RadarFixture {
protected:
    // Sends one request and returns the line the radar received.
    std::string sent(const std::function<int()>& send) {
        // The count is taken before sending, so the wait is for one request more than that. This
        // works for one command at a time, since the last line received is taken to be the answer.
        size_t before = m_radar.requests().size();
        EXPECT_EQ(send(), 0);
        EXPECT_TRUE(m_radar.waitForRequests(before + 1, WAIT_MS));
        std::vector<fakeorvel::Request> all = m_radar.requests();
        // After a timeout the list has not grown. An empty string is returned then, so that the
        // line of an earlier request is not mistaken for this one.
        return all.size() > before ? all.back().line : std::string();
    }
};

// Looks at the raw bytes, padding included, so it holds for a record that was cleared as a whole
// and not touched since. A NaN has bits set, so a group that was read from a reply with missing
// numbers does not pass as zero.
template <typename Record> bool allZero(const Record& r) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// The "params" object of a request line, parsed.
struct Params {
    // Parsing gives null for text that is not JSON. The lookup and the delete both accept that, so
    // get() then returns null and the test can assert on it.
    explicit Params(const std::string& line) : root(cJSON_Parse(line.c_str())) {}
    ~Params() { cJSON_Delete(root); }
    // The result is a part of the tree and is valid only as long as this object lives.
    const cJSON* get() const { return cJSON_GetObjectItemCaseSensitive(root, "params"); }
    cJSON* root;
};

} // namespace

// The cases share the records and run in order. The system and network records are cleared once
// before the loop, so what one case fills in is still there for a later case that uses the same
// record.
TEST_F(ParamCommands, RequestsOnTheWire) {
    connectReady();
    auto app = std::make_unique<radar_app_params_t>();
    sys_params_t sys;
    net_params_t net;
    tavik_init_sys_params(&sys);
    tavik_init_net_params(&net);
    tavik_status_callback none = nullptr;
    tavik_radar_app_params_callback noApp = nullptr;
    tavik_sys_params_info_callback noSys = nullptr;
    tavik_net_params_info_callback noNet = nullptr;

    // The fill step prepares a record and the send step issues the command. Both capture by
    // reference, so the second sees what the first wrote.
    struct Case {
        const char* what;
        std::function<void()> fill;
        std::function<int()> send;
        std::string line;
    };
    // The lines are compared as whole text, so member order and number format count too. Commands
    // without parameters have no "params" member, whereas a cleared record sends an empty one, and
    // a negative id goes out as it is.
    const Case cases[] = {
        {"cleared radar-app record", [&] { tavik_init_radar_app_params(app.get()); },
         [&] { return tavik_cmd_set(m_ctx, 5, app.get(), none); }, R"({"id":5,"method":"set","params":{}})"},
        {"cleared system record", [] {}, [&] { return tavik_cmd_set_sys(m_ctx, 6, &sys, none); },
         R"({"id":6,"method":"set_sys","params":{}})"},
        {"network record with one port",
         [&] {
             net.command_port.value = 23000;
             // The present flag decides whether a field is sent. A value alone has no effect.
             net.command_port.present = true;
         },
         [&] { return tavik_cmd_set_net(m_ctx, 7, &net, none); },
         R"({"id":7,"method":"set_net","params":{"command_port":23000}})"},
        {"system fields in record order",
         [&] {
             // Filled first but expected last in the line: the order comes from the record and not
             // from the order of assignment.
             sys.loglevel.present = true;
             tavik_copy_string(sys.loglevel.value, "debug", sizeof sys.loglevel.value);
             sys.led_indicators_enabled.present = true;
             sys.led_indicators_enabled.value = false;
             sys.status_packet_period.present = true;
             // The largest 32-bit value. Passing through a signed int would turn it into -1.
             sys.status_packet_period.value = 4294967295u;
             sys.fpga_low_fifo_thresh.value = 9; // absent: not sent
         },
         [&] { return tavik_cmd_set_sys(m_ctx, 8, &sys, none); },
         R"({"id":8,"method":"set_sys","params":{"led_indicators_enabled":false,)"
         R"("status_packet_period":4294967295,"loglevel":"debug"}})"},
        {"radar-app fields in record order",
         [&] {
             // Cleared again so that this case does not depend on what an earlier one left in the
             // shared record.
             tavik_init_radar_app_params(app.get());
             app->mission.present = true;
             tavik_copy_string(app->mission.value, "GROUND", sizeof app->mission.value);
             app->search_azmin.present = true;
             // The float is widened to double before printing, which shows the nearest float to
             // 0.1: 0.10000000149011612.
             app->search_azmin.value = 0.1f;
             app->SYSTEM_ADC_BITS.present = true;
             app->SYSTEM_ADC_BITS.value = 14;
             app->search_beams_enable.present = true;
             app->search_beams_enable.value = true;
             app->SYSTEM_PT_DBM.present = true;
             // JSON has no NaN, so the value is sent as null.
             app->SYSTEM_PT_DBM.value = NAN;
             app->SYSTEM_RXRF_BASEBAND_GAIN_TEMPERATURE_COMPENSATION.present = true;
             app->SYSTEM_RXRF_BASEBAND_GAIN_TEMPERATURE_COMPENSATION.value.values[0] = 1.5f;
             // The count says 1, yet the expected array has four numbers, [1.5,0,0,0]: the fixed
             // size of the array decides what is sent.
             app->SYSTEM_RXRF_BASEBAND_GAIN_TEMPERATURE_COMPENSATION.value.count = 1;
             app->track_model_process_noise_enu.present = true;
             app->track_model_process_noise_enu.value.ekf_model_0.values[0] = 1;
             // The middle element is left at 0 from the clearing, which gives [1,0,3].
             app->track_model_process_noise_enu.value.ekf_model_0.values[2] = 3;
         },
         [&] { return tavik_cmd_set(m_ctx, 9, app.get(), none); },
         R"({"id":9,"method":"set","params":{"SYSTEM_PT_DBM":null,)"
         R"("SYSTEM_RXRF_BASEBAND_GAIN_TEMPERATURE_COMPENSATION":[1.5,0,0,0],"SYSTEM_ADC_BITS":14,)"
         R"("search_azmin":0.10000000149011612,"search_beams_enable":true,)"
         R"("track_model_process_noise_enu":{"ekf_model_0":[1,0,3]},"mission":"GROUND"}})"},
        {"text without a terminator",
         [&] {
             tavik_init_radar_app_params(app.get());
             app->tx_channel.present = true;
             // The text fills its field with no zero byte at the end. The sender has to stop at
             // the size of the field, as a search for the terminator would run into the
             // neighbouring members.
             memset(app->tx_channel.value, 'C', sizeof app->tx_channel.value);
         },
         [&] { return tavik_cmd_set(m_ctx, 10, app.get(), none); },
         R"({"id":10,"method":"set","params":{"tx_channel":"CCC"}})"},
        {"get", [] {}, [&] { return tavik_cmd_get(m_ctx, 11, noApp); }, R"({"id":11,"method":"get"})"},
        {"get_deltas", [] {}, [&] { return tavik_cmd_get_deltas(m_ctx, 12, noApp); },
         R"({"id":12,"method":"get_deltas"})"},
        {"mode_set_start", [] {}, [&] { return tavik_cmd_mode_set_start(m_ctx, 13, none); },
         R"({"id":13,"method":"mode_set_start"})"},
        {"mode_set_stop", [] {}, [&] { return tavik_cmd_mode_set_stop(m_ctx, -14, none); },
         R"({"id":-14,"method":"mode_set_stop"})"},
        {"get_sys", [] {}, [&] { return tavik_cmd_get_sys(m_ctx, 15, noSys); },
         R"({"id":15,"method":"get_sys"})"},
        {"get_sys_deltas", [] {}, [&] { return tavik_cmd_get_sys_deltas(m_ctx, 16, noSys); },
         R"({"id":16,"method":"get_sys_deltas"})"},
        {"get_net", [] {}, [&] { return tavik_cmd_get_net(m_ctx, 17, noNet); },
         R"({"id":17,"method":"get_net"})"},
        {"get_net_deltas", [] {}, [&] { return tavik_cmd_get_net_deltas(m_ctx, 18, noNet); },
         R"({"id":18,"method":"get_net_deltas"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the command, because the records are read when it is sent.
        c.fill();
        // A request is one line, and the carriage return and line feed that end it are part of
        // what the radar receives.
        EXPECT_EQ(sent(c.send), c.line + "\r\n");
    }
    // A null record or a null context is refused with -1. These calls bypass the helper, which
    // expects 0 and then waits for a request to arrive.
    EXPECT_EQ(tavik_cmd_set(m_ctx, 1, nullptr, none), -1);
    EXPECT_EQ(tavik_cmd_set_sys(nullptr, 1, &sys, none), -1);
    EXPECT_EQ(tavik_cmd_set_net(m_ctx, 1, nullptr, none), -1);
}

// Marks the whole parameter table as present and compares the keys on the wire with the same
// table. A parameter added to the table is thus covered without a change here.
TEST_F(ParamCommands, EveryRadarAppParameterGoesOutInTableOrder) {
    connectReady();
    auto app = std::make_unique<radar_app_params_t>();
    tavik_init_radar_app_params(app.get());
// The table macro calls this once for each parameter. Only the key is used; the kind, the
// read-back entry and the size are ignored.
#define MARK_PRESENT(kind, key, rb, n) app->key.present = true;
    TAVIK_RADAR_APP_PARAMS(MARK_PRESENT)
#undef MARK_PRESENT
    // Counts do not limit what is sent, except the points of each zone, which stop at 32.
    app->meas_zone_mask.value.zone_count = 2;
    // The first zone gets an id, three points and a height, while its points stay at zero. The
    // printed text below shows them.
    app->meas_zone_mask.value.zones[0].id = 5;
    app->meas_zone_mask.value.zones[0].coordinate_count = 3;
    app->meas_zone_mask.value.zones[0].agl_max = 120;
    // Far more points than a zone can hold. The sender has to cap the number at 32 and not read on
    // past the array.
    app->meas_zone_mask.value.zones[1].coordinate_count = 1000;
    // The count of 1 would leave out entry 21, the last of 22. That it arrives with its values
    // shows that the count is not consulted.
    app->rffe_cal_coeffs.value.count = 1;
    // JSON numbers are held as double here, which cannot represent every integer of this size.
    // This one is a multiple of a large power of two and so is kept exactly.
    app->rffe_cal_coeffs.value.entries[21].timestamp = 1700000000000000000ull;
    app->rffe_cal_coeffs.value.entries[21].ch_g_sfb_state_array.values[3].imag = -0.5f;
    std::string line = sent([&] { return tavik_cmd_set(m_ctx, 3, app.get(), nullptr); });
    Params params(line);
    ASSERT_NE(params.get(), nullptr) << line;

    std::vector<std::string> keys;
    // Walks the members as a linked list, because looking them up by name would not reveal their
    // order.
    for (const cJSON* item = params.get()->child; item != nullptr; item = item->next) {
        keys.push_back(item->string);
    }
// Turns the same table into a list of key texts, so that the expected order is the table's own.
#define KEY_NAME(kind, key, rb, n) #key,
    const std::vector<std::string> expected = {TAVIK_RADAR_APP_PARAMS(KEY_NAME)};
#undef KEY_NAME
    EXPECT_EQ(keys, expected);

    const cJSON* zones = cJSON_GetObjectItemCaseSensitive(params.get(), "meas_zone_mask");
    // The zone count was set to 2, but the whole array of 32 is sent.
    ASSERT_EQ(cJSON_GetArraySize(zones), 32);
    const cJSON* first = cJSON_GetArrayItem(zones, 0);
    // The printed text is a new allocation, given back with cJSON_free once it has been compared.
    char* printed = cJSON_PrintUnformatted(first);
    EXPECT_STREQ(
        printed,
        R"({"id":5,"coordinates":[{"latitude_deg":0,"longitude_deg":0},)"
        R"({"latitude_deg":0,"longitude_deg":0},{"latitude_deg":0,"longitude_deg":0}],"agl_max":120})");
    cJSON_free(printed);
    // The count of 1000 was cut to the 32 points that exist.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(cJSON_GetArrayItem(zones, 1), "coordinates")), 32);
    // A zone nobody filled still goes out, with an empty list of points because its count is 0.
    printed = cJSON_PrintUnformatted(cJSON_GetArrayItem(zones, 31));
    EXPECT_STREQ(printed, R"({"id":0,"coordinates":[],"agl_max":0})");
    cJSON_free(printed);

    const cJSON* rffe = cJSON_GetObjectItemCaseSensitive(params.get(), "rffe_cal_coeffs");
    ASSERT_EQ(cJSON_GetArraySize(rffe), 22);
    const cJSON* last = cJSON_GetArrayItem(rffe, 21);
    std::vector<std::string> entryKeys;
    for (const cJSON* item = last->child; item != nullptr; item = item->next) {
        entryKeys.push_back(item->string);
    }
    // Within an entry the members also keep a fixed order, with the time stamp last.
    EXPECT_EQ(entryKeys, (std::vector<std::string>{"ch_a_stc_state_array", "ch_b_stc_state_array",
                                                   "ch_g_stc_state_array", "ch_a_sfb_state_array",
                                                   "ch_b_sfb_state_array", "ch_g_sfb_state_array",
                                                   "udcx_temp_sensor_array", "timestamp"}));
    printed = cJSON_PrintUnformatted(cJSON_GetObjectItem(last, "ch_g_sfb_state_array"));
    // The four complex numbers are sent as objects. Only the last was touched, and -0.5 is exact
    // in a float, so it prints without extra digits.
    EXPECT_STREQ(printed,
                 R"([{"real":0,"imag":0},{"real":0,"imag":0},{"real":0,"imag":0},{"real":0,"imag":-0.5}])");
    cJSON_free(printed);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(last, "udcx_temp_sensor_array")), 5);
    EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(last, "timestamp")), 1700000000000000000.0);
    // Its elements were not set, and still four numbers are sent.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(params.get(), "cal_rffe_cbit_rx_min_signal_dBfs")), 4);
}

TEST_F(ParamCommands, NumbersGoOutWithADecimalPointUnderAnyLocale) {
    // The C library prints numbers with the decimal sign of the current locale, so the comma
    // locale must be in force before the request is built.
    CommaLocale comma;
    // The locale may not be installed on the machine. Without it the test would prove nothing, so
    // it is skipped and not counted as passed.
    if (!comma.ok()) {
        GTEST_SKIP() << "no comma-decimal locale available";
    }
    connectReady();
    net_params_t net;
    tavik_init_net_params(&net);
    net.tracks_output_rate_hz.present = true;
    // 2.5 is exact in a float, so the expected text is short. With a comma, "2,5" would no longer
    // be a JSON number.
    net.tracks_output_rate_hz.value = 2.5f;
    EXPECT_EQ(sent([&] { return tavik_cmd_set_net(m_ctx, 1, &net, nullptr); }),
              "{\"id\":1,\"method\":\"set_net\",\"params\":{\"tracks_output_rate_hz\":2.5}}\r\n");
}

TEST_F(ParamCommands, GetRepliesReachTheirCallbacks) {
    connectReady();
    // Two requests are under way at once. Their replies go to captures of different record types,
    // so each can be waited for and checked by itself.
    ASSERT_EQ(tavik_cmd_get(m_ctx, 21, Capture<tavik_radar_app_params_reply>::callback), 0);
    ASSERT_EQ(tavik_cmd_get_net(m_ctx, 22, Capture<net_params_info_t>::callback), 0);
    // The refused command falls between the requests and their replies and must not disturb either
    // of them.
    ASSERT_EQ(tavik_cmd_set(m_ctx, 23, nullptr, StatusCapture::callback), -1);
    // The replies arrive on their own time, so both are awaited before anything is taken from the
    // captures.
    ASSERT_TRUE(Capture<tavik_radar_app_params_reply>::waitCalls(1, WAIT_MS));
    ASSERT_TRUE(Capture<net_params_info_t>::waitCalls(1, WAIT_MS));
    auto app = Capture<tavik_radar_app_params_reply>::take();
    EXPECT_EQ(app.status, 0);
    EXPECT_EQ(app.id, 21);
    ASSERT_TRUE(app.record);
    EXPECT_FLOAT_EQ(app.record->user.search_azmax, 45.0f);
    EXPECT_STREQ(app.record->user.mission, "COASTAL_C-UAS");
    auto net = Capture<net_params_info_t>::take();
    EXPECT_EQ(net.id, 22);
    ASSERT_TRUE(net.record);
    EXPECT_FLOAT_EQ(net.record->public_params.tracks_output_rate_hz, 10.0f);
    EXPECT_EQ(net.record->public_params.command_port, 23000);
}

// ---- Read-back by role -------------------------------------------------------------------------

namespace {

// These tests give reply text straight to the handlers, so they can use values and errors of their
// own choosing without a radar answering.
class RoleReplies : public DirectReplies {};

// One reply with the awkward cases in it: 4294967298 is 2 more than 32 bits can hold, tx_channel
// is longer than its field, an array has six elements with a string among them, and one key is in
// capitals where the field is in small letters. The zone mask is there to show that it is not read
// back.
const char* const kAppReply =
    R"({"id":40,"result":{"search_azmin":-45,"mission":"COASTAL_C-UAS","fov_seg_max_roi_m":3000,)"
    R"("search_beams_enable":true,"SYSTEM_PT_DBM":43.5,"SYSTEM_ADC_BITS":4294967298,"tx_channel":"ABCDEF",)"
    R"("cal_rffe_cbit_rx_min_signal_dBfs":[-40,-41,"x",-43,-44,-45],"TRACK_CONFIRMATIONS":3,)"
    R"("meas_zone_mask":[{"id":1}]}})";

} // namespace

TEST_F(RoleReplies, RadarAppGroupsFollowTheRoles) {
    // The roles to grant, followed by which of the two restricted groups should be filled.
    struct Case {
        uint8_t roles;
        bool superUser;
        bool full;
    };
    // Roles are bits and their groups add up. Neither restricted group includes the other: each of
    // the two roles alone opens just its own, both together open both, and the remaining roles
    // open neither.
    const Case cases[] = {
        {0, false, false},
        {SUPER_USER, true, false},
        {CORVANE_ONLY, false, true},
        {SUPER_USER | CORVANE_ONLY, true, true},
        {FIELD_UPGRADE_USER | RESELLER, false, false},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print a number, since an eight-bit integer would be printed as
        // a character.
        SCOPED_TRACE(static_cast<int>(c.roles));
        grant(c.roles);
        // The handler takes the connection status before the text; 0 means that a reply arrived.
        // The result is taken straight afterwards, so the callback must have run before the
        // handler returned.
        tavik_reply_get(m_ctx, 0, kAppReply, Capture<tavik_radar_app_params_reply>::userData());
        auto got = Capture<tavik_radar_app_params_reply>::take();
        // One call for each round of the loop: the capture starts again from zero after it is
        // taken.
        ASSERT_EQ(got.calls, 1);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.id, 40);
        ASSERT_TRUE(got.record);
        const tavik_radar_app_user_params& user = got.record->user;
        const tavik_radar_app_full_params& full = got.record->full;
        // Every session reads the first block; a missing member reads as NaN.
        EXPECT_FLOAT_EQ(user.search_azmin, -45.0f);
        EXPECT_TRUE(std::isnan(user.search_azmax));
        EXPECT_STREQ(user.mission, "COASTAL_C-UAS");
        EXPECT_STREQ(user.tx_channel, "ABC");
        if (c.superUser) {
            EXPECT_FLOAT_EQ(user.fov_seg_max_roi_m, 3000.0f);
            EXPECT_TRUE(user.search_beams_enable);
            // Keys are read without regard to letter case.
            EXPECT_EQ(user.track_confirmations, 3u);
            // Compare this with the other branch: in a granted group a number the radar left out
            // is NaN, while in a group that was not granted it is 0.
            EXPECT_TRUE(std::isnan(user.target_max_agl_m));
        } else {
            EXPECT_EQ(user.fov_seg_max_roi_m, 0.0f);
            EXPECT_FALSE(user.search_beams_enable);
            EXPECT_EQ(user.track_confirmations, 0u);
        }
        // The process noise stands in the user section and is never filled.
        EXPECT_TRUE(allZero(user.track_model_process_noise_enu));
        if (c.full) {
            EXPECT_FLOAT_EQ(full.fov_seg_max_roi_m, 3000.0f);
            EXPECT_FLOAT_EQ(full.SYSTEM_PT_DBM, 43.5f);
            EXPECT_EQ(full.SYSTEM_ADC_BITS, 2u); // cut to its 32 bits
            // Missing members of a granted group read by type: floats as NaN, integers as 0, flags
            // as false and texts as empty.
            EXPECT_TRUE(std::isnan(full.SYSTEM_RFFE_NF_DB));
            EXPECT_EQ(full.search_grid_spacing, 0u);
            EXPECT_FALSE(full.kinematics_source_internal_ins);
            EXPECT_STREQ(full.track_data_association_method, "");
            // The reply has six elements and the field holds four, so the last two are dropped.
            EXPECT_EQ(full.cal_rffe_cbit_rx_min_signal_dBfs.count, 4u);
            EXPECT_FLOAT_EQ(full.cal_rffe_cbit_rx_min_signal_dBfs.values[1], -41.0f);
            // An element that is not a number becomes NaN but keeps its place, so -43 is still
            // found at index 3.
            EXPECT_TRUE(std::isnan(full.cal_rffe_cbit_rx_min_signal_dBfs.values[2]));
            EXPECT_FLOAT_EQ(full.cal_rffe_cbit_rx_min_signal_dBfs.values[3], -43.0f);
            // A missing array has a count of 0, which sets it apart from one that was received
            // with unusable elements.
            EXPECT_EQ(full.SYSTEM_RXRF_BASEBAND_GAIN_TEMPERATURE_COMPENSATION.count, 0u);
            // The reply does contain a zone, but this parameter is passed over on reading and the
            // record stays cleared.
            EXPECT_TRUE(allZero(full.meas_zone_mask));
            EXPECT_TRUE(allZero(full.rffe_cal_coeffs));
        } else {
            EXPECT_TRUE(allZero(full));
        }
    }
}

TEST_F(RoleReplies, SkippedParametersAreNotedInOrder) {
    LogCapture log;
    // The result is empty, there is no callback and no role was granted by this test. The notes
    // about skipped parameters are written all the same.
    tavik_reply_get_deltas(m_ctx, 0, R"({"id":1,"result":{}})", nullptr);
    std::string text = log.text();
    size_t zones = text.find("Skipping parameter: meas_zone_mask");
    size_t noise = text.find("Skipping parameter: track_model_process_noise_enu");
    size_t rffe = text.find("Skipping parameter: rffe_cal_coeffs");
    // The positions are asserted first because a failed search gives the largest possible number,
    // which would satisfy a "less than" check.
    ASSERT_NE(zones, std::string::npos);
    ASSERT_NE(noise, std::string::npos);
    ASSERT_NE(rffe, std::string::npos);
    EXPECT_LT(zones, noise);
    EXPECT_LT(noise, rffe);
}

TEST_F(RoleReplies, SystemGroupsFollowTheRoles) {
    // The loglevel stands in two of the groups below, and -1 and 1e300 do not fit the unsigned
    // fields they are read into.
    const char* reply =
        R"({"id":7,"result":{"led_indicators_enabled":true,"status_packet_period":-1,)"
        R"("vdom_pps_source":"gnss-with-a-long-name","loglevel":"debug","logcat_list":"radar",)"
        R"("persist_logs":true,"fpga_low_fifo_thresh":1e300,"gnss_module_config":"cfg",)"
        R"("SYSTEM_STC_TRANSITION_1_NS":125.5}})";
    struct Case {
        uint8_t roles;
        bool superUser;
        bool internal;
    };
    for (const Case& c : {Case{0, false, false}, Case{SUPER_USER, true, false},
                          Case{CORVANE_ONLY, false, true}, Case{SUPER_USER | CORVANE_ONLY, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.roles));
        grant(c.roles);
        tavik_reply_get_sys(m_ctx, 0, reply, Capture<sys_params_info_t>::userData());
        auto got = Capture<sys_params_info_t>::take();
        ASSERT_TRUE(got.record);
        EXPECT_EQ(got.id, 7);
        const sys_params_info_t& r = *got.record;
        EXPECT_TRUE(r.public_params.led_indicators_enabled);
        // The low 32 bits are kept, so -1 becomes 4294967295. This differs from a saturating
        // conversion, which would give 0.
        EXPECT_EQ(r.public_params.status_packet_period, 4294967295u);
        // The name has 21 characters. 19 of them are kept, followed by the terminator.
        EXPECT_STREQ(r.public_params.vdom_pps_source, "gnss-with-a-long-na");
        if (c.superUser) {
            EXPECT_STREQ(r.super_user.loglevel, "debug");
            EXPECT_STREQ(r.super_user.logcat_list, "radar");
            EXPECT_TRUE(r.super_user.persist_logs);
        } else {
            // Zero throughout although the reply contains a loglevel, a logcat_list and
            // persist_logs: what the role does not allow is not passed on.
            EXPECT_TRUE(allZero(r.super_user));
        }
        if (c.internal) {
            // The same member of the reply fills both groups when both roles are granted, each
            // with its own copy.
            EXPECT_STREQ(r.internal.loglevel, "debug");
            EXPECT_STREQ(r.internal.gnss_module_config, "cfg");
            EXPECT_FLOAT_EQ(r.internal.SYSTEM_STC_TRANSITION_1_NS, 125.5f);
            EXPECT_TRUE(std::isnan(r.internal.SYSTEM_STC_TRANSITION_2_NS));
            // A huge number keeps its low 32 bits; no overflow on the way.
            EXPECT_EQ(r.internal.fpga_low_fifo_thresh, static_cast<uint32_t>(std::fmod(1e300, 4294967296.0)));
            EXPECT_EQ(r.internal.ant_asic_error_threshold, 0u);
        } else {
            EXPECT_TRUE(allZero(r.internal));
        }
    }
}

TEST_F(RoleReplies, NetworkGroupsFollowTheRoles) {
    // The port does not fit 16 bits, the keep-alive count does not fit 8, and a flag is given as a
    // number.
    const char* reply =
        R"({"id":8,"result":{"command_port":70000,"keep_alive_count":300,"hostname_1G":"brenvo",)"
        R"("tracks_extended":1,"map_source_10G":"radar","arp_init_mac_40G":"00:11:22:33:44:55"}})";
    grant(SUPER_USER);
    tavik_reply_get_net(m_ctx, 0, reply, Capture<net_params_info_t>::userData());
    auto got = Capture<net_params_info_t>::take();
    ASSERT_TRUE(got.record);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(got.record->public_params.command_port, 4464);
    EXPECT_STREQ(got.record->public_params.hostname_1G, "brenvo");
    // The number 1 is not the JSON value true, so the flag stays false.
    EXPECT_FALSE(got.record->public_params.tracks_extended);
    EXPECT_TRUE(std::isnan(got.record->public_params.tracks_output_rate_hz));
    // Cut to eight bits: 300 - 256 = 44.
    EXPECT_EQ(got.record->super_user.keep_alive_count, 44);
    EXPECT_TRUE(allZero(got.record->internal));

    // Granting replaces the roles held before. That is why the super-user count below is back to 0
    // while the internal one is filled.
    grant(CORVANE_ONLY);
    // The reply to the deltas command fills the same record by the same rules as the full one.
    tavik_reply_get_net_deltas(m_ctx, 0, reply, Capture<net_params_info_t>::userData());
    got = Capture<net_params_info_t>::take();
    ASSERT_TRUE(got.record);
    EXPECT_EQ(got.record->super_user.keep_alive_count, 0);
    EXPECT_EQ(got.record->internal.keep_alive_count, 44);
    EXPECT_STREQ(got.record->internal.map_source_10G, "radar");
    EXPECT_STREQ(got.record->internal.arp_init_mac_40G, "00:11:22:33:44:55");
}

TEST_F(RoleReplies, ErrorsAndUnreadableReplies) {
    LogCapture log;
    grant(CORVANE_ONLY);
    // The method name is part of the expected log text. It is the one visible difference between
    // two handlers that deliver the same kind of record.
    struct Case {
        std::function<void(const char*, int, void*)> handle;
        const char* method;
    };
    // The lambdas swap the arguments, since the handlers take the status before the text. Their
    // third parameter is there for the signature and is not used.
    const Case cases[] = {
        {[&](const char* t, int s, void*) {
             tavik_reply_get(m_ctx, s, t, Capture<tavik_radar_app_params_reply>::userData());
         },
         "get"},
        {[&](const char* t, int s, void*) {
             tavik_reply_get_deltas(m_ctx, s, t, Capture<tavik_radar_app_params_reply>::userData());
         },
         "get_deltas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // An error reply still carries its id, so the caller can tell which request failed. The
        // radar's own code and message go to the log, while the callback gets the general error
        // status.
        c.handle(R"({"id":3,"error":{"code":-5,"message":"not now"}})", 0, nullptr);
        auto got = Capture<tavik_radar_app_params_reply>::take();
        EXPECT_EQ(got.status, TAVIK_STATUS_ERROR_REPLY);
        EXPECT_EQ(got.id, 3);
        EXPECT_FALSE(got.record);
        EXPECT_TRUE(log.contains("'" + std::string(c.method) + "' caused 'not now' (-5)"));
        // Nothing can be read from this text, not even the id, which is therefore reported as 0.
        c.handle("not json", 0, nullptr);
        got = Capture<tavik_radar_app_params_reply>::take();
        EXPECT_EQ(got.status, TAVIK_STATUS_NOT_JSON);
        EXPECT_EQ(got.id, 0);
        EXPECT_FALSE(got.record);
        // The connection broke, so there is no text at all. The status is handed on as it came and
        // the missing text must not be parsed.
        c.handle(nullptr, TAVIK_STATUS_ECONNRESET, nullptr);
        got = Capture<tavik_radar_app_params_reply>::take();
        EXPECT_EQ(got.status, TAVIK_STATUS_ECONNRESET);
        EXPECT_FALSE(got.record);
    }
    for (const char* method : {"get_sys", "get_sys_deltas"}) {
        std::string text = R"({"id":7,"error":{"code":9,"message":"denied"}})";
        // The names are plain character pointers, and comparing those directly would compare
        // addresses. The string makes it a comparison of the text.
        if (std::string(method) == "get_sys") {
            tavik_reply_get_sys(m_ctx, 0, text.c_str(), Capture<sys_params_info_t>::userData());
        } else {
            tavik_reply_get_sys_deltas(m_ctx, 0, text.c_str(), Capture<sys_params_info_t>::userData());
        }
        auto got = Capture<sys_params_info_t>::take();
        EXPECT_EQ(got.status, TAVIK_STATUS_ERROR_REPLY);
        EXPECT_EQ(got.id, 7);
        EXPECT_FALSE(got.record);
        EXPECT_TRUE(log.contains("'" + std::string(method) + "' caused 'denied' (9)"));
    }
    // The result is a list where an object is expected. That counts as an error reply, and because
    // it has no error member the log shows an empty message and the code 0.
    tavik_reply_get_net(m_ctx, 0, R"({"id":2,"result":[]})", Capture<net_params_info_t>::userData());
    EXPECT_EQ(Capture<net_params_info_t>::take().status, TAVIK_STATUS_ERROR_REPLY);
    EXPECT_TRUE(log.contains("'get_net' caused '' (0)"));
    // A set reply whose result is not an object fails through the status-only handler.
    StatusCapture::take();
    tavik_reply_status(m_ctx, 0, R"({"id":4,"result":true})", StatusCapture::userData());
    StatusCapture::Call status = StatusCapture::take();
    EXPECT_EQ(status.status, TAVIK_STATUS_ERROR_REPLY);
    EXPECT_EQ(status.id, 4);
    // Without a callback the reply is parsed and dropped.
    tavik_reply_get(m_ctx, 0, kAppReply, nullptr);
    // The text is cut off and there is no callback either, so the failure has nobody to go to and
    // the handler must simply return.
    tavik_reply_get_net_deltas(m_ctx, 0, "{", nullptr);
}
