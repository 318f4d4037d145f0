/*
 * Checks that lifecycle events survive the trip through their variant form. Each event is packed
 * into a chart event by carrying(), decoded again with Event::FromVariant and compared field by
 * field with what was sent. The plain requests and responses are held in two type lists, and a
 * fold expression runs one templated check over every class in a list, so a new class is covered
 * by adding it there. The failure events nested in the models have checks of their own, because
 * their names, constructors and default status differ from those of the responses.
 */
#include "events/ConfigMgrInitReq.h"
#include "events/ConfigMgrInitRsp.h"
#include "events/ConfigMgrResetReq.h"
#include "events/ConfigMgrResetRsp.h"
#include "events/DebugMgrInitReq.h"
#include "events/DebugMgrInitRsp.h"
#include "events/DebugMgrResetReq.h"
#include "events/DebugMgrResetRsp.h"
#include "events/GuiMgrInitReq.h"
#include "events/GuiMgrInitRsp.h"
#include "events/GuiMgrResetReq.h"
#include "events/GuiMgrResetRsp.h"
#include "events/PlatformMgrInitReq.h"
#include "events/PlatformMgrInitRsp.h"
#include "events/PlatformMgrResetReq.h"
#include "events/PlatformMgrResetRsp.h"
#include "events/PlaybackGrpInitReq.h"
#include "events/PlaybackGrpInitRsp.h"
#include "events/PlaybackGrpResetReq.h"
#include "events/PlaybackGrpResetRsp.h"
#include "events/PlaybackMgrInitReq.h"
#include "events/PlaybackMgrInitRsp.h"
#include "events/PlaybackMgrResetReq.h"
#include "events/PlaybackMgrResetRsp.h"
#include "events/RadarGrpInitReq.h"
#include "events/RadarGrpInitRsp.h"
#include "events/RadarGrpResetReq.h"
#include "events/RadarGrpResetRsp.h"
#include "events/RadarMgrInitReq.h"
#include "events/RadarMgrInitRsp.h"
#include "events/RadarMgrResetReq.h"
#include "events/RadarMgrResetRsp.h"
#include "events/SysMgrInitReq.h"
#include "events/SysMgrInitRsp.h"
#include "events/SysMgrResetReq.h"
#include "events/SysMgrResetRsp.h"
#include "models/configmgr/ConfigMgrModel.h"
#include "models/guimgr/GuiMgrModel.h"
#include "models/lifecycle/DebugMgrModel.h"
#include "models/lifecycle/SysMgrModel.h"
#include "models/orvmgr/RadarOrvMgrModel.h"
#include "models/platform/PlatformMgrModel.h"
#include "models/playback/PlaybackGrpModel.h"
#include "models/playback/PlaybackMgrModel.h"
#include "models/radargrp/RadarGrpModel.h"
#include "models/radarmgr/RadarMgrModel.h"

#include <QScxmlEvent>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace kelda;

// A chart event carrying `e` the way the broker hands it over.
QScxmlEvent carrying(const Event& e) {
    QScxmlEvent event;
    event.setName(e.getName());
    // The variant is not the event's data itself but the single entry of a map, stored under
    // EVENT_DATA_KEY.
    event.setData(QVariantMap{{QLatin1String(EVENT_DATA_KEY), e.ToVariant()}});
    return event;
}

// The class name without its namespace, from the registered name.
QString bareName(const char* metaTypeName) {
    // Index -1 counts sections from the end, so "kelda::SysMgrInitReq" gives "SysMgrInitReq". A
    // name without "::" comes back whole.
    return QString::fromLatin1(metaTypeName).section(QStringLiteral("::"), -1);
}

// Compares the four fields that requests and responses share. The checks are non-fatal, so one run
// reports every field that differs, and the caller's SCOPED_TRACE says for which class.
template <typename T> void expectAddressingKept(const T& original, const T& back) {
    EXPECT_EQ(back.getName(), original.getName());
    EXPECT_EQ(back.getReceiver(), original.getReceiver());
    EXPECT_EQ(back.getSender(), original.getSender());
    EXPECT_EQ(back.getSeq(), original.getSeq());
}

// Carries a list of classes as a function argument, from which the pack T... can be deduced. It is
// empty, so passing Requests{} creates no event objects.
template <typename... T> struct Types {};

using Requests = Types<SysMgrInitReq, SysMgrResetReq, ConfigMgrInitReq, ConfigMgrResetReq, PlatformMgrInitReq,
                       PlatformMgrResetReq, RadarGrpInitReq, RadarGrpResetReq, PlaybackGrpInitReq,
                       PlaybackGrpResetReq, GuiMgrInitReq, GuiMgrResetReq, RadarMgrInitReq, RadarMgrResetReq,
                       PlaybackMgrInitReq, PlaybackMgrResetReq, DebugMgrInitReq, DebugMgrResetReq>;
