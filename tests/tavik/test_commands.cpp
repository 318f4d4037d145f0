// Command builders (what goes on the wire) and reply handlers (what the callbacks receive).

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "TavikCatalogueSupport.h"
#include "TavikTestSupport.h"

using namespace tavik_test;

namespace {

// Nothing needs adding to the base fixture; the type exists because TEST_F names its suite after
// it. These tests send through a connected radar, while the Replies suite below calls the handlers
// directly.
class Commands : public RadarFixture {};

// Replies handed to the handlers directly, with the outcome list emptied first.
class Replies : public DirectReplies {
protected:
    // Outcomes is one shared instance, so results left by an earlier test would spoil the count in
    // only(). Clearing comes before the base SetUp, which must still be called because this
    // override replaces it.
    void SetUp() override {
        Outcomes::instance().clear();
        DirectReplies::SetUp();
    }
    // Takes the single outcome the last handler call produced and empties the list, so the next
    // call in the same test counts from zero again. ASSERT macros can't be used in a function that
    // returns a value, hence the EXPECT plus the fallback to a default Outcome instead of indexing
    // an empty list.
    Outcome only() {
        std::vector<Outcome> list = Outcomes::instance().list();
        EXPECT_EQ(list.size(), 1u);
        Outcomes::instance().clear();
        return list.empty() ? Outcome() : list[0];
    }
    // The handlers take their callback as void*, so this cast drops its type. The compiler no
    // longer checks the pairing: each call must itself pass the callback that fits the handler,
    // such as onGps for get_gps_data.
    template <typename Callback> static void* cb(Callback f) { return reinterpret_cast<void*>(f); }
};

} // namespace

