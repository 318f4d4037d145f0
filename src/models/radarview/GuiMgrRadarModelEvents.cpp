// How the radar view's chart reads the slot index, sender, sequence number and status of the event it
// handles without naming the event's class in every condition.

#include "models/radarview/GuiMgrRadarModel.h"

#include "events/FilterRadarSelectChangedInd.h"
#include "events/GuiCmdDone.h"
#include "events/GuiCmdRegionChoiceTransitionFalse.h"
#include "events/GuiCmdRegionChoiceTransitionTrue.h"
#include "events/GuiCmdResponseWait.h"
#include "events/GuiConnectReq.h"
#include "events/GuiDeactivated.h"
#include "events/GuiDisconnectReq.h"
#include "events/GuiDisconnected.h"
#include "events/GuiDrawZoneMaskInd.h"
#include "events/GuiFail.h"
#include "events/GuiGetGpsDataReq.h"
#include "events/GuiImuStartCollectReq.h"
#include "events/GuiImuStopCollectReq.h"
#include "events/GuiRadarPlaybackClearTrackReq.h"
#include "events/GuiRadarPlaybackPauseReq.h"
#include "events/GuiRadarPlaybackResumeReq.h"
#include "events/GuiRadarPlaybackSeekPktReq.h"
#include "events/GuiRadarPlaybackSetSpeedReq.h"
#include "events/GuiRadarPlaybackStartReq.h"
#include "events/GuiRadarPlaybackStopReq.h"
#include "events/GuiReturnToStarted.h"
#include "events/GuiScanRegionChoiceTransitionFalse.h"
#include "events/GuiScanRegionChoiceTransitionTrue.h"
#include "events/GuiStartReq.h"
#include "events/GuiStarted.h"
#include "events/GuiStopReq.h"
#include "events/GuiStopped.h"
#include "events/PlaybackMgrDataInd.h"
#include "events/PlaybackMgrEndInd.h"
#include "events/PlaybackMgrPauseRsp.h"
#include "events/PlaybackMgrResumeRsp.h"
#include "events/PlaybackMgrSeekPktRsp.h"
#include "events/PlaybackMgrSetSpeedRsp.h"
#include "events/PlaybackMgrStartRsp.h"
#include "events/PlaybackMgrStopRsp.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectRsp.h"
#include "events/RadarMgrDataLostInd.h"
#include "events/RadarMgrDeactivateInd.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDetDataInd.h"
#include "events/RadarMgrDetDisableRsp.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrErrorInd.h"
#include "events/RadarMgrInsDataInd.h"
#include "events/RadarMgrKinemDisableRsp.h"
#include "events/RadarMgrKinemEnableRsp.h"
#include "events/RadarMgrMeasDataInd.h"
#include "events/RadarMgrMeasDisableRsp.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrProgramRsp.h"
#include "events/RadarMgrStatusDataInd.h"
#include "events/RadarMgrStatusEnableRsp.h"
#include "events/RadarMgrStatusRecDisableRsp.h"
#include "events/RadarMgrStatusRecEnableRsp.h"
#include "events/RadarMgrTrackDisableRsp.h"
#include "events/RadarMgrTrackEnableRsp.h"
#include "events/TimerEvent.h"

#include "common/Log.h"

#include <QHash>

#include <type_traits>

