// Parameter records: their shape, the name:value fill, what the set commands send and what the get
// commands read back by role.

#include <gtest/gtest.h>

#include <algorithm>
#include <cJSON.h>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TavikCatalogueSupport.h"

using namespace tavik_test;

namespace {

// Expands the parameter tables into key lists and counts, then feeds name:value texts through the
// three parse functions into records that first hold junk bytes. A parse reports how many texts it
// took before it stopped, and a refused text leaves the whole record zero, so a case is judged by
// that count, by the record and by the ERROR lines logged. Clearing is checked on the raw bytes,
// padding included, so a parse or init that reset the fields one by one could fail here even with
// each field at zero.
template <typename Record> bool allZero(const Record& r) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r);
    return std::all_of(bytes, bytes + sizeof r, [](unsigned char b) { return b == 0; });
}

// The result borrows the characters of the strings passed in, so it is valid only while that
// vector lives and stays unchanged.
std::vector<const char*> pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const std::string& t : texts) {
        out.push_back(t.c_str());
    }
    return out;
}

// The tables call the macro once per parameter with four arguments, of which only the key is used
// here. It becomes a string literal followed by a comma, so each expansion forms one initializer
// list in table order.
#define KEY_NAME(kind, key, group, n) #key,
const std::vector<std::string> kSysKeys = {TAVIK_SYS_PARAMS(KEY_NAME)};
const std::vector<std::string> kNetKeys = {TAVIK_NET_PARAMS(KEY_NAME)};
const std::vector<std::string> kAppKeys = {TAVIK_RADAR_APP_PARAMS(KEY_NAME)};
#undef KEY_NAME

} // namespace

// ---- Shape of the tables -----------------------------------------------------------------------

TEST(ParamTables, CountsKindsAndReadBackClassesAreTheRadarsOwn) {
    EXPECT_EQ(kSysKeys.size(), 43u);
    EXPECT_EQ(kNetKeys.size(), 43u);
    ASSERT_EQ(kAppKeys.size(), 205u);
    EXPECT_EQ(kAppKeys.front(), "SYSTEM_TX_SCALING_COEFFICIENT");
    // The fixed positions catch a key that was inserted, removed or moved even when the total
    // stays the same. The ASSERT on the size comes first because these indexes would otherwise run
    // past the end of a shorter table.
    EXPECT_EQ(kAppKeys[91], "meas_zone_mask");
    EXPECT_EQ(kAppKeys[128], "track_model_process_noise_enu");
    EXPECT_EQ(kAppKeys[174], "rffe_cal_coeffs");
    EXPECT_EQ(kAppKeys.back(), "gps_heading_correction_deg");

    // Two independent tallies over the same table: the first row counts by kind of value, the
    // second by read-back class. Each parameter adds one to each row, so both must sum to 205.
    int f32 = 0, u32 = 0, boolean = 0, text = 0, arrays = 0, objects = 0;
    int u = 0, s = 0, f = 0, never = 0;
#define COUNT_KIND_F32 ++f32;
#define COUNT_KIND_U32 ++u32;
#define COUNT_KIND_BOOL ++boolean;
#define COUNT_KIND_TEXT ++text;
// The three array-like kinds share one counter, so the 5 checked below is their sum and does not
// tell them apart.
#define COUNT_KIND_F32X4 ++arrays;
#define COUNT_KIND_ZONES ++arrays;
#define COUNT_KIND_RFFE ++arrays;
#define COUNT_KIND_NOISE ++objects;
#define COUNT_RB_U ++u;
#define COUNT_RB_S ++s;
#define COUNT_RB_F ++f;
// FX and N are tallied together, and only their sum with S and F is checked.
#define COUNT_RB_FX ++never;
#define COUNT_RB_N ++never;
// Pastes the kind and class onto the macro names above, so one table entry turns into two
// increments. A kind or class without a matching macro leaves an unknown name behind and the test
// no longer compiles, which makes adding one a deliberate step.
#define COUNT(kind, key, rb, n) COUNT_KIND_##kind COUNT_RB_##rb
    TAVIK_RADAR_APP_PARAMS(COUNT)
    EXPECT_EQ(f32, 149);
    // The six kinds add up to the whole table: 149 + 32 + 13 + 5 + 5 + 1 = 205.
    EXPECT_EQ(u32, 32);
    EXPECT_EQ(boolean, 13);
    EXPECT_EQ(text, 5);
    EXPECT_EQ(arrays, 5);
    EXPECT_EQ(objects, 1);
    // Together with the 188 checked below this again gives the 205 entries.
    EXPECT_EQ(u, 17);
    EXPECT_EQ(s, 46);
    // The full section holds everything but the 17 that every session reads.
    EXPECT_EQ(s + f + never, 188);
}

