// The Mapbox access token: an RSA-encrypted token and its private key, provisioned beside the program.
// Both are read on every call and wiped from memory once the token is out; nothing of them is logged.
#include "models/guimgr/GuiMgrModel.h"
#include "models/guimgr/MapKeyFile.h"

#include "common/Log.h"
#include "common/Utilities.h"

#include <QFile>
#include <QScopeGuard>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <vector>

namespace kelda {

namespace {

const char* const CRED_STORE = "../.cred-store";
const char* const TOKEN_FILE = "/vdx-mapbox-access-token.enc";
const char* const KEY_FILE = "/vdx-mapbox-key.pem";
// The encrypted file is read at once into a buffer of this size; a file that fills it is refused.
constexpr size_t TOKEN_FILE_CAPACITY = 512;
// Room for the plain text of a key of up to 2048 bits.
constexpr size_t DECRYPTED_CAPACITY = 256;
// Far above the PEM text of any RSA key.
constexpr size_t KEY_FILE_MAX_BYTES = 64 * 1024;

QByteArray credentialPath(const char* file) {
    return (QString::fromLatin1(CRED_STORE) + QString::fromLatin1(file)).toLocal8Bit();
}

// Frees what the decryption took, whichever step it reached.
void freeDecryptResources(EVP_PKEY* key, EVP_PKEY_CTX* context) {
    if (context != nullptr) {
        EVP_PKEY_CTX_free(context);
    }
    if (key != nullptr) {
        EVP_PKEY_free(key);
    }
}

} // namespace

EVP_PKEY* readMapKey(const QByteArray& path, unsigned char* pem, size_t capacity) {
    const auto wipe = qScopeGuard([pem, capacity] { OPENSSL_cleanse(pem, capacity); });
    size_t count = 0;
    bool opened = false;
    QString why;
    if (!Utilities::readBoundedFileInto(QFile::decodeName(path), pem, capacity, count, opened, why)) {
        Log::getInstance().print(ERROR, UI,
                                 opened ? "Error reading key file \"%s\"" : "Could not open \"%s\" file.",
                                 path.constData());
        return nullptr;
    }
    // The memory source reads the PEM text in place; OpenSSL wipes its own copies of a private key.
    BIO* bio = BIO_new_mem_buf(pem, static_cast<int>(count));
    EVP_PKEY* key = bio != nullptr ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (key == nullptr) {
        Log::getInstance().print(ERROR, UI, "Error reading key file \"%s\"", path.constData());
    }
    return key;
}

bool GuiMgrModel::readMapAccessTokenFile(unsigned char* buffer, size_t capacity, size_t& count) const {
    const QByteArray path = credentialPath(TOKEN_FILE);
    bool opened = false;
    QString why;
    if (Utilities::readBoundedFileInto(QFile::decodeName(path), buffer, capacity, count, opened, why) &&
        count > 0) {
        return true;
    }
    const bool tooLarge = count == capacity;
    count = 0;
    if (!opened) {
        Log::getInstance().print(ERROR, UI, "Could not open \"%s\" file.", path.constData());
    } else if (tooLarge) {
        // A file that fills the buffer may hold more than fits; decrypting a part would be wrong.
        Log::getInstance().print(ERROR, UI,
                                 "Incomplete read of \"%s\" contents.  Is destination buffer big enough?",
                                 path.constData());
    } else {
        Log::getInstance().print(ERROR, UI, "Failed to read \"%s\" contents.", path.constData());
    }
    return false;
}

bool GuiMgrModel::decryptMapAccessToken(QString& token) const {
    unsigned char encrypted[TOKEN_FILE_CAPACITY] = {};
    // One byte more than the decryption may write, so the text always ends in a zero.
    unsigned char decrypted[DECRYPTED_CAPACITY + 1] = {};
    const auto wipe = qScopeGuard([&] {
        OPENSSL_cleanse(encrypted, sizeof(encrypted));
        OPENSSL_cleanse(decrypted, sizeof(decrypted));
    });
    size_t encryptedCount = 0;
    if (!readMapAccessTokenFile(encrypted, sizeof(encrypted), encryptedCount)) {
        Log::getInstance().print(ERROR, UI, "Failed to read encrypted data.");
        return false;
    }

    // Room for the PEM text of any RSA key; it is the one copy of that text, wiped by the read itself.
    std::vector<unsigned char> pem(KEY_FILE_MAX_BYTES + 1);
    EVP_PKEY* key = readMapKey(credentialPath(KEY_FILE), pem.data(), pem.size());
    if (key == nullptr) {
        return false;
    }
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    if (context == nullptr) {
        Log::getInstance().print(ERROR, UI, "Error creating OpenSSL private key context.");
        freeDecryptResources(key, nullptr);
        return false;
    }
    int rc = EVP_PKEY_decrypt_init(context);
    if (rc <= 0) {
        Log::getInstance().print(
            ERROR, UI, "Error encountered while initializing OpenSSL decryption, error code %d.", rc);
        freeDecryptResources(key, context);
        return false;
    }
    rc = EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
    if (rc <= 0) {
        Log::getInstance().print(ERROR, UI,
                                 "Error encountered while setting OpenSSL RSA padding, error code %d.", rc);
        freeDecryptResources(key, context);
        return false;
    }
    size_t decryptedLength = DECRYPTED_CAPACITY;
    rc = EVP_PKEY_decrypt(context, decrypted, &decryptedLength, encrypted, encryptedCount);
    freeDecryptResources(key, context);
    if (rc <= 0) {
        Log::getInstance().print(ERROR, UI, "Error decrypting data, error code %d.", rc);
        return false;
    }
    token = QString::fromUtf8(reinterpret_cast<const char*>(decrypted));
    if (token.endsWith(QLatin1Char('\n'))) {
        token.chop(1);
    }
    return true;
}

QString GuiMgrModel::getMapboxAccessToken() const {
    QString token;
    if (!decryptMapAccessToken(token)) {
        Log::getInstance().print(ERROR, UI, "Unable to read Mapbox access token.");
        return QString();
    }
    return token;
}

} // namespace kelda
