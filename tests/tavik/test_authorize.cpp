// Role authorisation with key pairs generated at run time: granted, refused, forged replies,
// reconnections, the refusals made before anything is sent, and no secret in the logs.

#include <gtest/gtest.h>

#include "TavikTestSupport.h"

using namespace tavik_test;
using Clock = std::chrono::steady_clock;

namespace {

class Authorize : public RadarFixture {
protected:
    void SetUp() override {
        RadarFixture::SetUp();
        m_keys = fakeorvel::generateRsaKeyPair(2048);
        ASSERT_FALSE(m_keys.publicPem.empty());
        provide("super_user", "SUPER_USER");
        provide("corvane_only", "CORVANE_ONLY");
    }
    // The console holds the public key in the key folder, the radar the private one.
    void provide(const std::string& file, const std::string& role) {
        fakeorvel::writeTextFile(m_keyDir.file("authorize-" + file + "-v1-pub.pem"), m_keys.publicPem);
        m_radar.setRoleKey(role, m_keys.privatePem);
    }
    std::vector<fakeorvel::Request> authorizeRequests() {
        std::vector<fakeorvel::Request> out;
        for (const fakeorvel::Request& r : m_radar.requests()) {
            if (r.method == "authorize_role") {
                out.push_back(r);
            }
        }
        return out;
    }
    int authorize(int role) { return tavik_authorize_role(m_ctx, role, m_keyDir.path().c_str()); }

    TempDir m_keyDir;
    fakeorvel::RsaKeyPair m_keys;
};

std::string member(const std::string& params, const char* key) {
    cJSON* p = cJSON_Parse(params.c_str());
    const char* value = cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(p, key));
    std::string out = value ? value : "";
    cJSON_Delete(p);
    return out;
}

} // namespace

TEST_F(Authorize, RadarGrantsARoleForARealKeyAndNoSecretIsLogged) {
    LogCapture log;
    connectReady();
    ASSERT_EQ(authorize(SUPER_USER), 0);
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), SUPER_USER);
    ASSERT_EQ(authorize(CORVANE_ONLY), 0);
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), SUPER_USER | CORVANE_ONLY);
    EXPECT_EQ(m_radar.grantedRoles(), (std::set<std::string>{"SUPER_USER", "CORVANE_ONLY"}));

    std::vector<fakeorvel::Request> sent = authorizeRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, SUPER_USER);
    EXPECT_EQ(sent[1].id, CORVANE_ONLY);
    EXPECT_EQ(member(sent[1].params, "role"), "CORVANE_ONLY");
    EXPECT_EQ(member(sent[0].params, "uuid"), m_radar.currentSessionId());
    const std::string key = member(sent[0].params, "key");
    EXPECT_EQ(key.size(), 344u);
    EXPECT_EQ(sent[0].line.find("\"params\":{\"role\":\"SUPER_USER\",\"uuid\":"), 34u) << sent[0].line;

    // The radar's list agrees.
    ASSERT_EQ(tavik_cmd_list_authorized_roles(m_ctx, 9, Outcomes::onRoles), 0);
    ASSERT_TRUE(Outcomes::instance().waitCount(1, WAIT_MS));
    EXPECT_EQ(Outcomes::instance().list()[0].roles.count, 2);

    std::string text = log.text();
    EXPECT_TRUE(log.contains("RadarOrvMgr0: Authorizing SUPER_USER role"));
    EXPECT_NE(text.find("\"session_id\":\"****\""), std::string::npos);
    EXPECT_NE(text.find("\"uuid\":\"****\",\"key\":\"****\""), std::string::npos);
    EXPECT_EQ(text.find(m_radar.currentSessionId()), std::string::npos);
    EXPECT_EQ(text.find(key), std::string::npos);
    EXPECT_EQ(text.find(key.substr(0, 40)), std::string::npos);
}

TEST_F(Authorize, RefusalLeavesTheMaskAsItWas) {
    LogCapture log;
    connectReady();
    ASSERT_EQ(authorize(SUPER_USER), 0);
    // The radar holds another private key for this role than the one the console encrypts with.
    fakeorvel::writeTextFile(m_keyDir.file("authorize-reseller-v1-pub.pem"),
                             fakeorvel::generateRsaKeyPair(2048).publicPem);
    m_radar.setRoleKey("RESELLER", m_keys.privatePem);
    EXPECT_EQ(authorize(RESELLER), -1);
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), SUPER_USER);
    EXPECT_TRUE(log.contains("command caused 'Authorization failed' (-32001)"));
    EXPECT_TRUE(log.contains("'authorize_role' failed with ERROR_REPLY"));
}

