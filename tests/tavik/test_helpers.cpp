// Small helpers of the library: bounded copies, names and status maps, version parsing, log-safe
// radar text, JSON number conversions and the session-id encryption.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <future>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TavikTestSupport.h"

using namespace tavik_test;

// The five-byte buffer starts filled with 'z', so a copy that forgot its zero byte would leave
// rubbish after the text. "abcdefgh" shrinks to four characters because the last byte is kept for
// the terminator.
TEST(TavikHelpers, CopyStringCutsAndAlwaysTerminates) {
    char dst[5];
    memset(dst, 'z', sizeof dst);
    tavik_copy_string(dst, "abcdefgh", sizeof dst);
    EXPECT_STREQ(dst, "abcd");
    tavik_copy_string(dst, "ab", sizeof dst);
    EXPECT_STREQ(dst, "ab");
    // A null source leaves the buffer untouched, so the "ab" of the copy before it is what must
    // still be there. The order of these copies matters.
    tavik_copy_string(dst, nullptr, sizeof dst);
    EXPECT_STREQ(dst, "ab");
    // An array and not a pointer to the literal, because the conversion writes into the text it is
    // given. The blank and the digit pass through unchanged.
    char lower[] = "MiXeD 7";
    tavik_to_lower(lower);
    EXPECT_STREQ(lower, "mixed 7");
}

