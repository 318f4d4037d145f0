/*
 * Exercises the event classes through their whole path: built with default or given fields, turned
 * into a QVariant, placed in a QScxmlEvent's data map and decoded again. chartEvent puts the
 * variant under the key "event", where Event::FromVariant expects it, and expectRoundTrip compares
 * the result with the original. A decode succeeds only for the exact class; otherwise it gives a
 * default-built object, a false ok flag and one ERROR line, which LogCapture collects. Metatype
 * registration happens on first use and is shared by the whole process, so ProbeNeverSent and
 * ProbeRaceInd must stay confined to the single test that uses each.
 */
#include "events/DeclareEvent.h"
#include "events/TimerEvent.h"

#include "common/LogCapture.h"

#include <QMetaType>
#include <QScxmlEvent>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kelda {

// The second argument of KELDA_STATUS_EVENT is the status of a default-built object, so
// ProbeConnectRsp() reports PROGRESS and ProbeDataInd() reports IND. The distinct defaults let the
// tests see which class a failed decode fell back to.
KELDA_EVENT(ProbeInitReq)
KELDA_STATUS_EVENT(ProbeInitRsp, STATUS_SUCCESS)
KELDA_STATUS_EVENT(ProbeConnectRsp, STATUS_PROGRESS)
KELDA_STATUS_EVENT(ProbeDataInd, STATUS_IND)
KELDA_GUI_EVENT(ProbeConnectReq)
KELDA_GUI_STATUS_EVENT(ProbeStopRsp)
KELDA_EVENT(ProbeNeverSent)
KELDA_EVENT(ProbeRaceInd)

// A class with a payload, written out the way the catalogue writes such classes.
class ProbeCmdReq : public GuiEvents {
    // All constructor parameters below have defaults because QMetaType needs a default constructor
    // to register the class, and a failed decode has to produce an object without arguments.
    KELDA_EVENT_CLASS(ProbeCmdReq)

    ProbeCmdReq(int32_t index = 0, const QStringList& lines = {}, std::shared_ptr<int> blob = nullptr,
                double speed = 1.0)
        : GuiEvents(QStringLiteral("ProbeCmdReq"), index), m_lines(lines), m_blob(std::move(blob)),
          m_speed(speed) {}

    // Returns a reference into the event, so the event must outlive its use.
    const QStringList& getLines() const { return m_lines; }
    const std::shared_ptr<int>& getBlob() const { return m_blob; }
    double getSpeed() const { return m_speed; }

private:
    QStringList m_lines;
    // Copies of the event share this int rather than duplicating it; the round trip test relies on
    // that by comparing pointers.
    std::shared_ptr<int> m_blob;
    double m_speed;
};

// Holds no data; it serves as the enclosing scope that shows up in the registered name
// kelda::ProbeModel::Fail.
class ProbeModel {
public:
    // A failure event named by its creator, nested in its data model.
    class Fail : public StatusEvent {
        // The type name comes from the two macro arguments, while the event name is a constructor
        // argument that defaults to NULL_EVENT. The status is fixed at FAIL, so even a
        // default-built object reports a failure.
        KELDA_NESTED_EVENT_CLASS(ProbeModel, Fail)

        Fail(const QString& name = NULL_EVENT, const QString& reason = REASON_NONE,
             const QString& origin = UNSPECIFIED)
            : StatusEvent(name, STATUS_FAIL, reason, origin) {}
    };
};

} // namespace kelda