TEST_F(Commands, RequestsOnTheWire) {
    LogCapture log;
    connectReady();
    // The first member is the value and the second says whether it is set. The absent one carries
    // true as its value to show that the flag alone decides: its request has empty params.
    tavik_imu_data_params calibratedOff{false, true};
    tavik_imu_data_params calibratedOn{true, true};
    tavik_imu_data_params absent{true, false};
    // Value initialisation leaves the key an empty string, which the last case below relies on.
    authorize_role_params_t params{};
    tavik_copy_string(params.role, "CORVANE_ONLY", sizeof params.role);
    tavik_copy_string(params.uuid, "u-1", sizeof params.uuid);
    // The send is stored as a callable so that the loop below can issue one request at a time and
    // look at each before the next goes out.
    struct Case {
        std::function<int()> send;
        std::string line;
    };
    // Commands without parameters leave out "params" altogether, but get_imu_data writes an empty
    // object even for a null pointer. The ids include a negative one and the largest int32. The
    // size check after the loop picks get_idn by index 6, so a case inserted ahead of it shifts
    // that index.
    const Case cases[] = {
        {[&] { return tavik_cmd_get_gps_data(m_ctx, 12, Outcomes::onGps); },
         "{\"id\":12,\"method\":\"get_gps_data\"}\r\n"},
        {[&] { return tavik_cmd_get_imu_data(m_ctx, 3, &absent, Outcomes::onImu); },
         "{\"id\":3,\"method\":\"get_imu_data\",\"params\":{}}\r\n"},
        {[&] { return tavik_cmd_get_imu_data(m_ctx, 4, nullptr, Outcomes::onImu); },
         "{\"id\":4,\"method\":\"get_imu_data\",\"params\":{}}\r\n"},
        {[&] { return tavik_cmd_get_imu_data(m_ctx, 5, &calibratedOff, Outcomes::onImu); },
         "{\"id\":5,\"method\":\"get_imu_data\",\"params\":{\"return_calibrated_data\":false}}\r\n"},
        {[&] { return tavik_cmd_get_imu_data(m_ctx, 6, &calibratedOn, Outcomes::onImu); },
         "{\"id\":6,\"method\":\"get_imu_data\",\"params\":{\"return_calibrated_data\":true}}\r\n"},
        {[&] { return tavik_cmd_reset_radar_params(m_ctx, -2, Outcomes::onStatus); },
         "{\"id\":-2,\"method\":\"reset_radar_params\"}\r\n"},
        {[&] { return tavik_cmd_get_idn(m_ctx, 7, Outcomes::onIdn); },
         "{\"id\":7,\"method\":\"get_idn\"}\r\n"},
        {[&] { return tavik_cmd_get_session_id(m_ctx, 2147483647, Outcomes::onSession); },
         "{\"id\":2147483647,\"method\":\"get_session_id\"}\r\n"},
        {[&] { return tavik_cmd_list_authorized_roles(m_ctx, 8, Outcomes::onRoles); },
         "{\"id\":8,\"method\":\"list_authorized_roles\"}\r\n"},
        // An empty key is still sent as a key.
        {[&] { return tavik_cmd_authorize_role(m_ctx, 32, &params, Outcomes::onStatus); },
         "{\"id\":32,\"method\":\"authorize_role\",\"params\":{\"role\":\"CORVANE_ONLY\",\"uuid\":\"u-1\","
         "\"key\":\"\"}}"
         "\r\n"},
    };
    // Two requests have already been received once connectReady returns, so the pre-increment
    // makes the first case wait for the third.
    size_t n = 2;
    for (const Case& c : cases) {
        ASSERT_EQ(c.send(), 0) << c.line;
        // The radar receives the line some time after the send returns; without this wait, back()
        // could still be the previous request.
        ASSERT_TRUE(m_radar.waitForRequests(++n, WAIT_MS)) << c.line;
        EXPECT_EQ(m_radar.requests().back().line, c.line);
    }
    // get_idn with id 7 is 27 characters before its CR LF.
    EXPECT_EQ(std::string(cases[6].line).size(), 29u);
    // All ten cases pass a callback, so ten outcomes mean no reply is still on its way to the
    // shared list.
    ASSERT_TRUE(Outcomes::instance().waitCount(std::size(cases), WAIT_MS));
    // The builder logs the method name alone.
    EXPECT_FALSE(log.lines("DEBUG").empty());
    EXPECT_TRUE(log.contains(" src/tavik_user_cmds.cpp:"));
    bool nameLine = false;
    for (const std::string& line : log.lines("DEBUG")) {
        // The suffix ": get_gps_data" is 14 characters long, and matching at the end of the line
        // proves that nothing follows the name. The size test must come first, since size() - 14
        // is unsigned and would wrap on a shorter line.
        nameLine =
            nameLine || (line.find("src/tavik_user_cmds.cpp:") != std::string::npos && line.size() >= 14 &&
                         line.compare(line.size() - 14, 14, ": get_gps_data") == 0);
    }
    EXPECT_TRUE(nameLine);
    // Bad arguments are reported at once through the return value. Null parameters are refused by
    // authorize_role, although get_imu_data accepts them above.
    EXPECT_EQ(tavik_cmd_get_gps_data(nullptr, 1, Outcomes::onGps), -1);
    EXPECT_EQ(tavik_cmd_authorize_role(m_ctx, 1, nullptr, Outcomes::onStatus), -1);
}

TEST_F(Commands, RepliesArriveAtTheirCallbacks) {
    connectReady();
    // The canned answers must be in place before the commands that fetch them are sent.
    m_radar.setResult("get_gps_data", "{\"mode\":\"3D\",\"latitude\":48.5,\"satsInView\":11}");
    m_radar.setError("get_imu_data", -32601, "Method not found");
    ASSERT_EQ(tavik_cmd_get_gps_data(m_ctx, 21, Outcomes::onGps), 0);
    ASSERT_EQ(tavik_cmd_get_imu_data(m_ctx, 22, nullptr, Outcomes::onImu), 0);
    ASSERT_EQ(tavik_cmd_get_idn(m_ctx, 23, Outcomes::onIdn), 0);
    // With a null callback the command is still sent and returns 0, but it adds no outcome. Five
    // commands therefore give four outcomes, and the session reply lands at index 3.
    ASSERT_EQ(tavik_cmd_reset_radar_params(m_ctx, 24, nullptr), 0);
    ASSERT_EQ(tavik_cmd_get_session_id(m_ctx, 25, Outcomes::onSession), 0);
    ASSERT_TRUE(Outcomes::instance().waitCount(4, WAIT_MS));
    std::vector<Outcome> o = Outcomes::instance().list();
    EXPECT_EQ(o[0].gps.satsInView, 11);
    EXPECT_EQ(o[0].gps.latitude, 48.5);
    // An error reply keeps the id of its request and does not disturb the replies after it.
    EXPECT_EQ(o[1].status, TAVIK_STATUS_ERROR_REPLY);
    EXPECT_EQ(o[1].id, 22);
    EXPECT_EQ(std::string(o[2].idn.api_version), "7.9.0");
    EXPECT_EQ(std::string(o[3].session.session_id), m_radar.currentSessionId());
}

