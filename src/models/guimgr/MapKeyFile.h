#pragma once

#include <QByteArray>

#include <openssl/types.h>

#include <cstddef>

namespace kelda {

// The private key that decrypts the map access token, read from its PEM file at `path`. The PEM text
// goes from the file straight into `pem` (`capacity` bytes; a file that fills it is refused) with no
// buffered copy on the way, and `pem` is wiped before the call returns, on success and on every failure.
// Null, after its ERROR line, when the file cannot be opened or read or holds no key.
EVP_PKEY* readMapKey(const QByteArray& path, unsigned char* pem, size_t capacity);

} // namespace kelda