namespace {

using namespace kelda;

// The chart event as the broker and the controller build it.
QScxmlEvent chartEvent(const Event& e) {
    QScxmlEvent ev;
    // A failed decode reports this name on the left of its log line.
    ev.setName(e.getName());
    // e is a reference to the base, so ToVariant must dispatch to the real class; otherwise the
    // derived fields would be lost here.
    ev.setData(QVariantMap{{QStringLiteral("event"), e.ToVariant()}});
    return ev;
}

// Takes the name and data separately, so that a test can build chart events whose data is empty,
// not a map, or lacks a usable entry.
QScxmlEvent chartEventWithData(const QString& name, const QVariant& data) {
    QScxmlEvent ev;
    ev.setName(name);
    ev.setData(data);
    return ev;
}

// Works on a copy and returns it as T, not as Event, so the payload of a derived class is kept and
// a const variable can be initialised in one expression.
template <typename T> T addressed(T e, const char* receiver, const char* sender, uint32_t seq) {
    e.setReceiver(receiver);
    e.setSender(sender);
    e.setSeq(seq);
    return e;
}

TEST(EventBase, DefaultsOfTheBasesAndDeclaredClasses) {
    const Event e;
    EXPECT_EQ(e.getName(), "(NullEvent)");
    EXPECT_EQ(e.getReceiver(), "(Unspecified)");
    EXPECT_EQ(e.getSender(), "(Unspecified)");
    EXPECT_EQ(e.getSeq(), 0u);

    // A default-built status event already says SUCCESS, so the status alone does not show that
    // anyone filled it in.
    const StatusEvent s;
    EXPECT_EQ(s.getName(), "(NullEvent)");
    EXPECT_EQ(s.getStatus(), "SUCCESS");
    EXPECT_EQ(s.getReason(), "NONE");
    EXPECT_EQ(s.getOrigin(), "(Unspecified)");

    EXPECT_EQ(GuiEvents().getIndex(), 0);
    const GuiStatusEvents gs;
    EXPECT_EQ(gs.getIndex(), 0);
    EXPECT_EQ(gs.getOrigin(), "(Unspecified)");
    EXPECT_EQ(gs.getStatus(), "SUCCESS");

    const TimerEvent t;
    EXPECT_EQ(t.getName(), "(NullEvent)");
    EXPECT_EQ(t.getId(), 0);
    EXPECT_EQ(t.getValue(), 0);

    const Event named(QStringLiteral("StartBtnClicked"), QStringLiteral("GuiMgr"));
    EXPECT_EQ(named.getName(), "StartBtnClicked");
    EXPECT_EQ(named.getReceiver(), "GuiMgr");
    EXPECT_EQ(named.getSender(), "(Unspecified)");

    EXPECT_EQ(ProbeInitReq().getName(), "ProbeInitReq");
    EXPECT_EQ(ProbeInitRsp().getName(), "ProbeInitRsp");
    EXPECT_EQ(ProbeInitRsp().getStatus(), "SUCCESS");
    EXPECT_EQ(ProbeConnectRsp().getStatus(), "PROGRESS");
    EXPECT_EQ(ProbeDataInd().getStatus(), "IND");
    EXPECT_EQ(ProbeConnectReq(3).getIndex(), 3);
    // The sequence number comes first here and the index last: 7 is the seq and 2 the index,
    // whereas the single argument of ProbeConnectReq(3) is its index.
    const ProbeStopRsp stop(7, STATUS_FAIL, REASON_STATE, 2);
    EXPECT_EQ(stop.getName(), "ProbeStopRsp");
    EXPECT_EQ(stop.getSeq(), 7u);
    EXPECT_EQ(stop.getStatus(), "FAIL");
    EXPECT_EQ(stop.getReason(), "STATE");
    EXPECT_EQ(stop.getOrigin(), "(Unspecified)");
    EXPECT_EQ(stop.getIndex(), 2);
}

// Checks that T survives its variant form, taken through a reference to the base, whole.
template <typename T>
void expectRoundTrip(const T& original, const std::function<void(const T&)>& samePayload) {
    // All classes share the assertions below, so the trace is what tells which class failed.
    SCOPED_TRACE(T::staticMetaTypeName());
    const Event& asBase = original;
    const QVariant v = asBase.ToVariant();
    EXPECT_STREQ(v.typeName(), T::staticMetaTypeName());

    bool ok = false;
    // The expectations do not stop the test, so after a failed decode the field checks run against
    // the default object.
    const T decoded = Event::FromVariant<T>(chartEvent(asBase), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(decoded.getName(), original.getName());
    EXPECT_EQ(decoded.getReceiver(), original.getReceiver());
    EXPECT_EQ(decoded.getSender(), original.getSender());
    EXPECT_EQ(decoded.getSeq(), original.getSeq());
    // The base fields are compared above for every class; the callback checks what only T has.
    samePayload(decoded);
}

TEST(EventVariant, RoundTripKeepsMostDerivedClassAndFields) {
    // Created before the first conversion so that the check at the end covers every round trip in
    // this test.
    test::LogCapture log;
    auto blob = std::make_shared<int>(42);
    // The sequence number 0xFFFFFFFE needs all 32 bits: cut to 16 bits it would come back as
    // 65534.
    const ProbeCmdReq cmd = addressed(ProbeCmdReq(2, {QStringLiteral("A"), QStringLiteral("B")}, blob, 2.5),
                                      "RadarMgr2", "GuiMgr", 0xFFFFFFFEu);
    // The template argument is spelled out because T cannot be deduced from a lambda passed as a
    // std::function.
    expectRoundTrip<ProbeCmdReq>(cmd, [&](const ProbeCmdReq& d) {
        EXPECT_EQ(d.getIndex(), 2);
        EXPECT_EQ(d.getLines(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_EQ(d.getBlob(), blob); // the pointer is shared, not the record copied
        EXPECT_DOUBLE_EQ(d.getSpeed(), 2.5);
    });
    expectRoundTrip<ProbeConnectReq>(addressed(ProbeConnectReq(3), "GuiMgr", "GuiMgr", 0),
                                     [](const ProbeConnectReq& d) { EXPECT_EQ(d.getIndex(), 3); });
    expectRoundTrip<ProbeInitRsp>(
        addressed(ProbeInitRsp(STATUS_FAIL, REASON_TIMEOUT, QStringLiteral("ConfigMgr")), "SysMgr",
                  "ConfigMgr", 12),
        [](const ProbeInitRsp& d) {
            EXPECT_EQ(d.getStatus(), "FAIL");
            EXPECT_EQ(d.getReason(), "TIMEOUT");
            EXPECT_EQ(d.getOrigin(), "ConfigMgr");
        });
    expectRoundTrip<ProbeStopRsp>(ProbeStopRsp(9, STATUS_FAIL, REASON_STATE, 1), [](const ProbeStopRsp& d) {
        EXPECT_EQ(d.getIndex(), 1);
        EXPECT_EQ(d.getReason(), "STATE");
    });
    // Event has no payload, so the callback is empty and the base fields are the whole comparison.
    expectRoundTrip<Event>(Event(QStringLiteral("StartBtnClicked")), [](const Event&) {});
    expectRoundTrip<GuiEvents>(GuiEvents(QStringLiteral("RadarStarted"), 3),
                               [](const GuiEvents& d) { EXPECT_EQ(d.getIndex(), 3); });
    expectRoundTrip<TimerEvent>(TimerEvent(QStringLiteral("InitTimeout"), QStringLiteral("SysMgr"), 17, 3),
                                [](const TimerEvent& d) {
                                    EXPECT_EQ(d.getId(), 17);
                                    EXPECT_EQ(d.getValue(), 3);
                                });
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST(EventVariant, NestedClassRegistersWithItsModelButKeepsItsGivenName) {
    // Status is not passed in, yet must still read FAIL after decoding, next to the given name,
    // reason and origin.
    const ProbeModel::Fail fail(QStringLiteral("ActivateFail"), REASON_NETWORK, QStringLiteral("RadarMgr1"));
    EXPECT_STREQ(fail.ToVariant().typeName(), "kelda::ProbeModel::Fail");
    const auto decoded = Event::FromVariant<ProbeModel::Fail>(chartEvent(fail));
    EXPECT_EQ(decoded.getName(), "ActivateFail");
    EXPECT_EQ(decoded.getStatus(), "FAIL");
    EXPECT_EQ(decoded.getReason(), "NETWORK");
    EXPECT_EQ(decoded.getOrigin(), "RadarMgr1");
}

// One row of the table below. Each row decodes to a different class, so the decode is wrapped in a
// function returning text, which lets a single loop run them all.
struct DecodeFailure {
    const char* what;
    QScxmlEvent event;
    std::function<QString(const QScxmlEvent&)> decode; // returns a field that shows the default was given
    const char* expectedField;
    const char* expectedLine;
};

// The right side of the expected line is the name of the default object. Decoding
// ProbeConnectReq(2) as GuiEvents thus gives index 0, not 2, and "(ProbeConnectReq ->
// (NullEvent))", because being a derived class does not count as a match.
TEST(EventVariant, DecodingAnyOtherClassGivesTheDefaultAndOneErrorLine) {
    const std::vector<DecodeFailure> cases = {
        {"plain event as GuiEvents", chartEvent(Event(QStringLiteral("StartBtnClicked"))),
         [](const QScxmlEvent& ev) { return QString::number(Event::FromVariant<GuiEvents>(ev).getIndex()); },
         "0", "ERROR: Event::FromVariant() failed (StartBtnClicked -> (NullEvent))"},
        {"derived class as its base", chartEvent(ProbeConnectReq(2)),
         [](const QScxmlEvent& ev) { return QString::number(Event::FromVariant<GuiEvents>(ev).getIndex()); },
         "0", "ERROR: Event::FromVariant() failed (ProbeConnectReq -> (NullEvent))"},
        {"base class as a derived one", chartEvent(GuiEvents(QStringLiteral("RadarStarted"), 2)),
         [](const QScxmlEvent& ev) {
             return QString::number(Event::FromVariant<ProbeConnectReq>(ev).getIndex());
         },
         "0", "ERROR: Event::FromVariant() failed (RadarStarted -> ProbeConnectReq)"},
        {"another class", chartEvent(ProbeInitReq()),
         [](const QScxmlEvent& ev) { return Event::FromVariant<ProbeConnectRsp>(ev).getStatus(); },
         "PROGRESS", "ERROR: Event::FromVariant() failed (ProbeInitReq -> ProbeConnectRsp)"},
        {"an indication's default status", chartEvent(ProbeInitReq()),
         [](const QScxmlEvent& ev) { return Event::FromVariant<ProbeDataInd>(ev).getStatus(); }, "IND",
         "ERROR: Event::FromVariant() failed (ProbeInitReq -> ProbeDataInd)"},
        {"nested failure event", chartEvent(ProbeInitRsp()),
         [](const QScxmlEvent& ev) { return Event::FromVariant<ProbeModel::Fail>(ev).getStatus(); }, "FAIL",
         "ERROR: Event::FromVariant() failed (ProbeInitRsp -> (NullEvent))"},
        {"no data", chartEventWithData(QStringLiteral("GuiCmdDone"), QVariant()),
         [](const QScxmlEvent& ev) { return Event::FromVariant<ProbeInitReq>(ev).getName(); }, "ProbeInitReq",
         "ERROR: Event::FromVariant() failed (GuiCmdDone -> ProbeInitReq)"},
        {"data that is not a map", chartEventWithData(QStringLiteral("X"), QVariant(42)),
         [](const QScxmlEvent& ev) { return Event::FromVariant<ProbeInitReq>(ev).getName(); }, "ProbeInitReq",
         "ERROR: Event::FromVariant() failed (X -> ProbeInitReq)"},
        {"map without the entry",
         chartEventWithData(QStringLiteral("X"),
                            QVariantMap{{QStringLiteral("evt"), ProbeInitReq().ToVariant()}}),
         [](const QScxmlEvent& ev) { return Event::FromVariant<ProbeInitReq>(ev).getName(); }, "ProbeInitReq",
         "ERROR: Event::FromVariant() failed (X -> ProbeInitReq)"},
        {"entry that is no event",
         chartEventWithData(QStringLiteral("X"),
                            QVariantMap{{QStringLiteral("event"), QStringLiteral("ProbeInitReq")}}),
         [](const QScxmlEvent& ev) { return Event::FromVariant<ProbeInitReq>(ev).getName(); }, "ProbeInitReq",
         "ERROR: Event::FromVariant() failed (X -> ProbeInitReq)"},
    };
    for (const DecodeFailure& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each row, so that the list compared below holds the output of one
        // decode.
        test::LogCapture log;
        Log::getInstance().setLevel(CRIT);
        Log::getInstance().setMask(0); // the failure line is an ERROR and passes any filter
        EXPECT_EQ(c.decode(c.event), c.expectedField);
        // Comparing the whole list also proves that exactly one line was written.
        EXPECT_EQ(log.lines(), QStringList{QString::fromLatin1(c.expectedLine)});
    }
}

// Scripts that act on a slot index must be able to tell a decoded slot 0 from a failed decode.
TEST(EventVariant, FailedDecodeIsToldApartFromSlotZero) {
    test::LogCapture log;
    // Starts as true so that the failed decode has to write false itself.
    bool ok = true;
    // The event bears the name ProbeConnectReq but is a GuiEvents with index 2. The result is 0,
    // which shows that the class decides and not the name.
    EXPECT_EQ(
        Event::FromVariant<ProbeConnectReq>(chartEvent(GuiEvents(QStringLiteral("ProbeConnectReq"), 2)), &ok)
            .getIndex(),
        0);
    EXPECT_FALSE(ok);
    // ok is still false from the decode above, so success has to set it to true; the index is 0
    // both times and only the flag differs.
    EXPECT_EQ(Event::FromVariant<ProbeConnectReq>(chartEvent(ProbeConnectReq(0)), &ok).getIndex(), 0);
    EXPECT_TRUE(ok);
}

TEST(EventVariant, FirstUseOfEitherSideRegistersOnceUnderTheQualifiedName) {
    // Must run before anything converts ProbeNeverSent in this process, since the name stays
    // registered afterwards.
    ASSERT_EQ(QMetaType::type("kelda::ProbeNeverSent"), int(QMetaType::UnknownType));
    const int id = Event::metaTypeId<ProbeNeverSent>();
    ASSERT_NE(id, int(QMetaType::UnknownType));
    EXPECT_EQ(QMetaType::type("kelda::ProbeNeverSent"), id);
    // The encoding side must reuse the id that metaTypeId obtained, not register a second one.
    EXPECT_EQ(ProbeNeverSent().ToVariant().userType(), id);
    EXPECT_EQ(Event::metaTypeId<ProbeNeverSent>(), id);
    EXPECT_EQ(QMetaType::sizeOf(id), int(sizeof(ProbeNeverSent)));
    // Held by value, no further traits: the variant copies it through its copy constructor.
    EXPECT_FALSE(QMetaType::typeFlags(id) & QMetaType::MovableType);
    // The class is registered as a plain value type, without a Qt meta-object.
    EXPECT_EQ(QMetaType::metaObjectForType(id), nullptr);
}

// Changing one decoded object must affect neither another one nor the variant held in ev; the
// third decode, made after the changes, checks the latter.
TEST(EventVariant, DecodingsAreIndependentCopies) {
    const QScxmlEvent ev =
        chartEvent(addressed(ProbeCmdReq(1, {QStringLiteral("X")}), "RadarMgr1", "GuiMgr", 5));
    ProbeCmdReq first = Event::FromVariant<ProbeCmdReq>(ev);
    const ProbeCmdReq second = Event::FromVariant<ProbeCmdReq>(ev);
    first.setSender(QStringLiteral("Other"));
    first.setSeq(99);
    EXPECT_EQ(second.getSender(), "GuiMgr");
    EXPECT_EQ(second.getSeq(), 5u);
    const ProbeCmdReq third = Event::FromVariant<ProbeCmdReq>(ev);
    EXPECT_EQ(third.getSender(), "GuiMgr");
    EXPECT_EQ(third.getSeq(), 5u);
}

TEST(EventBase, ResettingAnAnsweredRequestKeepsItsPayload) {
    ProbeCmdReq req =
        addressed(ProbeCmdReq(3, {QStringLiteral("GS")}, nullptr, 4.0), "RadarMgr3", "GuiMgr", 7);
    // Assigning through the base reference replaces only the Event part: name, receiver, sender
    // and seq return to their defaults, while index, lines and speed stay as they were.
    static_cast<Event&>(req) = Event();
    EXPECT_EQ(req.getName(), "(NullEvent)");
    EXPECT_EQ(req.getReceiver(), "(Unspecified)");
    EXPECT_EQ(req.getSender(), "(Unspecified)");
    EXPECT_EQ(req.getSeq(), 0u);
    EXPECT_EQ(req.getIndex(), 3);
    EXPECT_EQ(req.getLines(), QStringList{QStringLiteral("GS")});
    EXPECT_DOUBLE_EQ(req.getSpeed(), 4.0);
}

// Library callbacks build and convert events on their own threads, sometimes as the first user of a class.
TEST(EventVariant, ConcurrentFirstConversionsAgreeOnTheId) {
    constexpr int kThreads = 8;
    // Holds the threads back until all have been created, so that their first conversions overlap
    // as much as possible.
    std::atomic<bool> go{false};
    // Both result vectors get their full size before any thread starts, and each thread writes
    // only its own element, so no lock is needed.
    std::vector<int> ids(kThreads, 0);
    std::vector<QVariant> variants(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // i is captured by value because the loop goes on changing it; the rest is shared by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            ProbeRaceInd e;
            e.setSender(QStringLiteral("RadarMgr%1").arg(i));
            // The first conversion registers the class, so this is the step the threads race on.
            variants[i] = e.ToVariant();
            ids[i] = variants[i].userType();
        });
    }
    go = true;
    // The results may be read only after every thread has been joined.
    for (auto& t : threads) {
        t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(ids[i], ids[0]);
        EXPECT_EQ(ids[i], Event::metaTypeId<ProbeRaceInd>());
        // No name is set, as a successful decode depends only on the data. The sender, such as
        // RadarMgr3 in slot 3, shows that each variant kept its own thread's event.
        QScxmlEvent ev;
        ev.setData(QVariantMap{{QStringLiteral("event"), variants[i]}});
        EXPECT_EQ(Event::FromVariant<ProbeRaceInd>(ev).getSender(), QStringLiteral("RadarMgr%1").arg(i));
    }
}

} // namespace