TEST_F(Replies, Identity) {
    // The serial has 20 characters and is cut to its first 13. MAC_10G arrives as a number, not a
    // string, and so reads as empty.
    tavik_reply_get_idn(
        m_ctx, 0,
        "{\"id\":4,\"result\":{\"org\":\"Orvel\",\"product\":\"Brenvo\",\"serial\":"
        "\"ABCDEFGHIJKLMNOPQRST\",\"bundle_version\":\"b\",\"api_version\":\"7.9.0\",\"MAC_1G\":"
        "\"00:11:22:33:44:55\",\"MAC_10G\":7,\"gnss_module_serial\":\"g\",\"camera_serial\":\"c\"}}\r\n",
        cb(Outcomes::onIdn));
    Outcome o = only();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.id, 4);
    ASSERT_TRUE(o.hasRecord);
    EXPECT_STREQ(o.idn.org, "Orvel");
    EXPECT_STREQ(o.idn.serial, "ABCDEFGHIJKLM");
    EXPECT_STREQ(o.idn.MAC_1G, "00:11:22:33:44:55");
    EXPECT_STREQ(o.idn.MAC_10G, "");
    EXPECT_FALSE(o.idn.enhanced_accelerometer_cal);

    // Only the JSON value true sets this flag; the number 1 in the next reply leaves it false, as
    // does a missing member.
    tavik_reply_get_idn(m_ctx, 0, "{\"id\":5,\"result\":{\"enhanced_accelerometer_cal\":true}}",
                        cb(Outcomes::onIdn));
    EXPECT_TRUE(only().idn.enhanced_accelerometer_cal);
    tavik_reply_get_idn(m_ctx, 0, "{\"id\":5,\"result\":{\"enhanced_accelerometer_cal\":1}}",
                        cb(Outcomes::onIdn));
    EXPECT_FALSE(only().idn.enhanced_accelerometer_cal);
}

TEST_F(Replies, SessionIdAndRoleList) {
    // The reply carries 67 characters, of which the first 64 are kept and terminated.
    std::string id64(64, 's');
    tavik_reply_get_session_id(m_ctx, 0,
                               ("{\"id\":1,\"result\":{\"session_id\":\"" + id64 + "xyz\"}}").c_str(),
                               cb(Outcomes::onSession));
    EXPECT_EQ(std::string(only().session.session_id), id64);

    std::string roles = "[\"APPLICATION_ENGINEER\",\"SUPER_USER\",5";
    // With the three entries already there, the list reaches 303 and is cut to 256. The number 5
    // keeps its slot as an empty string, so "R" plus i sits at index i + 3 and the last one kept,
    // at index 255, is R252.
    for (int i = 0; i < 300; ++i) {
        roles += ",\"R" + std::to_string(i) + "\"";
    }
    roles += "]";
    tavik_reply_list_authorized_roles(m_ctx, 0, ("{\"id\":2,\"result\":{\"roles\":" + roles + "}}").c_str(),
                                      cb(Outcomes::onRoles));
    Outcome o = only();
    EXPECT_EQ(o.roles.count, 256);
    EXPECT_STREQ(o.roles.roles[0], "APPLICATION_ENGINEER");
    EXPECT_STREQ(o.roles.roles[1], "SUPER_USER");
    EXPECT_STREQ(o.roles.roles[2], "");
    EXPECT_STREQ(o.roles.roles[255], "R252");
    tavik_reply_list_authorized_roles(m_ctx, 0, "{\"id\":2,\"result\":{}}", cb(Outcomes::onRoles));
    EXPECT_EQ(only().roles.count, 0);
    // An object where the list belongs is no list: its members are not roles.
    tavik_reply_list_authorized_roles(m_ctx, 0, "{\"id\":2,\"result\":{\"roles\":{\"a\":\"SUPER_USER\"}}}",
                                      cb(Outcomes::onRoles));
    EXPECT_EQ(only().roles.count, 0);
}

