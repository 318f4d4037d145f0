#pragma once

#include "models/playback/Playback.h"

namespace kelda {

// Reader of a Brenvo (Orvel platform) recording: every kind's files lie in the recording folder, and a
// record's time is signed nanoseconds since 1970-01-01 UTC.
class PlaybackBrenvo : public Playback {
public:
    PlaybackBrenvo(int type, const QString& folder);

protected:
    void setTag() override;
    QString filePrefix() const override;
    bool readTimestamp(const uint8_t* header, Timestamp& ts) const override;
};

} // namespace kelda