TEST(TavikHelpers, DataKindNames) {
    // The kinds are single bits. 0 has no bit and 3 is 1 and 2 together, so neither names one kind
    // and both give the fallback text.
    const std::pair<int, const char*> cases[] = {
        {1, "beams"},   {2, "detections"},  {4, "measurements"}, {8, "cookies"},       {16, "tracks"},
        {32, "status"}, {64, "kinematics"}, {128, "control"},    {0, "invalid type!"}, {3, "invalid type!"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(tavik_data_kind_name(c.first), c.second) << c.first;
    }
}

TEST(TavikHelpers, StatusMapsOfEventLibraryErrors) {
    // The capture has to exist before the first conversion, because the message checked after the
    // loop is logged during it.
    LogCapture log;
    // Library errors are negative, so 0 and the positive 5 both count as success. UV_EAI_CANCELED
    // and UV_ECANCELED share 9, and UV_ENOSPC stands for a code the map does not know: it yields
    // 26 and leaves a log line.
    const std::pair<int, int> net[] = {{0, 0},
                                       {5, 0},
                                       {UV_EACCES, 4},
                                       {UV_EADDRINUSE, 5},
                                       {UV_EADDRNOTAVAIL, 6},
                                       {UV_EAI_FAMILY, 8},
                                       {UV_EAI_CANCELED, 9},
                                       {UV_ECANCELED, 9},
                                       {UV_EALREADY, 13},
                                       {UV_ECONNREFUSED, 15},
                                       {UV_ECONNRESET, 16},
                                       {UV_EPROTOTYPE, 23},
                                       {UV_ETIMEDOUT, 24},
                                       {UV_EOF, 25},
                                       {UV_ENOSPC, 26}};
    for (const auto& c : net) {
        EXPECT_EQ(tavik_status_from_uv_error(c.first), c.second) << c.first;
    }
    EXPECT_TRUE(log.contains("Unknown error code, should it be known? Code: " + std::to_string(UV_ENOSPC) +
                             ", msg: ENOSPC"));
    // File errors have a numbering of their own. UV_ENOSPC is a known 11 here but the unknown 26
    // above, and UV_ECONNREFUSED is 17 here but 15 above, so a status means nothing without
    // knowing which map made it.
    const std::pair<int, int> file[] = {{0, 0},          {UV_EAGAIN, 4},   {UV_EIO, 7},
                                        {UV_ENOSPC, 11}, {UV_ETXTBSY, 16}, {UV_ECONNREFUSED, 17}};
    for (const auto& c : file) {
        EXPECT_EQ(tavik_file_status_from_uv_error(c.first), c.second) << c.first;
    }
}

TEST(TavikHelpers, VersionTextIsReadForItsLeadingNumbers) {
    // The read member counts the leading numbers that were understood, in the way sscanf reports
    // its conversions, so 2 means that the patch is absent.
    struct Case {
        const char* text;
        int read;
        uint32_t major, minor, patch;
    };
    // The parts are unsigned, so a signed number wraps into them: -7 becomes 4294967296 - 7 =
    // 4294967289, and the lowest int becomes 2147483648. A blank is skipped before a number but
    // not before a dot, which is why "7. 9.+3" gives three numbers and "7 .9.0" stops after one.
    const Case cases[] = {
        {"7.9.0", 3, 7, 9, 0},
        {"10.0.4294967", 3, 10, 0, 4294967u},
        {"007.09.1", 3, 7, 9, 1},
        // Whatever follows the third number is not looked at.
        {"7.9.0-rc1", 3, 7, 9, 0},
        {"7.9.0 ", 3, 7, 9, 0},
        {"7.9.0.1", 3, 7, 9, 0},
        // Blanks and a sign before a number belong to it, as in "%d".
        {" 7.9.0", 3, 7, 9, 0},
        {"7. 9.+3", 3, 7, 9, 3},
        {"+7.9.0", 3, 7, 9, 0},
        {"-7.9.0", 3, 4294967289u, 9, 0},
        // Missing parts read as 0.
        {"7.9", 2, 7, 9, 0},
        {"7.9.", 2, 7, 9, 0},
        {"7..9", 1, 7, 0, 0},
        {"7.x.0", 1, 7, 0, 0},
        {"7 .9.0", 1, 7, 0, 0},
        {"", 0, 0, 0, 0},
        {"v7.9.0", 0, 0, 0, 0},
        // Beyond the int range a number saturates instead of being undefined.
        {"4294967296.0.0", 3, 2147483647u, 0, 0},
        {"7.-99999999999.1", 3, 7, 2147483648u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from 1.1.1 shows whether parts that were not read are really set to 0 and not
        // just left alone.
        tavik_version v{1, 1, 1};
        EXPECT_EQ(tavik_parse_version(c.text, &v), c.read);
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.minor, c.minor);
        EXPECT_EQ(v.patch, c.patch);
    }
    tavik_version v{1, 1, 1};
    // Null text counts as no numbers read, and the version is still cleared.
    EXPECT_EQ(tavik_parse_version(nullptr, &v), 0);
    EXPECT_EQ(v.major + v.minor + v.patch, 0u);
}

TEST(TavikHelpers, LogTextEscapesControlsAndHidesSecrets) {
    // The text with a zero byte is built with its length of 9, since a plain literal would end at
    // "nul". Values of session_id, uuid and key are masked whatever the letter case of the name or
    // the blanks round the colon, and an escaped quote does not end a value: x\"y is hidden as a
    // whole. Other members such as role stay readable.
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
        {"{\"id\":1,\"result\":{\"session_id\":\"abc123\"}}\r\n",
         "{\"id\":1,\"result\":{\"session_id\":\"****\"}}\\r\\n"},
        {"{\"params\":{\"role\":\"SUPER_USER\",\"uuid\":\"s1\",\"key\":\"QUJD+/==\"}}",
         "{\"params\":{\"role\":\"SUPER_USER\",\"uuid\":\"****\",\"key\":\"****\"}}"},
        {"{\"Session_ID\" :\t\"x\\\"y\"}", "{\"Session_ID\" :\\t\"****\"}"},
        // A secret cut off at the end of a chunk is still hidden.
        {"{\"session_id\":\"abcdef", "{\"session_id\":\"****"},
        // The word as a value is not a member name.
        {"{\"role\":\"key\",\"x\":1}", "{\"role\":\"key\",\"x\":1}"},
    };
    for (const auto& c : cases) {
        // Pointer and length are passed because the text may hold zero bytes. The result is
        // allocated with malloc and belongs to the caller, who frees it after the comparison.
        char* shown = tavik_log_text(c.first.data(), c.first.size());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(std::string(shown), c.second);
        free(shown);
    }
}