TEST(ParamTables, KeysStayApartWhenLetterCaseIsIgnored) {
    // Replies are read without regard to letter case, so two keys differing only in case would
    // read each other's values.
    for (const auto* keys : {&kSysKeys, &kNetKeys, &kAppKeys}) {
        // A fresh set for each table: the same key may appear in two tables, only a clash within
        // one is a failure.
        std::set<std::string> folded;
        // Taken by value because the key is folded in place; the shared lists must keep their
        // spelling.
        for (std::string key : *keys) {
            // The lambda takes unsigned char because tolower is undefined for negative values,
            // which a plain char can hold.
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            EXPECT_TRUE(folded.insert(key).second) << key;
        }
    }
}

// ---- name:value --------------------------------------------------------------------------------

namespace {

// Holds one record of each type so that a case can pick any of them. The tests overwrite the whole
// object with memset, so its members must remain plain data without constructors or owned memory.
struct Records {
    sys_params_t sys;
    net_params_t net;
    radar_app_params_t app;
};

enum class Which { Sys, Net, App };

// Only the chosen member is handed to a parser; the other two keep whatever bytes they had. An
// empty list passes a count of 0 with a pointer that may be null, which the parsers have to
// accept.
size_t parse(Records& r, Which which, const std::vector<std::string>& texts) {
    std::vector<const char*> p = pointers(texts);
    switch (which) {
    case Which::Sys:
        return tavik_parse_sys_params(&r.sys, p.data(), p.size());
    case Which::Net:
        return tavik_parse_net_params(&r.net, p.data(), p.size());
    case Which::App:
        return tavik_parse_radar_app_params(&r.app, p.data(), p.size());
    }
    return 0;
}

// Looks at the chosen member alone, since the others still hold the filler bytes and would never
// be zero.
bool cleared(const Records& r, Which which) {
    switch (which) {
    case Which::Sys:
        return allZero(r.sys);
    case Which::Net:
        return allZero(r.net);
    case Which::App:
        return allZero(r.app);
    }
    return false;
}

} // namespace

