// The map access token is provisioned as two files, an RSA-encrypted token and the private key that
// opens it; the console reads and decrypts them whenever a map view asks. Both files are built from
// the input, in the credential folder where the console looks for them.
//
// Input layout: two bytes little-endian, the length of the encrypted token file (cut short where the
// input ends); its bytes; the rest is the key file.

#include "common/FuzzFolder.h"

#include "controllers/Controller.h"
#include "models/guimgr/GuiMgrModel.h"

#include <QCoreApplication>
#include <QFile>

using kelda_fuzz::check;

namespace {

void writeFile(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    static kelda::Controller ctrl(QStringLiteral("GuiMgr"));
    static kelda::GuiMgrModel model(&ctrl);
    const size_t tokenSize = std::min<size_t>(size_t(data[0]) | size_t(data[1]) << 8, size - 2);
    kelda_fuzz::WorkingFolder folder;
    check(QDir().mkpath(QStringLiteral("../.cred-store")));
    writeFile(QStringLiteral("../.cred-store/vdx-mapbox-access-token.enc"), data + 2, tokenSize);
    writeFile(QStringLiteral("../.cred-store/vdx-mapbox-key.pem"), data + 2 + tokenSize,
              size - 2 - tokenSize);
    (void)model.getMapboxAccessToken();
    return 0;
}