namespace kelda {

namespace {

// Views of one stored event object as its bases; a base the class lacks gives null.
struct Access {
    // The pointer handed to these functions must address an object of the very class the Access
    // was built for, since void* carries no type to check.
    const Event* (*event)(const void*);
    const GuiEvents* (*gui)(const void*);
    const StatusEvent* (*status)(const void*);
};

// The lambdas capture nothing, so they convert to the plain function pointers that Access stores.
template <typename T> Access accessOf() {
    Access a;
    // The cast goes to T first and then converts to the base. With several bases, a base part may
    // lie at an offset inside T, and casting void* straight to the base would miss that offset.
    a.event = [](const void* p) -> const Event* { return static_cast<const T*>(p); };
    a.gui = [](const void* p) -> const GuiEvents* {
        // The choice is made at compile time, so the conversion to GuiEvents is not instantiated
        // for a class that does not derive from it, which would fail to compile.
        if constexpr (std::is_base_of_v<GuiEvents, T>) {
            return static_cast<const T*>(p);
        } else {
            (void)p;
            return nullptr;
        }
    };
    a.status = [](const void* p) -> const StatusEvent* {
        if constexpr (std::is_base_of_v<StatusEvent, T>) {
            return static_cast<const T*>(p);
        } else {
            (void)p;
            return nullptr;
        }
    };
    return a;
}

template <typename... T> QHash<int, Access> accessTable() {
    // The fold expression below inserts one entry per class in T, keyed by its metatype id. A
    // class listed twice would just replace its own entry.
    QHash<int, Access> table;
    (table.insert(Event::metaTypeId<T>(), accessOf<T>()), ...);
    return table;
}

// Every class whose slot index, sender, sequence number or status the chart tests.
const QHash<int, Access>& knownEvents() {
    // Built on the first call and unchanged afterwards, so currentOf can keep pointers to its
    // values. Lookup is by exact type id: the entry for GuiEvents does not cover classes derived
    // from it. An event class missing here is treated as unknown, so isIdx, isOwn and isSeq are
    // false for it; add a class here when the chart starts testing it.
    static const QHash<int, Access> table =
        accessTable<GuiConnectReq, GuiDisconnectReq, GuiStartReq, GuiStopReq, GuiFail, GuiDisconnected,
                    GuiStarted, GuiStopped, GuiCmdDone, GuiDeactivated, GuiReturnToStarted,
                    GuiCmdResponseWait, GuiScanRegionChoiceTransitionTrue, GuiScanRegionChoiceTransitionFalse,
                    GuiCmdRegionChoiceTransitionTrue, GuiCmdRegionChoiceTransitionFalse, GuiDrawZoneMaskInd,
                    GuiImuStartCollectReq, GuiImuStopCollectReq, GuiGetGpsDataReq,
                    FilterRadarSelectChangedInd, GuiMgrRadarModel::GuiZoneMaskUpdated,
                    GuiMgrRadarModel::GuiRadarFovSettingsUpdated, GuiMgrRadarModel::RadarSettingsUpdated,
                    GuiMgrRadarModel::RadarChannelUpdated, RadarMgrConnectRsp, RadarMgrDisconnectRsp,
                    RadarMgrActivateRsp, RadarMgrDeactivateRsp, RadarMgrConnectInd, RadarMgrConnLostInd,
                    RadarMgrDisconnectInd, RadarMgrActivateInd, RadarMgrDeactivateInd, RadarMgrErrorInd,
                    RadarMgrDataLostInd, RadarMgrInsDataInd, RadarMgrStatusDataInd, RadarMgrMeasDataInd,
                    RadarMgrDetDataInd, RadarMgrTrackEnableRsp, RadarMgrMeasEnableRsp, RadarMgrDetEnableRsp,
                    RadarMgrKinemEnableRsp, RadarMgrStatusEnableRsp, RadarMgrStatusRecEnableRsp,
                    RadarMgrTrackDisableRsp, RadarMgrMeasDisableRsp, RadarMgrDetDisableRsp,
                    RadarMgrKinemDisableRsp, RadarMgrStatusRecDisableRsp, RadarMgrProgramRsp, TimerEvent,
                    // Playback: the GUI's requests, "RadarStarted" and "RadarStopped" (plain GuiEvents),
                    // the manager's answers.
                    GuiEvents, GuiRadarPlaybackStartReq, GuiRadarPlaybackStopReq, GuiRadarPlaybackPauseReq,
                    GuiRadarPlaybackResumeReq, GuiRadarPlaybackSetSpeedReq, GuiRadarPlaybackSeekPktReq,
                    GuiRadarPlaybackClearTrackReq, PlaybackMgrStartRsp, PlaybackMgrStopRsp,
                    PlaybackMgrPauseRsp, PlaybackMgrResumeRsp, PlaybackMgrSetSpeedRsp, PlaybackMgrSeekPktRsp,
                    PlaybackMgrDataInd, PlaybackMgrEndInd>();
    return table;
}

// The stored event of a chart event and how to view it. The variant holds the object, so the views
// are only used while it lives.
struct Current {
    QVariant stored;
    // Points into the static table of knownEvents, and stays null when the event carries no listed
    // class.
    const Access* access = nullptr;

