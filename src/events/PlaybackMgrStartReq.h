#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// Starts playing one slot's recording. Addressed and numbered by the radar view that builds it. Kind
// mask bits: 1 status, 2 track, 4 measurement, 8 detection, 16 kinematics (Orvel platform), 32
// range-velocity map (Talvex and Miraxa).
class PlaybackMgrStartReq : public Event {
    KELDA_EVENT_CLASS(PlaybackMgrStartReq)

    explicit PlaybackMgrStartReq(const QString& receiver = UNSPECIFIED, uint32_t seq = 0,
                                 const QString& folder = QString(), uint32_t kindMask = 0xFFFFFFFFu,
                                 float speed = 1.0f, bool startPaused = true, bool isOrvel = false)
        : Event(QStringLiteral("PlaybackMgrStartReq"), receiver), m_folder(folder), m_kindMask(kindMask),
          m_speed(speed), m_startPaused(startPaused), m_isOrvel(isOrvel) {
        setSeq(seq);
    }

    const QString& getFolder() const { return m_folder; }
    uint32_t getKindMask() const { return m_kindMask; }
    float getSpeed() const { return m_speed; }
    bool getStartPaused() const { return m_startPaused; }
    bool getIsOrvel() const { return m_isOrvel; }

private:
    QString m_folder;
    uint32_t m_kindMask;
    float m_speed;
    bool m_startPaused;
    bool m_isOrvel;
};

} // namespace kelda
