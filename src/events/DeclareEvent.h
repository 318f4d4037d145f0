#pragma once

// One-line declarations of the event classes that add no field to their base. Use them at namespace
// scope inside namespace kelda; the event name is the class name.
//
//   KELDA_EVENT(ConfigMgrInitReq)                       Event:           Class()
//   KELDA_STATUS_EVENT(ConfigMgrInitRsp, STATUS_SUCCESS) StatusEvent:     Class(status = <default>,
//                                                                              reason = REASON_NONE,
//                                                                              origin = UNSPECIFIED)
//   KELDA_GUI_EVENT(GuiConnectReq)                      GuiEvents:       Class(int32_t index = 0)
//   KELDA_GUI_STATUS_EVENT(GuiRadarPlaybackStopRsp)     GuiStatusEvents: Class(uint32_t seq = 0,
//                                                                              status = STATUS_SUCCESS,
//                                                                              reason = REASON_NONE,
//                                                                              int32_t index = 0)
//
// A class with fields of its own is written out, with KELDA_EVENT_CLASS(Class) (or
// KELDA_NESTED_EVENT_CLASS(Outer, Class) inside a data model) as the first line of its body.

#include "events/Event.h"
#include "events/GuiEvents.h"
#include "events/GuiStatusEvents.h"
#include "events/StatusEvent.h"

#define KELDA_EVENT(Class)                                                                                   \
    class Class : public ::kelda::Event {                                                                    \
        KELDA_EVENT_CLASS(Class)                                                                             \
        Class() : ::kelda::Event(QStringLiteral(#Class)) {}                                                  \
    };

#define KELDA_STATUS_EVENT(Class, DefaultStatus)                                                             \
    class Class : public ::kelda::StatusEvent {                                                              \
        KELDA_EVENT_CLASS(Class)                                                                             \
        explicit Class(const QString& status = DefaultStatus, const QString& reason = ::kelda::REASON_NONE,  \
                       const QString& origin = ::kelda::UNSPECIFIED)                                         \
            : ::kelda::StatusEvent(QStringLiteral(#Class), status, reason, origin) {}                        \
    };

#define KELDA_GUI_EVENT(Class)                                                                               \
    class Class : public ::kelda::GuiEvents {                                                                \
        KELDA_EVENT_CLASS(Class)                                                                             \
        explicit Class(int32_t index = 0) : ::kelda::GuiEvents(QStringLiteral(#Class), index) {}             \
    };

#define KELDA_GUI_STATUS_EVENT(Class)                                                                        \
    class Class : public ::kelda::GuiStatusEvents {                                                          \
        KELDA_EVENT_CLASS(Class)                                                                             \
        explicit Class(uint32_t seq = 0, const QString& status = ::kelda::STATUS_SUCCESS,                    \
                       const QString& reason = ::kelda::REASON_NONE, int32_t index = 0)                      \
            : ::kelda::GuiStatusEvents(QStringLiteral(#Class), status, reason, index) {                      \
            setSeq(seq);                                                                                     \
        }                                                                                                    \
    };