    // The address is taken from stored at each call instead of being kept, because QVariant may
    // hold a small object inside itself, and that address changes when Current is copied or moved.
    const Event* event() const { return access ? access->event(stored.constData()) : nullptr; }
    const GuiEvents* gui() const { return access ? access->gui(stored.constData()) : nullptr; }
    const StatusEvent* status() const { return access ? access->status(stored.constData()) : nullptr; }
};

// Unpacks the event object from the map in the chart event's data. Data that is not a map gives an
// empty Current, whose three views return null, so callers need no separate check.
Current currentOf(const QScxmlEvent& event) {
    Current c;
    const QVariant data = event.data();
    if (data.userType() != QMetaType::QVariantMap) {
        return c;
    }
    // A missing key yields an invalid QVariant, whose type id matches no listed class, so access
    // stays null.
    c.stored = data.toMap().value(QLatin1String(EVENT_DATA_KEY));
    const auto it = knownEvents().constFind(c.stored.userType());
    if (it != knownEvents().constEnd()) {
        c.access = &it.value();
    }
    return c;
}

} // namespace

// Collects the fields through three independent tests, because one class can have several of the
// bases. Fields whose base is missing keep the initial value EventFields gives them, so callers
// check known or hasIndex before relying on the sender, sequence number or index.
GuiMgrRadarModel::EventFields GuiMgrRadarModel::currentFields() const {
    const Current c = currentOf(scxmlEvent());
    EventFields f;
    if (const Event* e = c.event()) {
        f.known = true;
        f.sender = e->getSender();
        f.seq = e->getSeq();
    }
    if (const GuiEvents* g = c.gui()) {
        f.hasIndex = true;
        f.index = g->getIndex();
    }
    if (const StatusEvent* s = c.status()) {
        f.status = s->getStatus();
    }
    return f;
}

void GuiMgrRadarModel::traceCurrent(int32_t level) const {
    const Current c = currentOf(scxmlEvent());
    // The status view is tried first because an object that has one also has an Event view; in the
    // reverse order the status would not be logged.
    if (const StatusEvent* s = c.status()) {
        Log::getInstance().logStatusEvent(level, UI, getId(), *s, int32_t(m_instanceNo));
    } else if (const Event* e = c.event()) {
        Log::getInstance().logEvent(level, UI, getId(), *e, int32_t(m_instanceNo));
    } else {
        // For an event without a listed object, the name of the chart event is the one thing left
        // to log.
        Log::getInstance().print(level, UI, "%s[%d]: %s", getId().toLocal8Bit().constData(),
                                 int(m_instanceNo), scxmlEvent().name().toLocal8Bit().constData());
    }
}

bool GuiMgrRadarModel::isIdx() const {
    const EventFields f = currentFields();
    // The sign is checked before the cast: an index of -1 would otherwise become 4294967295 as
    // uint32_t. In instance 2, index 2 matches, while -1 and an event without an index do not.
    return f.hasIndex && f.index >= 0 && static_cast<uint32_t>(f.index) == m_instanceNo;
}

bool GuiMgrRadarModel::isOwn() const {
    const EventFields f = currentFields();
    // Testing known first keeps the initial sender of an unrecognised event from being taken for a
    // manager.
    return f.known && isOwnManager(f.sender);
}

bool GuiMgrRadarModel::isSeq(int slot) const {
    const EventFields f = currentFields();
    // The slot here picks an entry of m_pendingSeq, not a radar. Its range is checked before the
    // array is read, so a slot of -1 or SEQ_COUNT gives false. An answer matches when it carries
    // the sequence number stored in that entry.
    return f.known && slot >= 0 && slot < SEQ_COUNT && f.seq == m_pendingSeq[size_t(slot)];
}

bool GuiMgrRadarModel::isTimer(const Timer& timer) const {
    // The timer id is checked before the data is unpacked as a TimerEvent, so other events do not
    // reach the conversion.
    if (!Timer::isCurrent(timer.getId(), scxmlEvent())) {
        return false;
    }
    const TimerEvent t = Event::FromVariant<TimerEvent>(scxmlEvent());
    // The timer's value is compared with the instance number, so the timer must be started with
    // that number as its value. Negative values are rejected before the cast to unsigned.
    return t.getValue() >= 0 && static_cast<uint32_t>(t.getValue()) == m_instanceNo;
}

// Not the opposite of isFail: an event whose status is some third text makes both false. A chart
// condition that must react to failure should therefore test isFail rather than negate this.
bool GuiMgrRadarModel::isSuccess() const {
    return currentFields().status == QLatin1String(STATUS_SUCCESS);
}

bool GuiMgrRadarModel::isFail() const {
    return currentFields().status == QLatin1String(STATUS_FAIL);
}

} // namespace kelda
