// The catalogue's rules that carry logic of their own: the reader rule of the stream-enable responses,
// shared payloads, constructors that address their event or order their arguments unlike their fields,
// the yaw range, playback offsets and dialog URLs.

#include "catalogue/CatalogueSupport.h"
#include "common/LogCapture.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/GuiGpsDataInd.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiMgrFileSelectedInd.h"
#include "events/GuiPlaybackSetOffset.h"
#include "events/GuiRadarPlaybackStartReq.h"
#include "events/GuiRadarPlaybackStartRsp.h"
#include "events/GuiZoneMaskEnableInd.h"
#include "events/PlatformMgrCoordInd.h"
#include "events/PlaybackMgrDataInd.h"
#include "events/PlaybackMgrErrorInd.h"
#include "events/PlaybackMgrStartReq.h"
#include "events/PlaybackMgrStartRsp.h"
#include "events/RadarMgrCmdReq.h"
#include "events/RadarMgrCmdRsp.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrDataLostInd.h"
#include "events/RadarMgrDetDisableReq.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrInsDataInd.h"
#include "events/RadarMgrKinemEnableRsp.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "events/RadarMgrStatusEnableRsp.h"
#include "events/RadarMgrTrackDataInd.h"
#include "events/RadarMgrTrackEnableRsp.h"

#include <arlink/detection_packet.h>
#include <arlink/kelda_command_status.h>
#include <arlink/meas_packet.h>
#include <arlink/rvmap_packet.h>
#include <arlink/status_packet.h>
#include <arlink/track_packet.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace {

using namespace kelda;
using namespace kelda::test;

// Converts one byte to one character as Latin-1, so it suits the ASCII literals used here. The
// dialog rows hold UTF-8 and go through QString::fromUtf8 instead; here the two bytes of "ü" would
// come out as two characters.
QString q(const char* s) {
    return QString::fromLatin1(s);
}

// ---- Reader rule of the stream-enable responses

template <typename T> class ReaderRule : public ::testing::Test {};
using EnableResponses = ::testing::Types<RadarMgrStatusEnableRsp, RadarMgrTrackEnableRsp,
                                         RadarMgrMeasEnableRsp, RadarMgrDetEnableRsp, RadarMgrKinemEnableRsp>;
// Runs each typed test below once per listed type. A type added to the list must offer the
// constructors those tests call, and withReader must be able to build it with a reader.
TYPED_TEST_SUITE(ReaderRule, EnableResponses);

// A successful response of the family that T serves.
template <typename T> T withReader(const QString& status) {
    // The branch not taken is discarded at compile time, so RadarMgrKinemEnableRsp needs no nested
    // Reader type. In the other branch the packet type is derived from T::Reader, which keeps the
    // fake reader matched to the response without a case per type.
    if constexpr (std::is_same_v<T, RadarMgrKinemEnableRsp>) {
        return T(status, REASON_NONE, q("RadarOrvMgr1"), 3, fakeReader<kinematics_packet_t>());
    } else {
        return T(status, REASON_NONE, q("RadarMgr1"), 3, fakeReader<PacketOf<typename T::Reader>>());
    }
}

// Origin, reason and reader id are all given distinct values, so a rule that reset the whole
// response instead of just its status would fail here.
TYPED_TEST(ReaderRule, SuccessWithoutAReaderIsSentAsFailWithOneErrorLine) {
    using T = TypeParam;
    // Drops the first seven characters, the length of "kelda::", because the error line is
    // expected to start with the bare class name.
    const QString name = QString::fromLatin1(T::staticMetaTypeName()).mid(7);
    // Must exist before the response is built, since the error line is written during
    // construction.
    LogCapture log;
    const T broken(STATUS_SUCCESS, REASON_CALLBACK, q("RadarMgr2"), 4);
    EXPECT_EQ(broken.getStatus(), q(STATUS_FAIL));
    // The rest is kept as given.
    EXPECT_EQ(broken.getReason(), q(REASON_CALLBACK));
    EXPECT_EQ(broken.getOrigin(), q("RadarMgr2"));
    EXPECT_EQ(broken.getReaderId(), 4);
    const QStringList lines = log.lines();
    // An ASSERT, because lines.first() below needs a non-empty list. Exactly one line also means
    // that the rule reports once per construction.
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.first().startsWith(q("ERROR: ") + name + q(":"))) << lines.first().toStdString();
}

