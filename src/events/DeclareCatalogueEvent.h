/*
 * Generates whole event classes from a few macro arguments, so an event of a recurring shape takes
 * one line. Each macro hands the class name to KELDA_EVENT_CLASS and, as a string literal, to the
 * base constructor, which keeps the event name and the C++ type in step. Plain requests derive
 * from Event, while indications and enable responses derive from StatusEvent. The enable response
 * passes its status through readerRuleStatus before the base is built; the rule looks at the
 * constructor's arguments because the reader members are not yet initialised at that point.
 */
#pragma once

// One-line declarations of the catalogue's recurring event shapes, beside those of DeclareEvent.h. Use
// them at namespace scope inside namespace kelda; the event name is the class name.
//
//   KELDA_ADDRESSED_EVENT(RadarMgrConnectReq)        Event:       Class(), Class(receiver, seq)
//   KELDA_IND_EVENT(RadarMgrActivateInd)             StatusEvent: Class(receiver = UNSPECIFIED,
//                                                                       reason = REASON_NONE,
//                                                                       origin = UNSPECIFIED), status "IND"
//   KELDA_ONE_FIELD_EVENT(Class, Type, m_f, getF, d) Event:       Class(value = d), getter getF
//   KELDA_DISABLE_REQ_EVENT(RadarMgrTrackDisableReq) Event:       Class(readerId = 0),
//                                                                 Class(receiver, seq, readerId)
//   KELDA_DATA_IND_EVENT(RadarMgrTrackDataInd)       StatusEvent: Class(receiver = UNSPECIFIED,
//                                                                       readerId = 0), status "IND"
//   KELDA_ENABLE_RSP_EVENT(Class, Pkt, PktOrv)       StatusEvent: see below
//
// An enable response hands its requester a packet reader. "SUCCESS" without any reader would leave the
// requester reading nothing, so such a construction is turned into "FAIL" with an ERROR line. The
// no-argument form is what Qt's meta-type machinery and a failed decoding build: it is "FAIL" from the
// start and logs nothing.

#include "common/IPktReader.h"
#include "events/DeclareEvent.h"
#include "events/PacketRecords.h"
#include "events/ReaderRule.h"

#include <cstdint>