TEST_F(Replies, GpsDataUnderACommaLocale) {
    // Must stay in scope during the handler call. Under a comma locale, strtod would stop at the
    // point and read 48.1234567 as 48.
    CommaLocale comma;
    if (!comma.ok()) {
        GTEST_SKIP() << "no comma-decimal locale available";
    }
    tavik_reply_get_gps_data(
        m_ctx, 0,
        "{\"id\":12,\"result\":{\"mode\":\"3D-FIX-WITH-A-LONG-NAME\",\"time\":\"2024-05-01T12:00:00Z\","
        "\"latitude\":48.1234567,\"epy\":1.5,\"longitude\":-11.25,\"altitude\":512.75,"
        "\"speed\":0.5,\"heading\":359.9,\"satsInView\":12.9,\"satsUsed\":-3.7,\"eps\":\"x\"}}",
        cb(Outcomes::onGps));
    Outcome o = only();
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.id, 12);
    EXPECT_STREQ(o.gps.mode, "3D-FIX-WITH-A-LO");
    EXPECT_STREQ(o.gps.time, "2024-05-01T12:00:00Z");
    EXPECT_DOUBLE_EQ(o.gps.latitude, 48.1234567);
    EXPECT_DOUBLE_EQ(o.gps.longitude, -11.25);
    EXPECT_DOUBLE_EQ(o.gps.altitude, 512.75);
    EXPECT_DOUBLE_EQ(o.gps.heading, 359.9);
    // A value of the wrong type (eps) and a missing one (epv) both become NaN, so neither can be
    // mistaken for a measured zero.
    EXPECT_TRUE(std::isnan(o.gps.eps));
    EXPECT_TRUE(std::isnan(o.gps.epv));
    // Fractions are cut towards zero: 12.9 gives 12, and -3.7 gives -3 where rounding would give
    // -4.
    EXPECT_EQ(o.gps.satsInView, 12);
    EXPECT_EQ(o.gps.satsUsed, -3);
}

TEST_F(Replies, ImuMeasurementsInOrderUpToTwoHundred) {
    // Builds a reply with the given number of measurements, timed 1000, 1001 and so on. The total
    // gets a fraction, so 3 is sent as 3.8 and must be read back as 3.
    auto reply = [](int count) {
        std::string array;
        for (int i = 0; i < count; ++i) {
            array += std::string(i ? "," : "") + "{\"systime_ns\":" + std::to_string(1000 + i) +
                     ",\"accel_x_mg\":" + std::to_string(i) + ".5,\"gyro_z_dps\":-2.25}";
        }
        return "{\"id\":9,\"result\":{\"imu_data\":{\"total\":" + std::to_string(count) +
               ".8,"
               "\"imu_measurement_array\":[" +
               array + "]},\"data_is_calibrated\":true}}";
    };
    tavik_reply_get_imu_data(m_ctx, 0, reply(3).c_str(), cb(Outcomes::onImu));
    Outcome o = only();
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.imu.count, 3);
    EXPECT_EQ(o.imu.total, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o.imu.measurements[i].systime_ns, 1000u + i);
        EXPECT_FLOAT_EQ(o.imu.measurements[i].accel_x_mg, i + 0.5f);
        EXPECT_FLOAT_EQ(o.imu.measurements[i].gyro_z_dps, -2.25f);
        EXPECT_TRUE(std::isnan(o.imu.measurements[i].accel_y_mg));
    }
    EXPECT_TRUE(o.imu.data_is_calibrated);
    EXPECT_FALSE(o.imu.accel_cal_coefficients_exist);

    // The first 200 measurements are kept, the last of them timed 1000 + 199. The total still says
    // 250, which lets a caller see that 50 were dropped.
    tavik_reply_get_imu_data(m_ctx, 0, reply(250).c_str(), cb(Outcomes::onImu));
    o = only();
    EXPECT_EQ(o.imu.count, 200);
    EXPECT_EQ(o.imu.total, 250);
    EXPECT_EQ(o.imu.measurements[199].systime_ns, 1199u);

    // A time beyond 2^63 keeps every bit a double carries.
    tavik_reply_get_imu_data(m_ctx, 0,
                             "{\"id\":9,\"result\":{\"imu_data\":{\"imu_measurement_array\":[{\"systime_ns\":"
                             "9223372036854777856}]}}}",
                             cb(Outcomes::onImu));
    // The value is 2^63 + 2048, exactly representable as a double but too large for a signed
    // 64-bit integer.
    EXPECT_EQ(only().imu.measurements[0].systime_ns, 9223372036854777856ull);

    // An object in place of the array yields no measurements, even though its member would be a
    // valid one.
    tavik_reply_get_imu_data(
        m_ctx, 0,
        "{\"id\":9,\"result\":{\"imu_data\":{\"imu_measurement_array\":{\"m\":{\"systime_ns\":5}}}}}",
        cb(Outcomes::onImu));
    EXPECT_EQ(only().imu.count, 0);
}