TEST(TavikHelpers, JsonNumbersSaturateInsteadOfOverflowing) {
    // The values sit on both sides of the target ranges. 9.3e18 is above the largest signed 64-bit
    // number, about 9.22e18, but below the unsigned limit, so a detour through a signed type would
    // spoil it.
    cJSON* o =
        cJSON_Parse("{\"big\":1e12,\"neg\":-1e12,\"frac\":-7.9,\"u\":9.3e18,\"huge\":1e30,\"minus\":-5,"
                    "\"text\":\"12\",\"f\":1e300,\"t\":true,\"s\":\"abcdefgh\"}");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(tavik_json_i32(o, "big"), INT32_MAX);
    EXPECT_EQ(tavik_json_i32(o, "neg"), INT32_MIN);
    // The fraction is cut towards zero: -7.9 gives -7, not -8.
    EXPECT_EQ(tavik_json_i32(o, "frac"), -7);
    // A number written as a string is not converted. It reads as 0, just like a missing member.
    EXPECT_EQ(tavik_json_i32(o, "text"), 0);
    EXPECT_EQ(tavik_json_i32(o, "missing"), 0);
    EXPECT_EQ(tavik_json_i16(o, "big"), INT16_MAX);
    EXPECT_EQ(tavik_json_u64(o, "u"), 9300000000000000000ull);
    EXPECT_EQ(tavik_json_u64(o, "huge"), UINT64_MAX);
    // The unsigned conversion clamps at both ends, so -5 becomes 0 and does not wrap to a huge
    // value.
    EXPECT_EQ(tavik_json_u64(o, "minus"), 0u);
    // 1e300 is beyond the float range and turns into infinity, while a missing member turns into
    // NaN, so a caller can tell the two apart.
    EXPECT_TRUE(std::isinf(tavik_json_float(o, "f")));
    EXPECT_TRUE(std::isnan(tavik_json_double(o, "missing")));
    // The member is called "t": names are looked up without regard to letter case. A string such
    // as "s" does not count as true.
    EXPECT_TRUE(tavik_json_true(o, "T"));
    EXPECT_FALSE(tavik_json_true(o, "s"));
    char text[4];
    tavik_json_text(text, sizeof text, o, "S");
    EXPECT_STREQ(text, "abc");
    // The buffer still holds "abc" from the call before, so the empty result shows that a member
    // of the wrong type clears the text.
    tavik_json_text(text, sizeof text, o, "big");
    EXPECT_STREQ(text, "");
    cJSON_Delete(o);
}

