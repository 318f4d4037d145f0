#include "DisplayTabHarness.h"

#include "common/StalledPipe.h"
#include "models/guimgr/MapKeyFile.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace kelda;
using namespace kelda::test;

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

PKey generateKey(int bits) {
    return PKey(EVP_RSA_gen(static_cast<unsigned>(bits)), &EVP_PKEY_free);
}

QByteArray privatePem(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    EXPECT_EQ(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<int>(len));
}

QByteArray encrypt(EVP_PKEY* key, const QByteArray& plain) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr),
                                                                    &EVP_PKEY_CTX_free);
    EXPECT_EQ(EVP_PKEY_encrypt_init(ctx.get()), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING), 1);
    size_t len = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(plain.constData());
    EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), nullptr, &len, in, static_cast<size_t>(plain.size())), 1);
    QByteArray out(static_cast<int>(len), '\0');
    EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in,
                               static_cast<size_t>(plain.size())),
              1);
    out.resize(static_cast<int>(len));
    return out;
}

// One 2048-bit key pair for the whole program: generating it is the slow part.
EVP_PKEY* sharedKey() {
    static PKey key = generateKey(2048);
    return key.get();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

const char* const TOKEN_PATH = "../.cred-store/vdx-mapbox-access-token.enc";
const char* const KEY_PATH = "../.cred-store/vdx-mapbox-key.pem";

TEST(MapAccessToken, DecryptsWithTheProvisionedKeyAndFailsQuietlyOtherwise) {
    enum class Token { Encrypted, Missing, Empty, Size512, Pipe };
    enum class Key { Right, Missing, Wrong, Garbage, Pipe };
    struct Case {
        const char* name;
        QByteArray plain;
        Token token;
        Key key;
        QString expected;
        QStringList errors; // before the last line, "Unable to read Mapbox access token."
    };
    const QString tokenPath = QString::fromLatin1(TOKEN_PATH);
    const QString keyPath = QString::fromLatin1(KEY_PATH);
    const std::vector<Case> cases = {
        {"token with a trailing line feed",
         "pk.eyJ1IjoidGVzdCJ9.abc\n",
         Token::Encrypted,
         Key::Right,
         QStringLiteral("pk.eyJ1IjoidGVzdCJ9.abc"),
         {}},
        {"trailing carriage return and line feed keep the carriage return",
         "pk.x\r\n",
         Token::Encrypted,
         Key::Right,
         QStringLiteral("pk.x\r"),
         {}},
        {"longest token a 2048-bit key carries",
         QByteArray(245, 't'),
         Token::Encrypted,
         Key::Right,
         QString(245, QLatin1Char('t')),
         {}},
        {"token file missing",
         "",
         Token::Missing,
         Key::Right,
         QString(),
         {QStringLiteral("ERROR: Could not open \"%1\" file.").arg(tokenPath),
          QStringLiteral("ERROR: Failed to read encrypted data.")}},
        {"token file empty",
         "",
         Token::Empty,
         Key::Right,
         QString(),
         {QStringLiteral("ERROR: Failed to read \"%1\" contents.").arg(tokenPath),
          QStringLiteral("ERROR: Failed to read encrypted data.")}},
        {"token file of 512 bytes",
         "",
         Token::Size512,
         Key::Right,
         QString(),
         {QStringLiteral("ERROR: Incomplete read of \"%1\" contents.  Is destination buffer big enough?")
              .arg(tokenPath),
          QStringLiteral("ERROR: Failed to read encrypted data.")}},
        {"token file a pipe",
         "",
         Token::Pipe,
         Key::Right,
         QString(),
         {QStringLiteral("ERROR: Could not open \"%1\" file.").arg(tokenPath),
          QStringLiteral("ERROR: Failed to read encrypted data.")}},
        {"key file missing",
         "pk.x",
         Token::Encrypted,
         Key::Missing,
         QString(),
         {QStringLiteral("ERROR: Could not open \"%1\" file.").arg(keyPath)}},
        {"key file not a key",
         "pk.x",
         Token::Encrypted,
         Key::Garbage,
         QString(),
         {QStringLiteral("ERROR: Error reading key file \"%1\"").arg(keyPath)}},
        {"key file a pipe",
         "pk.x",
         Token::Encrypted,
         Key::Pipe,
         QString(),
         {QStringLiteral("ERROR: Could not open \"%1\" file.").arg(keyPath)}},
        {"token encrypted for another key",
         "pk.x",
         Token::Encrypted,
         Key::Wrong,
         QString(),
         {QStringLiteral("ERROR: Error decrypting data, error code 0.")}},
    };
    static PKey other = generateKey(2048);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayTabHarness h;
        QDir().mkpath(QStringLiteral("../.cred-store"));
        switch (c.token) {
        case Token::Encrypted:
            writeFile(tokenPath, encrypt(sharedKey(), c.plain));
            break;
        case Token::Missing:
            break;
        case Token::Empty:
            writeFile(tokenPath, QByteArray());
            break;
        case Token::Size512:
            writeFile(tokenPath, QByteArray(512, '\x5a'));
            break;
        case Token::Pipe:
            break;
        }
        // A pipe in a credential's place must be refused, not waited on.
        std::unique_ptr<StalledPipe> pipe;
        if (c.token == Token::Pipe || c.key == Key::Pipe) {
            pipe = std::make_unique<StalledPipe>(c.token == Token::Pipe ? tokenPath : keyPath);
            ASSERT_TRUE(pipe->made());
        }
        switch (c.key) {
        case Key::Right:
            writeFile(keyPath, privatePem(sharedKey()));
            break;
        case Key::Missing:
            break;
        case Key::Wrong:
            writeFile(keyPath, privatePem(other.get()));
            break;
        case Key::Garbage:
            writeFile(keyPath, QByteArrayLiteral("-----BEGIN PRIVATE KEY-----\nnot a key\n"));
            break;
        case Key::Pipe:
            break;
        }
        // Twice: nothing is cached, and nothing the first call opened is left behind.
        const QString first = h.model().getMapboxAccessToken();
        EXPECT_EQ(h.model().getMapboxAccessToken(), first);
        EXPECT_EQ(first, c.expected);
        if (pipe) {
            EXPECT_FALSE(pipe->rescued()) << "the read waited on the pipe";
        }
        QStringList errors;
        for (const QString& line : h.logLines()) {
            if (line.startsWith(QLatin1String("ERROR"))) {
                errors << line;
            }
        }
        QStringList expected = c.errors;
        if (c.expected.isEmpty()) {
            expected << QStringLiteral("ERROR: Unable to read Mapbox access token.");
        }
        EXPECT_EQ(errors, expected + expected);
        // The token never reaches the log.
        if (!c.expected.isEmpty()) {
            EXPECT_FALSE(h.logLines().join(QLatin1Char('\n')).contains(c.expected));
        }
    }
}