TEST_F(Replies, ErrorsUnreadableRepliesAndTransportFailures) {
    LogCapture log;
    tavik_reply_get_gps_data(m_ctx, 0,
                             "{\"id\":31,\"error\":{\"code\":-32601,\"message\":\"Method not found\"}}\r\n",
                             cb(Outcomes::onGps));
    Outcome o = only();
    EXPECT_EQ(o.status, TAVIK_STATUS_ERROR_REPLY);
    EXPECT_EQ(o.id, 31);
    EXPECT_FALSE(o.hasRecord);
    EXPECT_TRUE(log.contains("'get_gps_data' caused 'Method not found' (-32601)"));

    tavik_reply_get_imu_data(m_ctx, 0,
                             "{\"id\":32,\"error\":{\"code\":1,\"message\":\"bad\\r\\nERROR forged\"}}",
                             cb(Outcomes::onImu));
    EXPECT_EQ(only().status, TAVIK_STATUS_ERROR_REPLY);
    // The JSON escapes decode to a real CR and LF, which the log writes out as escapes again.
    // Otherwise the message would break the line and its tail would look like a separate ERROR
    // entry.
    EXPECT_TRUE(log.contains("'get_imu_data' caused 'bad\\r\\nERROR forged' (1)"));

    struct Case {
        const char* reply;
        int status;
        int32_t id;
    };
    // Success needs an object as the result; true or no result at all counts as an error reply. An
    // id of 1e20 is clamped to INT32_MAX, and an id that can't be read is reported as 0. Text that
    // is not JSON, including an empty reply, has its own status.
    const Case cases[] = {
        {"{\"id\":3,\"result\":{}}\r\n", 0, 3},
        {"{\"id\":4,\"result\":true}", TAVIK_STATUS_ERROR_REPLY, 4},
        {"{\"id\":5}", TAVIK_STATUS_ERROR_REPLY, 5},
        {"{\"id\":1e20,\"result\":{}}", 0, INT32_MAX},
        {"[1,2]", TAVIK_STATUS_ERROR_REPLY, 0},
        {"not json\r\n", TAVIK_STATUS_NOT_JSON, 0},
        {"", TAVIK_STATUS_NOT_JSON, 0},
    };
    for (const Case& c : cases) {
        tavik_reply_status(m_ctx, 0, c.reply, cb(Outcomes::onStatus));
        o = only();
        EXPECT_EQ(o.status, c.status) << c.reply;
        EXPECT_EQ(o.id, c.id) << c.reply;
    }
    // None of these replies holds an error object, so message and code fall back to empty and 0.
    // This handler is given no method name and logs "command" instead.
    EXPECT_TRUE(log.contains("command caused '' (0)"));
    // A failed transfer is passed on without parsing; without a callback the handler only logs.
    tavik_reply_status(m_ctx, TAVIK_STATUS_EOF, nullptr, cb(Outcomes::onStatus));
    o = only();
    EXPECT_EQ(o.status, TAVIK_STATUS_EOF);
    EXPECT_EQ(o.id, 0);
    tavik_reply_get_idn(m_ctx, 0, "{\"id\":1,\"result\":{}}", nullptr);
    tavik_reply_status(m_ctx, 0, "garbage", nullptr);
    // The preceding only() emptied the list, so anything found here would have come from the two
    // calls without a callback.
    EXPECT_TRUE(Outcomes::instance().list().empty());
}