using Responses =
    Types<SysMgrInitRsp, SysMgrResetRsp, ConfigMgrInitRsp, ConfigMgrResetRsp, PlatformMgrInitRsp,
          PlatformMgrResetRsp, RadarGrpInitRsp, RadarGrpResetRsp, PlaybackGrpInitRsp, PlaybackGrpResetRsp,
          GuiMgrInitRsp, GuiMgrResetRsp, RadarMgrInitRsp, RadarMgrResetRsp, PlaybackMgrInitRsp,
          PlaybackMgrResetRsp, DebugMgrInitRsp, DebugMgrResetRsp>;

// Checks a request's defaults first, then a round trip with all addressing fields set. The
// expected name is derived from the registered class name, so an event whose name differs from its
// class fails here.
template <typename T> void checkRequest() {
    SCOPED_TRACE(T::staticMetaTypeName());
    const T fresh;
    EXPECT_EQ(fresh.getName(), bareName(T::staticMetaTypeName()));
    EXPECT_EQ(fresh.getReceiver(), UNSPECIFIED);
    EXPECT_EQ(fresh.getSender(), UNSPECIFIED);
    EXPECT_EQ(fresh.getSeq(), 0u);

    T sent;
    sent.setReceiver(QStringLiteral("PlatformMgr"));
    sent.setSender(QStringLiteral("SysMgr"));
    // This is 4294967294, more than a signed 32-bit integer can hold, so a conversion that clamps
    // or narrows the number on the way would be noticed.
    sent.setSeq(0xFFFFFFFEu);
    // Starts as false so that the check passes only if FromVariant reports success itself. The
    // decoding is an argument of the next call, so it is finished before ok is tested.
    bool ok = false;
    expectAddressingKept(sent, Event::FromVariant<T>(carrying(sent), &ok));
    EXPECT_TRUE(ok);
}

// Does for responses what checkRequest() does for requests, and adds the outcome: status, reason
// and origin. A response nobody has filled in reports success with no reason.
template <typename T> void checkResponse() {
    SCOPED_TRACE(T::staticMetaTypeName());
    const T fresh;
    EXPECT_EQ(fresh.getName(), bareName(T::staticMetaTypeName()));
    EXPECT_EQ(fresh.getStatus(), STATUS_SUCCESS);
    EXPECT_EQ(fresh.getReason(), REASON_NONE);
    EXPECT_EQ(fresh.getOrigin(), UNSPECIFIED);
    EXPECT_EQ(fresh.getReceiver(), UNSPECIFIED);
    EXPECT_EQ(fresh.getSender(), UNSPECIFIED);
    EXPECT_EQ(fresh.getSeq(), 0u);

    // Every value set here differs from the defaults checked above, so a field dropped on the way
    // cannot pass unnoticed. Origin, sender and receiver also differ from one another, which
    // exposes a mix-up between them.
    T sent(STATUS_FAIL, REASON_TIMEOUT, QStringLiteral("RadarOrvMgr1"));
    sent.setReceiver(QStringLiteral("SysMgr"));
    sent.setSender(QStringLiteral("RadarGrp"));
    sent.setSeq(7);
    bool ok = false;
    const T back = Event::FromVariant<T>(carrying(sent), &ok);
    EXPECT_TRUE(ok);
    expectAddressingKept(sent, back);
    EXPECT_EQ(back.getStatus(), STATUS_FAIL);
    EXPECT_EQ(back.getReason(), REASON_TIMEOUT);
    EXPECT_EQ(back.getOrigin(), "RadarOrvMgr1");
}

// The parameter has no name because only its type matters. The comma fold runs the checks in list
// order, and a failed expectation in one class does not stop the next.
template <typename... T> void checkRequests(Types<T...>) {
    (checkRequest<T>(), ...);
}
template <typename... T> void checkResponses(Types<T...>) {
    (checkResponse<T>(), ...);
}

TEST(LifecycleEvents, RequestsAreTheirNameAndAddressingOnly) {
    checkRequests(Requests{});
}

TEST(LifecycleEvents, ResponsesDefaultToSuccessAndKeepTheirOutcomeThroughTheVariantForm) {
    checkResponses(Responses{});
}

TEST(LifecycleEvents, ADecodingIntoAnotherLifecycleClassFails) {
    ConfigMgrInitRsp response;
    // Starts as true, the opposite of the round-trip checks, so FromVariant has to clear it for
    // the test to pass.
    bool ok = true;
    const PlatformMgrInitRsp wrong = Event::FromVariant<PlatformMgrInitRsp>(carrying(response), &ok);
    EXPECT_FALSE(ok);
    // Even after the failed decoding the caller gets an object of the requested class with that
    // class's own name, not the name of the event that was carried.
    EXPECT_EQ(wrong.getName(), "PlatformMgrInitRsp");
}

