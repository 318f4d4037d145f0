// The time-stamp text forms of recording folders and configuration backups, read from names the
// operator or an earlier run left on disk. A text that reads as a time writes back as the same text
// and reads again as the same instant; any instant writes in every form.
//
// Input layout: the first byte picks the form (bit 0: the compact "yyyyMMddThhmmssZ" form), then the
// text; the same bytes read as an instant in milliseconds feed the writers.
#include "common/Timestamp.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void check(bool ok) {
    if (!ok) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Local time without daylight saving, so that every local time names one instant.
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool compact = (data[0] & 1) != 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    const kelda::Timestamp read(text, compact);
    if (read != kelda::Timestamp()) {
        check(read.getMsOfDay() < kelda::Timestamp::MS_PER_DAY);
        const kelda::Timestamp again(read.toString(compact), compact);
        check(again == read);
    }
    if (!compact && read != kelda::Timestamp()) {
        check(kelda::Timestamp::isValidString(text));
    }

    int64_t total = 0;
    std::memcpy(&total, data, size < sizeof total ? size : sizeof total);
    const kelda::Timestamp instant(total);
    check(instant.getMsOfDay() < kelda::Timestamp::MS_PER_DAY);
    (void)instant.toString(true);
    (void)instant.toString(false);
    (void)instant.toIsoString();
    (void)instant.toStringMs();
    (void)kelda::Timestamp::durationString(total);
    (void)(instant + total);
    (void)(instant - total);
    return 0;
}