// The key's PEM text has one copy on this side of OpenSSL, the buffer it is read into, and that buffer is
// wiped whatever the read comes to: a key, text that is no key, a file too large, a pipe or no file.
TEST(MapAccessToken, TheKeysTextIsWipedFromItsBufferOnEveryPath) {
    enum class Key { Right, Garbage, TooLarge, Pipe, Missing };
    const size_t capacity = 8192;
    const QByteArray pemText = privatePem(sharedKey());
    ASSERT_LT(size_t(pemText.size()), capacity);
    for (const Key kind : {Key::Right, Key::Garbage, Key::TooLarge, Key::Pipe, Key::Missing}) {
        SCOPED_TRACE(static_cast<int>(kind));
        DisplayTabHarness h;
        QDir().mkpath(QStringLiteral("../.cred-store"));
        std::unique_ptr<StalledPipe> pipe;
        switch (kind) {
        case Key::Right:
            writeFile(QString::fromLatin1(KEY_PATH), pemText);
            break;
        case Key::Garbage:
            writeFile(QString::fromLatin1(KEY_PATH), pemText.left(pemText.size() / 2));
            break;
        case Key::TooLarge:
            writeFile(QString::fromLatin1(KEY_PATH),
                      pemText + QByteArray(int(capacity) - pemText.size(), '\n'));
            break;
        case Key::Pipe:
            pipe = std::make_unique<StalledPipe>(QString::fromLatin1(KEY_PATH));
            ASSERT_TRUE(pipe->made());
            break;
        case Key::Missing:
            break;
        }
        std::vector<unsigned char> pem(capacity, 0xA5);
        const PKey key(
            readMapKey(QByteArrayLiteral("../.cred-store/vdx-mapbox-key.pem"), pem.data(), pem.size()),
            &EVP_PKEY_free);
        EXPECT_EQ(key != nullptr, kind == Key::Right);
        if (key) {
            EXPECT_EQ(EVP_PKEY_eq(key.get(), sharedKey()), 1);
        }
        EXPECT_TRUE(std::all_of(pem.begin(), pem.end(), [](unsigned char b) { return b == 0; }));
        if (pipe) {
            EXPECT_FALSE(pipe->rescued()) << "the read waited on the pipe";
        }
    }
}

} // namespace
