/*
 * Corrects the status of an enable response while the response is being constructed.
 */
#include "events/ReaderRule.h"

#include "common/Log.h"
#include "events/Event.h"

namespace kelda::detail {

QString readerRuleStatus(const char* eventName, const QString& status, bool hasReader) {
    // The rule works one way only: a "FAIL" that does carry a reader stays "FAIL".
    if (hasReader || status != QLatin1String(STATUS_SUCCESS)) {
        return status;
    }
    Log::getInstance().print(ERROR, RADAR, "%s: SUCCESS without a packet reader, sent as FAIL", eventName);
    return QString::fromLatin1(STATUS_FAIL);
}

} // namespace kelda::detail
