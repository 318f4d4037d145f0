// Radar replies and radar-information files are outside input: feed both parsers arbitrary bytes.
#include "models/radarinfo/RadarInfo.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Latin-1 turns each byte into one character, so no input byte is rejected or replaced.
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // The flag comes from the length's parity, 3 bytes giving true and 4 false, so no input byte
    // is spent on it.
    kelda::RadarInfo info(size % 2 == 1);
    info.parseIdn(text);
    info.parseSysParams(text);

    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/RadarInfo.json");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
        // Closing flushes the write buffer; the loads below get only the path and would otherwise
        // miss buffered bytes.
        file.close();
        for (uint32_t slot = 0; slot < kelda::RadarInfo::NUM_SLOTS; ++slot) {
            info.loadRadarInfoFile(path, slot);
        }
    }
    return 0;
}