namespace {

// Reverses the encryption: Base64 to bytes, then RSA with the private key. A failure on the way
// gives an empty string, which then fails the caller's comparison with the session id.
std::string decrypt(const std::string& privatePem, const std::string& base64) {
    // The BIO reads straight from the string without copying it, so privatePem has to outlive it.
    BIO* bio = BIO_new_mem_buf(privatePem.data(), static_cast<int>(privatePem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // Four characters decode to three bytes, so a buffer as long as the Base64 text has room to
    // spare.
    std::vector<unsigned char> raw(base64.size());
    int len = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                              static_cast<int>(base64.size()));
    // EVP_DecodeBlock counts padding as zero bytes. 344 characters decode to 258 bytes; the last
    // character that is not '=' stands at 341, so padding is 344 - 341 - 1 = 2 and 256 bytes
    // remain, the size of one 2048-bit block.
    size_t padding = base64.size() - base64.find_last_not_of('=') - 1;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    std::vector<unsigned char> out(512);
    // Goes in as the room available and comes back as the length of the plain text.
    size_t outLen = out.size();
    std::string plain;
    // These OpenSSL calls report failure as zero or a negative number, hence the comparison with
    // 0. The chain also keeps the required order: init, then padding, then decryption.
    if (len > 0 && EVP_PKEY_decrypt_init(ctx) > 0 &&
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
        EVP_PKEY_decrypt(ctx, out.data(), &outLen, raw.data(), static_cast<size_t>(len) - padding) > 0) {
        plain.assign(reinterpret_cast<char*>(out.data()), outLen);
    }
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return plain;
}

} // namespace

// The padding holds random bytes, so the encrypted text differs from run to run and cannot be
// compared with a fixed string. Its length and alphabet are checked instead, and then it is
// decrypted.
TEST(TavikEncryption, SessionIdDecryptsWithThePrivateKey) {
    TempDir dir;
    fakeorvel::RsaKeyPair pair = fakeorvel::generateRsaKeyPair(2048);
    ASSERT_TRUE(fakeorvel::writeTextFile(dir.file("pub.pem"), pair.publicPem));
    const std::string session(64, 'f');
    char key[TAVIK_AUTH_KEY_SIZE];
    ASSERT_EQ(tavik_encrypt_session_id(key, sizeof key, dir.file("pub.pem").c_str(), session.c_str()), 0);
    std::string text = key;
    // 256 bytes make 86 groups of three, the last one padded, and 86 * 4 = 344. The alphabet check
    // below also rules out line breaks.
    EXPECT_EQ(text.size(), 344u);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(decrypt(pair.privatePem, text), session);
}

TEST(TavikEncryption, EveryFailureReturnsMinusOneWithItsMessage) {
    LogCapture log;
    TempDir dir;
    fakeorvel::RsaKeyPair pair = fakeorvel::generateRsaKeyPair(2048);
    fakeorvel::writeTextFile(dir.file("pub.pem"), pair.publicPem);
    fakeorvel::writeTextFile(dir.file("garbage.pem"), "-----BEGIN PUBLIC KEY-----\nnot a key\n");
    // A well-formed PEM file with the wrong kind of key: a private key is not accepted in place of
    // the public one.
    fakeorvel::writeTextFile(dir.file("private-only.pem"), pair.privatePem);
    char key[TAVIK_AUTH_KEY_SIZE];

    EXPECT_EQ(tavik_encrypt_session_id(key, sizeof key, dir.file("none.pem").c_str(), "s"), -1);
    EXPECT_TRUE(log.contains("Could not find key file at: '" + dir.file("none.pem") + "'"));
    EXPECT_EQ(tavik_encrypt_session_id(key, sizeof key, dir.file("garbage.pem").c_str(), "s"), -1);
    EXPECT_TRUE(log.contains("Error reading public key file: '" + dir.file("garbage.pem") + "'"));
    EXPECT_EQ(tavik_encrypt_session_id(key, sizeof key, dir.file("private-only.pem").c_str(), "s"), -1);
    // 256 encrypted bytes need 344 Base64 characters and a terminator.
    char small[344];
    EXPECT_EQ(tavik_encrypt_session_id(small, sizeof small, dir.file("pub.pem").c_str(), "s"), -1);
    EXPECT_TRUE(log.contains("dest buffer of size '344' cannot fit encrypted string of length '345'"));
    // A pipe in the key's place is refused at once: waiting for a writer would hold the connection.
    ASSERT_EQ(mkfifo(dir.file("pipe.pem").c_str(), 0600), 0);
    // The call runs in a second thread so that a blocked read shows up as a timeout and does not
    // hang the test. It has its own buffer because nothing else guards the shared one.
    auto reading = std::async(std::launch::async, [&] {
        char k[TAVIK_AUTH_KEY_SIZE];
        return tavik_encrypt_session_id(k, sizeof k, dir.file("pipe.pem").c_str(), "s");
    });
    // Calling get() right away would wait without limit, and so would the destructor of a future
    // made by std::async. The blocked reader therefore has to be released before either is
    // reached.
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the key read waited on the pipe";
        close(open(dir.file("pipe.pem").c_str(), O_WRONLY | O_NONBLOCK)); // lets the reader see an end
    }
    EXPECT_EQ(reading.get(), -1);
    EXPECT_TRUE(log.contains("Error reading public key file: '" + dir.file("pipe.pem") + "'"));
    // A text longer than an RSA block can carry fails inside the encryption.
    std::string tooLong(300, 'a');
    // PKCS #1 padding takes at least 11 bytes of the 256-byte block, which leaves 245 for the
    // text. 300 characters do not fit.
    EXPECT_EQ(tavik_encrypt_session_id(key, sizeof key, dir.file("pub.pem").c_str(), tooLong.c_str()), -1);
    EXPECT_TRUE(log.contains("OpenSSL error encountered while performing public key encryption"));
}