// One capture spans all the constructions, so the single check at the end covers them together and
// prints whatever was logged.
TYPED_TEST(ReaderRule, OtherConstructionsLogNothing) {
    using T = TypeParam;
    LogCapture log;
    // A failure is expected to have no reader, so leaving out the reader id and the pointer must
    // neither change the status nor log.
    const T refused(STATUS_FAIL, REASON_STATE, q("RadarMgr2"));
    EXPECT_EQ(refused.getStatus(), q(STATUS_FAIL));
    EXPECT_EQ(refused.getReason(), q(REASON_STATE));
    const T apiRefused(STATUS_FAIL, REASON_API);
    EXPECT_EQ(apiRefused.getStatus(), q(STATUS_FAIL));
    const T served = withReader<T>(STATUS_SUCCESS);
    EXPECT_EQ(served.getStatus(), q(STATUS_SUCCESS));
    EXPECT_EQ(served.getReaderId(), 3);
    // What the meta-type machinery builds, as a queued signal or an empty variant does.
    const T byDefault;
    // The default status is a failure. If it were a success without a reader, the rule would log
    // an error each time Qt default-constructs the type.
    EXPECT_EQ(byDefault.getStatus(), q(STATUS_FAIL));
    EXPECT_EQ(byDefault.getReaderId(), 0);
    const int id = Event::metaTypeId<T>();
    // With no source object, create() default-constructs a T on the heap and hands ownership to
    // the caller as an untyped pointer.
    void* built = QMetaType::create(id);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(static_cast<T*>(built)->getStatus(), q(STATUS_FAIL));
    // Must be given the id used for create(), as it selects the destructor. The check before it is
    // an EXPECT, so this line is reached even when the status is wrong.
    QMetaType::destroy(id, built);
    // A null source makes the variant default-construct its value. The variant owns that value, so
    // nothing needs destroying by hand here.
    const QVariant empty(id, nullptr);
    EXPECT_EQ(static_cast<const T*>(empty.constData())->getStatus(), q(STATUS_FAIL));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

// The response holds two reader pointers, one per radar family, and a success needs just one of
// them. Both halves also check that the other pointer stays null, so a receiver can tell the
// family by which getter returns a reader.
TEST(ReaderRuleFamilies, EachFamilyFillsItsOwnPointer) {
    LogCapture log;
    const RadarMgrTrackEnableRsp arlinkRsp(STATUS_SUCCESS, REASON_NONE, q("RadarMgr0"), 2,
                                           fakeReader<arlink::track_packet_extended>());
    EXPECT_EQ(arlinkRsp.getStatus(), q(STATUS_SUCCESS));
    EXPECT_EQ(arlinkRsp.getReader(), fakeReader<arlink::track_packet_extended>());
    EXPECT_EQ(arlinkRsp.getReaderOrv(), nullptr);
    // The explicit nullptr fills the fifth place, which belongs to the other family's reader. The
    // status must stay a success although that pointer is null, because the sixth argument
    // supplies the reader.
    const RadarMgrTrackEnableRsp orvelRsp(STATUS_SUCCESS, REASON_NONE, q("RadarOrvMgr0"), 5, nullptr,
                                          fakeReader<track_packet_t>());
    EXPECT_EQ(orvelRsp.getStatus(), q(STATUS_SUCCESS));
    EXPECT_EQ(orvelRsp.getReader(), nullptr);
    EXPECT_EQ(orvelRsp.getReaderOrv(), fakeReader<track_packet_t>());
    EXPECT_TRUE(log.lines().isEmpty());
}

// ---- Shared payloads

TEST(SharedPayload, CommandVectorsAreSharedByEveryCopy) {
    // The vector is held by shared pointer, so the checks compare addresses: a deep copy would
    // have equal contents but fail. It follows that changing the vector after sending would be
    // seen by every holder of the event.
    auto lines = std::make_shared<RadarMgrCmdReq::StrVec>(RadarMgrCmdReq::StrVec{q("GS"), q("ST 1")});
    const RadarMgrCmdReq req(q("RadarMgr1"), 5, lines);
    const RadarMgrCmdReq copy = req; // NOLINT: the copy is the point
    // Takes the route through a state chart: chartEvent wraps the request in a QScxmlEvent and
    // FromVariant unpacks it. The payload must survive this without being duplicated.
    const RadarMgrCmdReq decoded = Event::FromVariant<RadarMgrCmdReq>(chartEvent(req));
    EXPECT_EQ(copy.getStrVec().get(), lines.get());
    EXPECT_EQ(decoded.getStrVec().get(), lines.get());
    EXPECT_EQ(decoded.getStrVec()->size(), 2u);
    // A default request holds a null pointer, not an empty vector, so code that may receive one
    // has to test it before dereferencing.
    EXPECT_EQ(RadarMgrCmdReq().getStrVec(), nullptr);

    auto statuses = std::make_shared<RadarMgrCmdRsp::StatusVec>();
    statuses->emplace_back(arlink::KELDA_OK, "OK");
    statuses->emplace_back(arlink::KELDA_IP, "invalid parameter");
    statuses->emplace_back(arlink::KELDA_TO, nullptr); // no reply text at all
    const RadarMgrCmdRsp rsp(STATUS_SUCCESS, REASON_NONE, q("RadarMgr1"), statuses);
    const RadarMgrCmdRsp rspDecoded = Event::FromVariant<RadarMgrCmdRsp>(chartEvent(rsp));
    // Both checks are ASSERTs because the entries are indexed afterwards. Once the pointers are
    // equal, reading through statuses is the same as reading the decoded response.
    ASSERT_EQ(rspDecoded.getStatusVec().get(), statuses.get());
    ASSERT_EQ(rspDecoded.getStatusVec()->size(), 3u);
    EXPECT_EQ((*statuses)[0].cmdStatus, arlink::KELDA_OK);
    EXPECT_EQ((*statuses)[0].reply, q("OK"));
    EXPECT_EQ((*statuses)[1].cmdStatus, arlink::KELDA_IP);
    EXPECT_EQ((*statuses)[1].reply, q("invalid parameter"));
    EXPECT_EQ((*statuses)[2].cmdStatus, arlink::KELDA_TO);
    // isEmpty() accepts a null as well as an empty QString, so a receiver should not depend on
    // telling a missing reply from an empty one.
    EXPECT_TRUE((*statuses)[2].reply.isEmpty());
    const RadarMgrCmdRsp rspDefault;
    // Unlike the stream-enable responses, a default command response starts as a success, even
    // though it has no status vector.
    EXPECT_EQ(rspDefault.getStatus(), q(STATUS_SUCCESS));
    EXPECT_EQ(rspDefault.getStatusVec(), nullptr);
}

// The weak pointers observe the objects without owning them, so expired() shows exactly when the
// last event holding a payload has gone.
TEST(SharedPayload, SnapshotsLiveUntilTheLastCopyIsGone) {
    std::weak_ptr<Config> watchConfig;
    std::weak_ptr<RadarInfo> watchInfo;
    {
        std::shared_ptr<Config> snapshot = standIn<Config>();
        std::shared_ptr<RadarInfo> info = standIn<RadarInfo>();
        watchConfig = snapshot;
        watchInfo = info;
        const ConfigMgrUpdateInd ind(snapshot);
        const RadarMgrConnectInd connected(q("GuiMgr"), REASON_NONE, q("RadarMgr2"), info);
        // Gives up the test's own references, leaving the events as the owners. Without these
        // resets the objects would stay alive anyway and the two checks that they have not expired
        // would prove nothing.
        snapshot.reset();
        info.reset();
        // Stands for an event waiting in a queue: it keeps its own reference to the snapshot, next
        // to those of ind and received.
        const QScxmlEvent inFlight = chartEvent(ind);
        const ConfigMgrUpdateInd received = Event::FromVariant<ConfigMgrUpdateInd>(inFlight);
        EXPECT_EQ(received.getOldConfig().get(), ind.getOldConfig().get());
        EXPECT_FALSE(watchConfig.expired());
        EXPECT_EQ(Event::FromVariant<RadarMgrConnectInd>(chartEvent(connected)).getRadarInfo().get(),
                  connected.getRadarInfo().get());
        EXPECT_FALSE(watchInfo.expired());
    }
    // Leaving the block destroyed the original, the queued and the decoded events. A payload still
    // alive here would mean that one of the conversions had kept a reference.
    EXPECT_TRUE(watchConfig.expired());
    EXPECT_TRUE(watchInfo.expired());
}

// ---- Constructors

TEST(Constructors, PlaybackStartResponseTakesItsTimesLastButHoldsThemFirst) {
    const Timestamp start(19000, 10);
    const Timestamp end(19001, 20);
    // The ids 1 to 6 are all different because swapped integers would compile unnoticed. Ids and
    // readers alternate up to rvmap; id 6 belongs to the kinematics stream, whose reader comes
    // last among the five of the other family. The rvmap stream has no reader in that second
    // group.
    const PlaybackMgrStartRsp rsp(
        STATUS_SUCCESS, REASON_NONE, q("PlaybackMgr2"), 1, fakeReader<arlink::status_packet>(), 2,
        fakeReader<arlink::track_packet_extended>(), 3, fakeReader<arlink::meas_packet>(), 4,
        fakeReader<arlink::detection_packet>(), 5, fakeReader<arlink::rvmap_packet>(), 6,
        fakeReader<status_packet_t>(), fakeReader<track_packet_t>(), fakeReader<measurement_packet_t>(),
        fakeReader<detection_packet_t>(), fakeReader<kinematics_packet_t>(), start, end);
    EXPECT_EQ(rsp.getStartTime(), start);
    EXPECT_EQ(rsp.getEndTime(), end);
    EXPECT_EQ(rsp.getOrigin(), q("PlaybackMgr2"));
    EXPECT_EQ(rsp.getStatusReaderId(), 1);
    EXPECT_EQ(rsp.getStatusReader(), fakeReader<arlink::status_packet>());
    EXPECT_EQ(rsp.getTrackReaderId(), 2);
    EXPECT_EQ(rsp.getTrackReader(), fakeReader<arlink::track_packet_extended>());
    EXPECT_EQ(rsp.getMeasReaderId(), 3);
    EXPECT_EQ(rsp.getMeasReader(), fakeReader<arlink::meas_packet>());
    EXPECT_EQ(rsp.getDetReaderId(), 4);
    EXPECT_EQ(rsp.getDetReader(), fakeReader<arlink::detection_packet>());
    EXPECT_EQ(rsp.getRvmapReaderId(), 5);
    EXPECT_EQ(rsp.getRvmapReader(), fakeReader<arlink::rvmap_packet>());
    EXPECT_EQ(rsp.getKinemReaderId(), 6);
    EXPECT_EQ(rsp.getStatusReaderOrv(), fakeReader<status_packet_t>());
    EXPECT_EQ(rsp.getTrackReaderOrv(), fakeReader<track_packet_t>());
    EXPECT_EQ(rsp.getMeasReaderOrv(), fakeReader<measurement_packet_t>());
    EXPECT_EQ(rsp.getDetReaderOrv(), fakeReader<detection_packet_t>());
    EXPECT_EQ(rsp.getKinemReaderOrv(), fakeReader<kinematics_packet_t>());

    // The view's answer takes the sequence number first and the slot after the status.
    const GuiRadarPlaybackStartRsp gui(44, STATUS_FAIL, REASON_FILE, 3, start, end);
    EXPECT_EQ(gui.getSeq(), 44u);
    EXPECT_EQ(gui.getStatus(), q(STATUS_FAIL));
    EXPECT_EQ(gui.getReason(), q(REASON_FILE));
    // This constructor has no origin parameter, so the field keeps its unspecified default.
    EXPECT_EQ(gui.getOrigin(), q(UNSPECIFIED));
    EXPECT_EQ(gui.getIndex(), 3);
    EXPECT_EQ(gui.getStartTime(), start);
    EXPECT_EQ(gui.getEndTime(), end);
}

// Requests addressed when built, and indications that go straight to the broker, carry their receiver
// (and a request its number) from the constructor; the sender stays to be stamped when sent.
TEST(Constructors, AddressingConstructorsSetReceiverAndNumber) {
    // Holding the events through their common base lets unrelated types share one table, since
    // only the addressing getters of Event are checked.
    struct Row {
        const char* what;
        std::shared_ptr<Event> event;
        const char* receiver;
        uint32_t seq;
    };
    // The numbers 11 to 15 differ from one another and from the other integers passed, such as the
    // 9 in the program request, so a number stored in the wrong field is noticed. Indications take
    // no number and must report 0.
    const Row rows[] = {
        {"radar request", std::make_shared<RadarMgrConnectReq>(q("RadarOrvMgr3"), 11), "RadarOrvMgr3", 11},
        {"program request", std::make_shared<RadarMgrProgramReq>(q("RadarMgr0"), 12, 9), "RadarMgr0", 12},
        {"disable request", std::make_shared<RadarMgrDetDisableReq>(q("RadarMgr1"), 13, 2), "RadarMgr1", 13},
        {"command request", std::make_shared<RadarMgrCmdReq>(q("RadarMgr2"), 14, nullptr), "RadarMgr2", 14},
        {"playback request", std::make_shared<PlaybackMgrStartReq>(q("PlaybackMgr1"), 15), "PlaybackMgr1",
         15},
        {"data indication", std::make_shared<RadarMgrTrackDataInd>(q("GuiMgr"), 4), "GuiMgr", 0},
        {"playback indication", std::make_shared<PlaybackMgrDataInd>(q("GuiMgr")), "GuiMgr", 0},
        {"error indication", std::make_shared<PlaybackMgrErrorInd>(q("GuiMgr"), REASON_NONE), "GuiMgr", 0},
        {"position indication", std::make_shared<PlatformMgrCoordInd>(q("GuiMgr")), "GuiMgr", 0},
        {"connect indication", std::make_shared<RadarMgrConnectInd>(q("GuiMgr")), "GuiMgr", 0},
        {"data-lost indication", std::make_shared<RadarMgrDataLostInd>(q("GuiMgr"), 2, false), "GuiMgr", 0},
        {"INS indication", std::make_shared<RadarMgrInsDataInd>(q("GuiMgr")), "GuiMgr", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.event->getReceiver(), q(r.receiver));
        EXPECT_EQ(r.event->getSeq(), r.seq);
        EXPECT_EQ(r.event->getSender(), q(UNSPECIFIED));
    }
}

TEST(Constructors, DefaultsTheReceiversRelyOn) {
    const PlaybackMgrStartReq start;
    EXPECT_EQ(start.getFolder(), QString());
    // All 32 bits are set, so by default no kind is masked out. The view's start request below
    // must have the same default.
    EXPECT_EQ(start.getKindMask(), 0xFFFFFFFFu);
    EXPECT_EQ(start.getSpeed(), 1.0f);
    EXPECT_TRUE(start.getStartPaused());
    EXPECT_FALSE(start.getIsOrvel());
    const GuiRadarPlaybackStartReq guiStart;
    EXPECT_EQ(guiStart.getIndex(), 0);
    EXPECT_EQ(guiStart.getKindMask(), 0xFFFFFFFFu);
    EXPECT_EQ(guiStart.getSpeed(), 1.0f);

    // Qt counts (0, 0, 0) as a valid coordinate, unlike its own default: receivers look at the flag.
    const PlatformMgrCoordInd position;
    EXPECT_EQ(position.getValid(), 0);
    EXPECT_TRUE(position.getCoordinate().isValid());
    EXPECT_EQ(position.getCoordinate(), QGeoCoordinate(0.0, 0.0, 0.0));
    EXPECT_EQ(GuiGpsDataInd().getCoordinate(), QGeoCoordinate(0.0, 0.0, 0.0));

    EXPECT_EQ(RadarMgrDataLostInd().getDataPort(), 0);
    // A default data-lost indication reports an error, whereas the default INS indication further
    // down does not. Neither flag can be assumed from the other.
    EXPECT_TRUE(RadarMgrDataLostInd().getError());
    EXPECT_EQ(RadarMgrProgramReq().getCmdGroup(), 0);
    // The default group differs from the request's 0, so a response must be given its group
    // explicitly if it is to match the request.
    EXPECT_EQ(RadarMgrProgramRsp().getCmdGroup(), 19);
    EXPECT_EQ(RadarMgrDetDisableReq().getReaderId(), 0);
    EXPECT_EQ(GuiMgrDialogReq().getButtonFlag(), 0x40400);
    EXPECT_TRUE(GuiZoneMaskEnableInd().getEnabled());
    const ZoneData zone;
    EXPECT_TRUE(zone.enabled);
    EXPECT_EQ(zone.maskType, 0);
    EXPECT_FALSE(zone.currentlySelected);
    EXPECT_FALSE(zone.alerted);
    const RadarMgrInsDataInd ins;
    EXPECT_FALSE(ins.getError());
    EXPECT_EQ(text(ins.getInsData()), text(InsData()));
}

// ---- Yaw range

TEST(InsData, YawIsCarriedWithinOneTurn) {
    struct Row {
        float radarYaw;
        float carried;
    };
    // Whole turns are added or removed until the yaw is at least 0 and below 360: -90 + 360 = 270,
    // and -450 + 720 = 270. The row for 720 gives 0, not 360, which shows that the upper end is
    // excluded.
    const Row rows[] = {{-90.0f, 270.0f}, {0.0f, 0.0f},      {359.5f, 359.5f}, {-180.0f, 180.0f},
                        {-0.5f, 359.5f},  {-450.0f, 270.0f}, {720.0f, 0.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.radarYaw);
        InsData d;
        d.latitude = 48.0;
        d.longitude = 11.0;
        d.altitude = 500.0;
        d.yaw = r.radarYaw;
        d.pitch = -1.5f;
        d.roll = 0.25f;
        // The negative pitch must come through as -1.5, since only the yaw is wrapped.
        const RadarMgrInsDataInd ind(q("GuiMgr"), d, false);
        // Compared with a small tolerance because wrapping is float arithmetic. The other fields
        // are copied unchanged and so are compared exactly.
        EXPECT_FLOAT_EQ(ind.getInsData().yaw, r.carried);
        EXPECT_EQ(ind.getInsData().latitude, 48.0);
        EXPECT_EQ(ind.getInsData().longitude, 11.0);
        EXPECT_EQ(ind.getInsData().altitude, 500.0);
        EXPECT_EQ(ind.getInsData().pitch, -1.5f);
        EXPECT_EQ(ind.getInsData().roll, 0.25f);
        EXPECT_FLOAT_EQ(Event::FromVariant<RadarMgrInsDataInd>(chartEvent(ind)).getInsData().yaw, r.carried);
    }
}

// ---- Playback offsets

TEST(PlaybackOffset, SliderPositionsScaleTheDurationIn64Bits) {
    // Being 64-bit, it makes products such as 180 * minute 64-bit as well.
    constexpr int64_t minute = 60000;
    struct Row {
        int32_t permil;
        int64_t durationMs;
        int64_t offsetMs;
    };
    // The result is permil * duration / 1000, rounded down: 333 * 7 = 2331 gives 2, and 999
    // thousandths of 10800000 ms give 10789200. In the row with the largest int64_t, multiplying
    // first would overflow even 64 bits, so the calculation must avoid that product. A negative
    // duration counts as an empty recording and gives 0.
    const Row rows[] = {
        {500, minute, 30000},
        {0, minute, 0},
        {1000, minute, minute},
        {333, 7, 2}, // rounded down
        // permil x duration no longer fits 32 bits past about 36 minutes.
        {1000, 40 * minute, 40 * minute},
        {999, 180 * minute, 10789200},
        {750, int64_t(1) << 50, (int64_t(1) << 50) / 4 * 3},
        {1000, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()},
        // Outside the slider's range: the nearer end.
        {-5, minute, 0},
        {1200, minute, minute},
        {500, -minute, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.permil << " of " << r.durationMs);
        EXPECT_EQ(GuiPlaybackSetOffset::offsetFromSlider(r.permil, r.durationMs), r.offsetMs);
    }
}

TEST(PlaybackOffset, JumpsStayWithinTheRecording) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    struct Row {
        int64_t offsetMs;
        int64_t intervalMs;
        int64_t durationMs;
        int64_t result;
    };
    // The sum is limited to 0 through the duration: 3000 - 10000 gives 0, and 50000 + 30000 gives
    // 60000. In the rows max - 1 plus max and -5 plus min the plain sum would overflow, which is
    // undefined for signed integers, so the limits have to be applied without forming it. With a
    // duration of -1 the lower limit wins and the result is 0.
    const Row rows[] = {
        {3000, -10000, 60000, 0},  {50000, 30000, 60000, 60000}, {10000, 30000, 60000, 40000},
        {10000, -10000, 60000, 0}, {5000, max, 60000, 60000},    {5000, min, 60000, 0},
        {max - 1, max, max, max},  {-5, min, 60000, 0},          {0, 30000, -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.offsetMs << " + " << r.intervalMs << " in " << r.durationMs);
        EXPECT_EQ(GuiPlaybackSetOffset::offsetAfterJump(r.offsetMs, r.intervalMs, r.durationMs), r.result);
    }
}