TEST(NameValue, EdgeCases) {
    const std::string longHost(40, 'h');
    // The name and its colon take 17 characters and the value 103, so the text is 120 long and
    // goes past the 95 that are kept.
    const std::string longDomain = "search_domain_1G:" + std::string(103, 'd');
    struct Case {
        const char* what;
        Which which;
        std::vector<std::string> texts;
        // The number of texts taken. After a refusal it is the count before the refused text: with
        // `tracks_port:29982` and then `command_port:70000` it is 1, although the record has been
        // cleared by then. An invalid boolean is not a refusal and is counted.
        size_t result;
        std::function<void(const Records&)> check; // null: the record must be cleared
        const char* logLine;                       // null: no ERROR line
    };
    const Case cases[] = {
        {"empty list", Which::Sys, {}, 0, nullptr, nullptr},
        {"hexadecimal",
         Which::Sys,
         {"status_packet_period:0x10"},
         1,
         [](const Records& r) {
             // Integers follow the C prefixes: 0x10 is 16 here, and 010 in the next case is octal
             // and gives 8, not 10.
             EXPECT_TRUE(r.sys.status_packet_period.present);
             EXPECT_EQ(r.sys.status_packet_period.value, 16u);
         },
         nullptr},
        {"octal",
         Which::Sys,
         {"status_packet_period:010"},
         1,
         [](const Records& r) { EXPECT_EQ(r.sys.status_packet_period.value, 8u); },
         nullptr},
        {"digits then letters",
         Which::Sys,
         {"status_packet_period:12abc"},
         1,
         [](const Records& r) { EXPECT_EQ(r.sys.status_packet_period.value, 12u); },
         nullptr},
        {"no digits",
         Which::Sys,
         {"status_packet_period:abc"},
         1,
         [](const Records& r) {
             // Text without digits still marks the field present, with value 0 and no ERROR line.
             // Numbers are read as far as they go, so `12abc` gives 12; only the range is
             // enforced.
             EXPECT_TRUE(r.sys.status_packet_period.present);
             EXPECT_EQ(r.sys.status_packet_period.value, 0u);
         },
         nullptr},
        {"blank before the digits",
         Which::Sys,
         {"status_packet_period: 42"},
         1,
         [](const Records& r) { EXPECT_EQ(r.sys.status_packet_period.value, 42u); },
         nullptr},
        {"minus one on 32 bits",
         Which::Sys,
         {"status_packet_period:-1"},
         1,
         [](const Records& r) { EXPECT_EQ(r.sys.status_packet_period.value, 4294967295u); },
         nullptr},
        {"largest 32-bit value",
         Which::App,
         {"SYSTEM_ADC_BITS:4294967295"},
         1,
         [](const Records& r) { EXPECT_EQ(r.app.SYSTEM_ADC_BITS.value, 4294967295u); },
         nullptr},
        {"beyond 32 bits",
         Which::App,
         {"SYSTEM_ADC_BITS:99999999999"},
         0,
         nullptr,
         "Value out of range for parameter: `SYSTEM_ADC_BITS` : `99999999999`"},
        {"hexadecimal beyond 32 bits",
         Which::App,
         {"SYSTEM_ADC_BITS:0x100000000"},
         0,
         nullptr,
         "Value out of range for parameter: `SYSTEM_ADC_BITS`"},
        {"port beyond 16 bits",
         Which::Net,
         {"tracks_port:29982", "command_port:70000"},
         1,
         nullptr,
         "Value out of range for parameter: `command_port` : `70000`"},
        {"negative port",
         Which::Net,
         {"command_port:-1"},
         0,
         nullptr,
         "Value out of range for parameter: `command_port` : `-1`"},
        {"largest port",
         Which::Net,
         {"command_port:65535"},
         1,
         [](const Records& r) { EXPECT_EQ(r.net.command_port.value, 65535); },
         nullptr},
        {"count beyond 8 bits",
         Which::Net,
         {"keep_alive_count:300"},
         0,
         nullptr,
         "Value out of range for parameter: `keep_alive_count` : `300`"},
        {"largest count",
         Which::Net,
         {"keep_alive_count:255"},
         1,
         [](const Records& r) { EXPECT_EQ(r.net.keep_alive_count.value, 255); },
         nullptr},
        {"bool in capitals",
         Which::Net,
         {"tracks_extended:TRUE"},
         1,
         [](const Records& r) {
             // Letter case does not matter for the value of a boolean, unlike for parameter names,
             // where `LOGLEVEL` is refused.
             EXPECT_TRUE(r.net.tracks_extended.present);
             EXPECT_TRUE(r.net.tracks_extended.value);
         },
         nullptr},
        {"bool false",
         Which::Net,
         {"gps_time_disable:False"},
         1,
         [](const Records& r) {
             // Presence and value are separate: a boolean given as false must stay distinguishable
             // from one that was not given.
             EXPECT_TRUE(r.net.gps_time_disable.present);
             EXPECT_FALSE(r.net.gps_time_disable.value);
         },
         nullptr},
        {"invalid bool drops only its field",
         Which::Net,
         {"tracks_extended:yes", "command_port:1"},
         2,
         [](const Records& r) {
             // The one soft failure: a bad boolean logs an error and leaves its field absent, but
             // the parse goes on, so both texts count and command_port is still set. A bad boolean
             // also withdraws a valid value given earlier for the same key, as a later case shows.
             EXPECT_FALSE(r.net.tracks_extended.present);
             EXPECT_TRUE(r.net.command_port.present);
             EXPECT_EQ(r.net.command_port.value, 1);
         },
         "Invalid boolean value for parameter: `tracks_extended` : `yes`"},
        {"blank before a bool",
         Which::Net,
         {"tracks_extended: true"},
         1,
         [](const Records& r) { EXPECT_FALSE(r.net.tracks_extended.present); },
         "Invalid boolean value for parameter: `tracks_extended` : ` true`"},
        {"invalid bool after a valid one",
         Which::Net,
         {"tracks_extended:true", "tracks_extended:maybe"},
         2,
         [](const Records& r) { EXPECT_FALSE(r.net.tracks_extended.present); },
         "Invalid boolean value"},
        {"long text cut",
         Which::Net,
         {"hostname_1G:" + longHost},
         1,
         [&](const Records& r) { EXPECT_EQ(std::string(r.net.hostname_1G.value), longHost.substr(0, 32)); },
         nullptr},
        {"text cut to 95 characters before the split",
         Which::Net,
         {longDomain},
         1,
         [&](const Records& r) {
             // Of the 95 characters kept, 17 are the name and colon, which leaves 95 - 17 = 78 for
             // the value. A longer parameter name therefore leaves less room for its value.
             EXPECT_EQ(std::string(r.net.search_domain_1G.value), std::string(78, 'd'));
         },
         nullptr},
        // The text splits at ':' as strtok splits it: runs of ':' are one separator and leading ones
        // are skipped. A value that goes on past a further ':' would be cut to its first piece, so
        // the text is refused with what came before it.
        {"MAC address refused",
         Which::Net,
         {"command_port:1", "arp_init_mac_40G:00:11:22:33:44:55"},
         1,
         nullptr,
         "Value out of range for parameter: `arp_init_mac_40G` : `00:11:22:33:44:55`"},
        {"time refused",
         Which::Sys,
         {"status_packet_period:12:30"},
         0,
         nullptr,
         "Value out of range for parameter: `status_packet_period` : `12:30`"},
        {"time refused after doubled colons",
         Which::Sys,
         {"loglevel::12::30:"},
         0,
         nullptr,
         "Value out of range for parameter: `loglevel` : `12::30:`"},
        {"leading colon",
         Which::Sys,
         {":loglevel:debug"},
         1,
         [](const Records& r) {
             // The empty piece before the first colon is skipped, so `loglevel` is the name and
             // not an empty string.
             EXPECT_TRUE(r.sys.loglevel.present);
             EXPECT_STREQ(r.sys.loglevel.value, "debug");
         },
         nullptr},
        {"doubled colon",
         Which::Sys,
         {"loglevel::debug"},
         1,
         [](const Records& r) { EXPECT_STREQ(r.sys.loglevel.value, "debug"); },
         nullptr},
        {"colons all round",
         Which::Sys,
         {":::status_packet_period:::7:::", "persist_logs::true:"},
         2,
         [](const Records& r) {
             // Colons after the value are harmless as long as nothing follows them: `7:::` is read
             // as 7, whereas `12:30` has a second piece and is refused.
             EXPECT_EQ(r.sys.status_packet_period.value, 7u);
             EXPECT_TRUE(r.sys.persist_logs.present);
             EXPECT_TRUE(r.sys.persist_logs.value);
         },
         nullptr},
        {"colons only: no name",
         Which::Sys,
         {"persist_logs:true", ":::"},
         1,
         nullptr,
         "Unrecognized system parameter name: "},
        {"empty text: no name", Which::Sys, {""}, 0, nullptr, "Unrecognized system parameter name: "},
        {"name followed by colons only",
         Which::Sys,
         {"loglevel:::"},
         0,
         nullptr,
         "Missing value for parameter: `loglevel`"},
        {"unknown name clears what came before",
         Which::Net,
         {"command_port:1", "hostname_1G:x", "foo:1", "tracks_port:2", "beams_port:3"},
         2,
         nullptr,
         "Unrecognized network parameter name: foo"},
        {"names are case-sensitive",
         Which::Sys,
         {"LOGLEVEL:debug"},
         0,
         nullptr,
         "Unrecognized system parameter name: LOGLEVEL"},
        {"name without a colon",
         Which::Sys,
         {"loglevel"},
         0,
         nullptr,
         "Missing value for parameter: `loglevel`"},
        {"name without a value",
         Which::Sys,
         {"persist_logs:true", "loglevel:"},
         1,
         nullptr,
         "Missing value for parameter: `loglevel`"},
        {"zone list refused",
         Which::App,
         {"search_azmin:1", "meas_zone_mask:anything"},
         1,
         nullptr,
         "Parameter cannot be given as name:value: `meas_zone_mask`"},
        {"calibration refused", Which::App, {"rffe_cal_coeffs:0"}, 0, nullptr, "`rffe_cal_coeffs`"},
        {"process noise refused",
         Which::App,
         {"track_model_process_noise_enu:1"},
         0,
         nullptr,
         "`track_model_process_noise_enu`"},
        {"float array refused",
         Which::App,
         {"cal_rffe_cbit_rx_min_signal_dBfs:-40"},
         0,
         nullptr,
         "`cal_rffe_cbit_rx_min_signal_dBfs`"},
        {"unknown radar-app name",
         Which::App,
         {"search_azmin:1", "search_azimuth:2"},
         1,
         nullptr,
         "Unrecognized radar-app parameter name: search_azimuth"},
        {"key given twice",
         Which::Sys,
         {"status_packet_period:1", "status_packet_period:2"},
         2,
         [](const Records& r) { EXPECT_EQ(r.sys.status_packet_period.value, 2u); },
         nullptr},
        {"real",
         Which::App,
         {"SYSTEM_PT_DBM:43.25", "search_azmin:-2.5e1"},
         2,
         [](const Records& r) {
             // Reals take a fraction or an exponent: `-2.5e1` is -25. What does not fit a finite
             // float is refused, as the cases with 1e39, nan and -inf show.
             EXPECT_FLOAT_EQ(r.app.SYSTEM_PT_DBM.value, 43.25f);
             EXPECT_FLOAT_EQ(r.app.search_azmin.value, -25.0f);
         },
         nullptr},
        {"real beyond float range",
         Which::App,
         {"SYSTEM_PT_DBM:1e39"},
         0,
         nullptr,
         "Value out of range for parameter: `SYSTEM_PT_DBM` : `1e39`"},
        {"not a number", Which::App, {"SYSTEM_PT_DBM:nan"}, 0, nullptr, "Value out of range"},
        {"infinity", Which::App, {"SYSTEM_PT_DBM:-inf"}, 0, nullptr, "Value out of range"},
        {"texts of the radar-app record keep their terminator",
         Which::App,
         {"mission:COASTAL_C-UAS-LONG", "tx_channel:ABCD", "cal_monopulse_stc_state:abcdefgh"},
         3,
         [](const Records& r) {
             // Each text is cut to its own field: 13 characters are kept of the mission, 3 of the
             // channel and 5 of the state. Comparing as C strings would read on past the field if
             // the cut had dropped the terminator.
             EXPECT_STREQ(r.app.mission.value, "COASTAL_C-UAS");
             EXPECT_STREQ(r.app.tx_channel.value, "ABC");
             EXPECT_STREQ(r.app.cal_monopulse_stc_state.value, "abcde");
         },
         nullptr},
        {"app bool",
         Which::App,
         {"search_beams_enable:true"},
         1,
         [](const Records& r) { EXPECT_TRUE(r.app.search_beams_enable.value); },
         nullptr},
    };
    // Cases are independent: each gets its own log capture and its own record, and the trace puts
    // the name of the case into a failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case and before the parse, so the errors found below belong to
        // this case alone.
        LogCapture log;
        auto records = std::make_unique<Records>();
        // Leftovers of an earlier fill must not survive: every parse clears first.
        memset(records.get(), 0xA5, sizeof *records);
        EXPECT_EQ(parse(*records, c.which, c.texts), c.result);
        // A case without a check is one whose record must be all zero, whether the list was empty
        // or a text was refused. Fields set before the refusal have to be gone too, so a caller
        // cannot send half a list.
        if (c.check) {
            c.check(*records);
        } else {
            EXPECT_TRUE(cleared(*records, c.which));
        }
        std::vector<std::string> errors = log.lines("ERROR");
        if (c.logLine == nullptr) {
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
        } else {
            // Exactly one error, because a parse stops at the first refused text: with `foo:1`
            // third of five, the result is 2 and the texts after it leave no trace. The ASSERT
            // also protects the access to errors[0].
            ASSERT_EQ(errors.size(), 1u);
            // Matched as a substring, so a row may give only the part that matters, such as the
            // parameter name in backquotes.
            EXPECT_NE(errors[0].find(c.logLine), std::string::npos) << errors[0];
        }
    }
}