// Checks an InitFail class nested in a model. Each of them uses the event name "InitFail", so only
// the registered name, which includes the model, tells them apart. The constructor takes a reason
// and an origin but no status: STATUS_FAIL comes from the class, even for a default-constructed
// event.
template <typename T> void checkInitFail(const char* registeredAs) {
    SCOPED_TRACE(registeredAs);
    EXPECT_STREQ(T::staticMetaTypeName(), registeredAs);
    const T fresh;
    EXPECT_EQ(fresh.getName(), "InitFail");
    EXPECT_EQ(fresh.getStatus(), STATUS_FAIL);
    EXPECT_EQ(fresh.getReason(), REASON_NONE);
    EXPECT_EQ(fresh.getOrigin(), UNSPECIFIED);
    const T raised(REASON_HARDWARE, QStringLiteral("PlatformMgr"));
    bool ok = false;
    const T back = Event::FromVariant<T>(carrying(raised), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back.getStatus(), STATUS_FAIL);
    EXPECT_EQ(back.getReason(), REASON_HARDWARE);
    EXPECT_EQ(back.getOrigin(), "PlatformMgr");
}

TEST(LifecycleEvents, NestedInitFailEventsCarryFailWithTheirReasonAndOrigin) {
    // The registered names are written out in full instead of being derived, so a class registered
    // without its namespace or model name fails.
    checkInitFail<SysMgrModel::InitFail>("kelda::SysMgrModel::InitFail");
    checkInitFail<DebugMgrModel::InitFail>("kelda::DebugMgrModel::InitFail");
    checkInitFail<ConfigMgrModel::InitFail>("kelda::ConfigMgrModel::InitFail");
    checkInitFail<GuiMgrModel::InitFail>("kelda::GuiMgrModel::InitFail");
    checkInitFail<PlatformMgrModel::InitFail>("kelda::PlatformMgrModel::InitFail");
    checkInitFail<RadarGrpModel::InitFail>("kelda::RadarGrpModel::InitFail");
    checkInitFail<PlaybackGrpModel::InitFail>("kelda::PlaybackGrpModel::InitFail");
}

// Checks a failure class that has no fixed name. A default-constructed one is called NULL_EVENT,
// and the real name is a constructor argument, so the name has to travel in the variant along with
// the reason and origin.
template <typename T> void checkNamedFail(const char* registeredAs) {
    SCOPED_TRACE(registeredAs);
    EXPECT_STREQ(T::staticMetaTypeName(), registeredAs);
    const T fresh;
    EXPECT_EQ(fresh.getName(), NULL_EVENT);
    EXPECT_EQ(fresh.getStatus(), STATUS_FAIL);
    EXPECT_EQ(fresh.getReason(), REASON_NONE);
    EXPECT_EQ(fresh.getOrigin(), UNSPECIFIED);
    const T raised(QStringLiteral("ActivateFail"), REASON_NETWORK, QStringLiteral("RadarMgr2"));
    // The success flag is left out here; the four field checks that follow show whether the
    // decoding worked.
    const T back = Event::FromVariant<T>(carrying(raised));
    EXPECT_EQ(back.getName(), "ActivateFail");
    EXPECT_EQ(back.getStatus(), STATUS_FAIL);
    EXPECT_EQ(back.getReason(), REASON_NETWORK);
    EXPECT_EQ(back.getOrigin(), "RadarMgr2");
}

TEST(LifecycleEvents, RadarManagerFailuresAreNamedByTheStepThatFailed) {
    checkNamedFail<RadarMgrModel::Fail>("kelda::RadarMgrModel::Fail");
    checkNamedFail<RadarOrvMgrModel::Fail>("kelda::RadarOrvMgrModel::Fail");
}

TEST(LifecycleEvents, PlaybackFailureCarriesItsText) {
    EXPECT_STREQ(PlaybackMgrModel::Fail::staticMetaTypeName(), "kelda::PlaybackMgrModel::Fail");
    const PlaybackMgrModel::Fail fresh;
    EXPECT_EQ(fresh.getName(), "Fail");
    EXPECT_EQ(fresh.getStatus(), STATUS_FAIL);
    EXPECT_EQ(fresh.getReason(), REASON_NONE);
    EXPECT_EQ(fresh.getOrigin(), UNSPECIFIED);
    EXPECT_TRUE(fresh.getErrorText().isEmpty());
    // Unlike the other failure events, this one is built from its text alone, so the text is what
    // the round trip has to preserve.
    const PlaybackMgrModel::Fail raised(QStringLiteral("Error in seeking playback packet."));
    EXPECT_EQ(Event::FromVariant<PlaybackMgrModel::Fail>(carrying(raised)).getErrorText(),
              "Error in seeking playback packet.");
}

} // namespace
