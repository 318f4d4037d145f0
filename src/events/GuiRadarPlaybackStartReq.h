/*
 * Bundles the slot, folder, kind mask, speed and radar information path of a playback start in one
 * event. A failed decode yields the defaults, slot 0 with an empty folder, so a receiver needs the
 * ok flag of FromVariant to tell them from a request.
 */
#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// Starts playback on one slot. An empty radar information path means the built-in defaults.
class GuiRadarPlaybackStartReq : public GuiEvents {
    // Without this the inherited ToVariant() would copy just the GuiEvents part and lose the
    // fields below.
    KELDA_EVENT_CLASS(GuiRadarPlaybackStartReq)

    explicit GuiRadarPlaybackStartReq(int32_t index = 0, const QString& folder = QString(),
                                      uint32_t kindMask = 0xFFFFFFFFu, float speed = 1.0f,
                                      const QString& radarInfoPath = QString())
        : GuiEvents(QStringLiteral("GuiRadarPlaybackStartReq"), index), m_folder(folder),
          m_kindMask(kindMask), m_speed(speed), m_radarInfoPath(radarInfoPath) {}

    const QString& getFolder() const { return m_folder; }
    uint32_t getKindMask() const { return m_kindMask; }
    float getSpeed() const { return m_speed; }
    const QString& getRadarInfoPath() const { return m_radarInfoPath; }

private:
    QString m_folder;
    uint32_t m_kindMask;
    float m_speed;
    QString m_radarInfoPath;
};

} // namespace kelda