// Two constructors instead of one with defaults, so a receiver cannot be given without a sequence
// number: Class() or Class(receiver, 5). The number is set in the body because the Event
// constructor used here takes just name and receiver. The constructors have no access label of
// their own and rely on the one KELDA_EVENT_CLASS leaves in force. Keep // comments out of these
// bodies: the backslash joins lines before comments are removed, so the rest of the macro would be
// swallowed.
#define KELDA_ADDRESSED_EVENT(Class)                                                                         \
    class Class : public ::kelda::Event {                                                                    \
        KELDA_EVENT_CLASS(Class)                                                                             \
        Class() : ::kelda::Event(QStringLiteral(#Class)) {}                                                  \
        Class(const QString& receiver, uint32_t seq) : ::kelda::Event(QStringLiteral(#Class), receiver) {    \
            setSeq(seq);                                                                                     \
        }                                                                                                    \
    };

// The status is fixed and not a parameter, so an indication cannot be built as a success or a
// failure. The fourth argument of the StatusEvent constructor is the origin, not the receiver,
// which is why the receiver is set separately in the body. Arguments fill from the left: Class(a,
// b) means receiver a and reason b, and giving an origin requires the other two as well.
#define KELDA_IND_EVENT(Class)                                                                               \
    class Class : public ::kelda::StatusEvent {                                                              \
        KELDA_EVENT_CLASS(Class)                                                                             \
        explicit Class(const QString& receiver = ::kelda::UNSPECIFIED,                                       \
                       const QString& reason = ::kelda::REASON_NONE,                                         \
                       const QString& origin = ::kelda::UNSPECIFIED)                                         \
            : ::kelda::StatusEvent(QStringLiteral(#Class), ::kelda::STATUS_IND, reason, origin) {            \
            setReceiver(receiver);                                                                           \
        }                                                                                                    \
    };

// Type must reach the preprocessor as one argument: std::shared_ptr<Config> works, but a type with
// a comma between its angle brackets, such as a map, would be split in two and needs an alias.
// Member holds its own copy of the value, so a temporary made from Default, such as a shared
// pointer from nullptr, may end after construction. The getter returns a reference into the event,
// valid only while the event lives. The empty line before private needs its backslash too, or the
// macro would end there.
#define KELDA_ONE_FIELD_EVENT(Class, Type, Member, Getter, Default)                                          \
    class Class : public ::kelda::Event {                                                                    \
        KELDA_EVENT_CLASS(Class)                                                                             \
        explicit Class(const Type& value = Default)                                                          \
            : ::kelda::Event(QStringLiteral(#Class)), Member(value) {}                                       \
        const Type& Getter() const { return Member; }                                                        \
                                                                                                             \
    private:                                                                                                 \
        Type Member;                                                                                         \
    };

// A single number is the reader id, not the sequence number: Class(3) names reader 3 and leaves
// receiver and sequence number as the Event base sets them. In the long form the sequence number
// comes first, so Class(receiver, 8, 3) has sequence number 8 and reader 3. Both are 32-bit
// integers that convert into each other, so swapping them still compiles. The default id 0 is also
// what an enable response holds when it was given none.
#define KELDA_DISABLE_REQ_EVENT(Class)                                                                       \
    class Class : public ::kelda::Event {                                                                    \
        KELDA_EVENT_CLASS(Class)                                                                             \
        explicit Class(int32_t readerId = 0)                                                                 \
            : ::kelda::Event(QStringLiteral(#Class)), m_readerId(readerId) {}                                \
        Class(const QString& receiver, uint32_t seq, int32_t readerId)                                       \
            : ::kelda::Event(QStringLiteral(#Class), receiver), m_readerId(readerId) {                       \
            setSeq(seq);                                                                                     \
        }                                                                                                    \
        int32_t getReaderId() const { return m_readerId; }                                                   \
                                                                                                             \
    private:                                                                                                 \
        int32_t m_readerId;                                                                                  \
    };

// Carries the reader id but no packet data. The id has the same type as the one in an enable
// response, so the two can be compared directly. The receiver comes first, so an id cannot be
// given without it: Class(receiver, 2) is addressed and names reader 2, while Class(receiver)
// leaves the id at 0. Unlike KELDA_IND_EVENT, this shape offers no reason or origin and leaves
// both to the StatusEvent defaults.
#define KELDA_DATA_IND_EVENT(Class)                                                                          \
    class Class : public ::kelda::StatusEvent {                                                              \
        KELDA_EVENT_CLASS(Class)                                                                             \
        explicit Class(const QString& receiver = ::kelda::UNSPECIFIED, int32_t readerId = 0)                 \
            : ::kelda::StatusEvent(QStringLiteral(#Class), ::kelda::STATUS_IND), m_readerId(readerId) {      \
            setReceiver(receiver);                                                                           \
        }                                                                                                    \
        int32_t getReaderId() const { return m_readerId; }                                                   \
                                                                                                             \
    private:                                                                                                 \
        int32_t m_readerId;                                                                                  \
    };

// `reader` serves the Talvex and Miraxa managers, `readerOrv` the Orvel managers.
#define KELDA_ENABLE_RSP_EVENT(Class, Packet, PacketOrv)                                                     \
    class Class : public ::kelda::StatusEvent {                                                              \
        KELDA_EVENT_CLASS(Class)                                                                             \
        using Reader = ::kelda::IPktReader<Packet>;                                                          \
        using ReaderOrv = ::kelda::IPktReader<PacketOrv>;                                                    \
        Class() : ::kelda::StatusEvent(QStringLiteral(#Class), ::kelda::STATUS_FAIL) {}                      \
        explicit Class(const QString& status, const QString& reason = ::kelda::REASON_NONE,                  \
                       const QString& origin = ::kelda::UNSPECIFIED, int32_t readerId = 0,                   \
                       Reader* reader = nullptr, ReaderOrv* readerOrv = nullptr)                             \
            : ::kelda::StatusEvent(QStringLiteral(#Class),                                                   \
                                   ::kelda::detail::readerRuleStatus(                                        \
                                       #Class, status, reader != nullptr || readerOrv != nullptr),           \
                                   reason, origin),                                                          \
              m_readerId(readerId), m_reader(reader), m_readerOrv(readerOrv) {}                              \
        int32_t getReaderId() const { return m_readerId; }                                                   \
        Reader* getReader() const { return m_reader; }                                                       \
        ReaderOrv* getReaderOrv() const { return m_readerOrv; }                                              \
                                                                                                             \
    private:                                                                                                 \
        int32_t m_readerId = 0;                                                                              \
        Reader* m_reader = nullptr;                                                                          \
        ReaderOrv* m_readerOrv = nullptr;                                                                    \
    };