TEST(NameValue, CallersTextsStayAsTheyWere) {
    // A writable array rather than a literal: a parser that split the text in place would change
    // it, and the comparison below would show that.
    char text[] = "tracks_extended:TRUE";
    const char* texts[] = {text, nullptr};
    // Left uninitialised, since the parse clears the record before filling it.
    net_params_t net;
    EXPECT_EQ(tavik_parse_net_params(&net, texts, 1), 1u);
    EXPECT_STREQ(text, "tracks_extended:TRUE");
    // A null text is refused like an unknown name; so is a null list with a count.
    EXPECT_EQ(tavik_parse_net_params(&net, texts, 2), 1u);
    // The first text was valid and had been stored, so this shows that a null text also discards
    // what came before it.
    EXPECT_TRUE(allZero(net));
    EXPECT_EQ(tavik_parse_net_params(&net, nullptr, 3), 0u);
    EXPECT_EQ(tavik_parse_net_params(&net, nullptr, 0), 0u);
    // A null record gives 0 even though the text itself is valid, so the parser must test the
    // pointer before it clears anything.
    EXPECT_EQ(tavik_parse_net_params(nullptr, texts, 1), 0u);
}

TEST(NameValue, RealsIgnoreTheLocale) {
    // The C conversion functions take their decimal separator from the locale. Under a comma
    // locale they would read 43.25 as 43 and 1,5 as 1.5, the reverse of what is expected here.
    CommaLocale comma;
    if (!comma.ok()) {
        // Which locales exist depends on the machine, so without a suitable one the test is
        // skipped rather than failed.
        GTEST_SKIP() << "no comma-decimal locale available";
    }
    auto app = std::make_unique<radar_app_params_t>();
    const char* texts[] = {"SYSTEM_PT_DBM:43.25", "search_azmin:1,5"};
    // Both texts count: the characters left after the comma are ignored, just like letters after
    // digits.
    EXPECT_EQ(tavik_parse_radar_app_params(app.get(), texts, 2), 2u);
    EXPECT_FLOAT_EQ(app->SYSTEM_PT_DBM.value, 43.25f);
    // A comma is no decimal separator here: the number ends before it.
    EXPECT_FLOAT_EQ(app->search_azmin.value, 1.0f);
}

TEST(NameValue, InitClearsEveryRecord) {
    auto records = std::make_unique<Records>();
    // The filler is not zero, so the zeros checked below can only come from the init functions.
    memset(records.get(), 0x5A, sizeof *records);
    tavik_init_sys_params(&records->sys);
    tavik_init_net_params(&records->net);
    tavik_init_radar_app_params(&records->app);
    EXPECT_TRUE(allZero(records->sys));
    EXPECT_TRUE(allZero(records->net));
    EXPECT_TRUE(allZero(records->app));
    // There is nothing to check afterwards; the call only has to return without touching the null
    // record.
    tavik_init_radar_app_params(nullptr);
}
