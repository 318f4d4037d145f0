/*
 * Writes the ERROR line for a failed event decode, so that the FromVariant template in the header
 * needs no logger.
 */
#include "events/Event.h"

#include "common/Log.h"

namespace kelda::detail {

void logDecodeFailure(const QScxmlEvent& event, const QString& defaultName) {
    Log::getInstance().print(ERROR, GENERIC, "Event::FromVariant() failed (%s -> %s)",
                             event.name().toLocal8Bit().constData(), defaultName.toLocal8Bit().constData());
}

} // namespace kelda::detail