TEST_F(Authorize, ForgedReplyIdGrantsNothing) {
    LogCapture log;
    connectReady();
    // A reply naming another role arrives first; the radar then refuses the role asked for.
    fakeorvel::Fault forged;
    forged.method = "authorize_role";
    forged.times = 1;
    forged.before = "{\"id\":1,\"result\":{}}";
    m_radar.addFault(forged);
    fakeorvel::writeTextFile(m_keyDir.file("authorize-field_upgrade_user-v1-pub.pem"), m_keys.publicPem);
    EXPECT_EQ(authorize(FIELD_UPGRADE_USER), -1);
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), 0);
    EXPECT_TRUE(log.contains("reply id 1 does not match request id 2, discarding."));

    // A success reply that only ever carries another id is never taken for the grant.
    fakeorvel::Fault shifted;
    shifted.method = "authorize_role";
    shifted.idDelta = -31;
    m_radar.addFault(shifted);
    auto start = Clock::now();
    EXPECT_EQ(authorize(CORVANE_ONLY), -1);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 1800);
    EXPECT_TRUE(m_radar.grantedRoles().count("CORVANE_ONLY"));
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), 0);
    EXPECT_TRUE(log.contains("Timed out waiting for 'authorize_role' command"));
}

TEST_F(Authorize, RolesEndWithTheConnection) {
    LogCapture log;
    connectReady();
    ASSERT_EQ(authorize(SUPER_USER), 0);
    m_radar.dropClient();
    ASSERT_TRUE(ConnectLog::instance().waitCount(m_ctx, 2, WAIT_MS));
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), 0);
    // Refused at once, not after waiting out the 2 s poll for a session that cannot come.
    auto start = Clock::now();
    EXPECT_EQ(authorize(SUPER_USER), -1);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 5000);
    EXPECT_FALSE(log.contains("Timed out waiting for connection session")) << log.text();

    ASSERT_EQ(tavik_connect_control_port(m_ctx, m_radar.port(), ConnectLog::callback), 0);
    ASSERT_TRUE(ConnectLog::instance().waitCount(m_ctx, 3, WAIT_MS));
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), 0);
    ASSERT_EQ(authorize(SUPER_USER), 0);
    ASSERT_EQ(tavik_disconnect_control_port(m_ctx), 0);
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), 0);
}

TEST_F(Authorize, RefusalsBeforeAnythingIsSent) {
    LogCapture log;
    // Without a connection there is no session to wait for: refused without polling for one.
    auto start = Clock::now();
    EXPECT_EQ(authorize(SUPER_USER), -1);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 5000);
    EXPECT_FALSE(log.contains("Timed out waiting for connection session")) << log.text();
    connectReady();

    struct Case {
        int role;
        std::string folder;
        std::string error;
    };
    fakeorvel::writeTextFile(m_keyDir.file("authorize-experimental_user-v1-pub.pem"), "not a key\n");
    const Case cases[] = {
        {3, m_keyDir.path(), "Unrecognized role identifier: '3'. No roles authorized."},
        {64, m_keyDir.path(), "Unrecognized role identifier: '64'. No roles authorized."},
        {RESELLER, m_keyDir.path(),
         "Could not find key file at: '" + m_keyDir.file("authorize-reseller-v1-pub.pem") + "'"},
        {EXPERIMENTAL_USER, m_keyDir.path(),
         "Error reading public key file: '" + m_keyDir.file("authorize-experimental_user-v1-pub.pem") + "'"},
        {SUPER_USER, std::string(1000, 'd'),
         "Key path for the SUPER_USER role is longer than 1023 characters"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tavik_authorize_role(m_ctx, c.role, c.folder.c_str()), -1) << c.error;
        EXPECT_TRUE(log.contains(c.error)) << c.error;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_TRUE(authorizeRequests().empty());
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), 0);
}

TEST_F(Authorize, WaitsForTheSessionOfTheConnectionBeingMade) {
    fakeorvel::Fault slow;
    slow.method = "get_session_id";
    slow.times = 1;
    // Short beside the library's 2 s wait for the session, which must not run out on a loaded machine;
    // the connection's own steps take ticks enough that the call waits in any case.
    slow.delayMs = 100;
    m_radar.addFault(slow);
    ASSERT_EQ(tavik_connect_control_port(m_ctx, m_radar.port(), ConnectLog::callback), 0);
    EXPECT_EQ(authorize(SUPER_USER), 0);
    EXPECT_EQ(tavik_get_authorized_roles(m_ctx), SUPER_USER);
}

TEST_F(Authorize, NoSessionMeansNoAuthorisation) {
    LogCapture log;
    fakeorvel::Fault silent;
    silent.method = "get_session_id";
    silent.silent = true;
    m_radar.addFault(silent);
    ASSERT_EQ(tavik_connect_control_port(m_ctx, m_radar.port(), ConnectLog::callback), 0);
    EXPECT_EQ(authorize(SUPER_USER), -1);
    EXPECT_TRUE(log.contains("Timed out waiting for connection session to initialize, no roles authorized."));
    ASSERT_EQ(tavik_disconnect_control_port(m_ctx), 0);

    // A radar that hands out an empty session id: nothing is encrypted or sent.
    m_radar.clearFaults();
    m_radar.setResult("get_session_id", "{\"session_id\":\"\"}");
    connectReady();
    EXPECT_EQ(authorize(SUPER_USER), -1);
    EXPECT_TRUE(log.contains("RadarOrvMgr0: No session id from the radar, no roles authorized."));
    EXPECT_TRUE(authorizeRequests().empty());
}
