// The Mapbox access token: an RSA-encrypted token and its private key, provisioned beside the program.
// Both are read on every call and wiped from memory once the token is out; nothing of them is logged.
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "common/Utilities.h"

#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstring>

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
constexpr qint64 KEY_FILE_MAX_BYTES = 64 * 1024;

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

// The key's PEM text, read whole and bounded so that a pipe in its place cannot block the GUI thread,
// and wiped as soon as the key is parsed.
EVP_PKEY* readPrivateKey(const QByteArray& path) {
    QByteArray pem;
    bool opened = false;
    QString why;
    if (!Utilities::readBoundedFile(QFile::decodeName(path), KEY_FILE_MAX_BYTES, pem, opened, why)) {
        Log::getInstance().print(ERROR, UI,
                                 opened ? "Error reading key file \"%s\"" : "Could not open \"%s\" file.",
                                 path.constData());
        return nullptr;
    }
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    EVP_PKEY* key = bio != nullptr ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    OPENSSL_cleanse(pem.data(), static_cast<size_t>(pem.size()));
    if (key == nullptr) {
        Log::getInstance().print(ERROR, UI, "Error reading key file \"%s\"", path.constData());
    }
    return key;
}

} // namespace

bool GuiMgrModel::readMapAccessTokenFile(unsigned char* buffer, size_t capacity, size_t& count) const {
    const QByteArray path = credentialPath(TOKEN_FILE);
    count = 0;
    QByteArray bytes;
    bool opened = false;
    QString why;
    const bool read =
        Utilities::readBoundedFile(QFile::decodeName(path), qint64(capacity), bytes, opened, why);
    if (!opened) {
        Log::getInstance().print(ERROR, UI, "Could not open \"%s\" file.", path.constData());
        return false;
    }
    // A file that fills the buffer may hold more than fits; decrypting a part would be wrong.
    if (size_t(bytes.size()) == capacity ||
        (!read && QFileInfo(QFile::decodeName(path)).size() >= qint64(capacity))) {
        Log::getInstance().print(ERROR, UI,
                                 "Incomplete read of \"%s\" contents.  Is destination buffer big enough?",
                                 path.constData());
        return false;
    }
    if (!read || bytes.isEmpty()) {
        Log::getInstance().print(ERROR, UI, "Failed to read \"%s\" contents.", path.constData());
        return false;
    }
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    count = size_t(bytes.size());
    return true;
}

bool GuiMgrModel::decryptMapAccessToken(QString& token) const {
    unsigned char encrypted[TOKEN_FILE_CAPACITY] = {};
    size_t encryptedCount = 0;
    if (!readMapAccessTokenFile(encrypted, sizeof(encrypted), encryptedCount)) {
        Log::getInstance().print(ERROR, UI, "Failed to read encrypted data.");
        return false;
    }

    EVP_PKEY* key = readPrivateKey(credentialPath(KEY_FILE));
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
    // One byte more than the decryption may write, so the text always ends in a zero.
    unsigned char decrypted[DECRYPTED_CAPACITY + 1] = {};
    size_t decryptedLength = DECRYPTED_CAPACITY;
    rc = EVP_PKEY_decrypt(context, decrypted, &decryptedLength, encrypted, encryptedCount);
    OPENSSL_cleanse(encrypted, sizeof(encrypted));
    if (rc <= 0) {
        Log::getInstance().print(ERROR, UI, "Error decrypting data, error code %d.", rc);
        OPENSSL_cleanse(decrypted, sizeof(decrypted));
        freeDecryptResources(key, context);
        return false;
    }
    token = QString::fromUtf8(reinterpret_cast<const char*>(decrypted));
    OPENSSL_cleanse(decrypted, sizeof(decrypted));
    if (token.endsWith(QLatin1Char('\n'))) {
        token.chop(1);
    }
    freeDecryptResources(key, context);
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