// ---- Dialog URLs

TEST(DialogUrl, LocalFileUrlsBecomeLocalPaths) {
    // An empty optional means that the URL is refused and no event is built, which is different
    // from an event with an empty path.
    struct Row {
        const char* url;
        std::optional<const char*> path;
    };
    // Percent escapes are decoded: %20 becomes a space and %C3%BC the UTF-8 bytes of "ü". That
    // literal is split because a hex escape takes in all hex digits after it, and the "be" of
    // "ber" would be read as part of \xBC. The scheme has to be lower case, with exactly three
    // slashes before the path.
    const Row rows[] = {
        {"file:///home/op/RadarConfig.json", "/home/op/RadarConfig.json"}, // stays absolute
        {"file:///home/op/My%20Recordings/2024-05-06T070809", "/home/op/My Recordings/2024-05-06T070809"},
        {"file:///home/op/%C3%BCber.json", "/home/op/\xC3\xBC"
                                           "ber.json"},
        {"file://server/share/rec", std::nullopt},   // a network share
        {"file:////server/share/rec", std::nullopt}, // the same, with an empty host
        {"FILE:///home/op/x.json", std::nullopt},
        {"http://example.org/x.json", std::nullopt},
        {"/home/op/x.json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url);
        const std::optional<GuiMgrFileSelectedInd> ind =
            GuiMgrFileSelectedInd::fromDialogUrl(QString::fromUtf8(r.url));
        // An ASSERT, so that r.path is dereferenced below only when it has a value. A mismatch
        // ends the test at this row.
        ASSERT_EQ(ind.has_value(), r.path.has_value());
        if (ind) {
            EXPECT_EQ(ind->getFilePath(), QString::fromUtf8(*r.path));
            EXPECT_EQ(ind->getName(), q("GuiMgrFileSelectedInd"));
        }
    }
}

} // namespace
