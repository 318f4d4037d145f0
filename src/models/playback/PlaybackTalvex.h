#pragma once

#include "models/playback/Playback.h"

namespace kelda {

// Reader of a Talvex or Miraxa recording: each kind's files lie in a subfolder of the recording, and a
// record's time is a day number and milliseconds of the day.
class PlaybackTalvex : public Playback {
public:
    PlaybackTalvex(int type, const QString& folder);

    // The subfolder of a kind's files; empty for a kind the family does not record.
    static QString subfolder(int type);

protected:
    void setTag() override;
    QString filePrefix() const override;
    bool readTimestamp(const uint8_t* header, Timestamp& ts) const override;
};

} // namespace kelda
