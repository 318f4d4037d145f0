// Every event class of the catalogue, in one table: each round-trips through its variant form whole and
// decodes only as its own class.

#include "events/ConfigMgrBackupReq.h"
#include "events/ConfigMgrBackupRsp.h"
#include "events/ConfigMgrLoadInd.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "events/FilterRadarSelectChangedInd.h"
#include "events/GuiAddCmdsCloneInd.h"
#include "events/GuiAddCmdsCloseInd.h"
#include "events/GuiAddCmdsEditClicked.h"
#include "events/GuiAddCmdsRadarTabInd.h"
#include "events/GuiAddCmdsSaveInd.h"
#include "events/GuiAlertUpdateInd.h"
#include "events/GuiClutterWidthUpdateInd.h"
#include "events/GuiCmdDone.h"
#include "events/GuiCmdRegionChoiceTransitionFalse.h"
#include "events/GuiCmdRegionChoiceTransitionTrue.h"
#include "events/GuiCmdResponseWait.h"
#include "events/GuiConnectError.h"
#include "events/GuiConnectReq.h"
#include "events/GuiDeactivated.h"
#include "events/GuiDisconnectReq.h"
#include "events/GuiDisconnected.h"
#include "events/GuiDrawZoneMaskInd.h"
#include "events/GuiFail.h"
#include "events/GuiGetGpsDataReq.h"
#include "events/GuiGlobalAglEnableUpdateInd.h"
#include "events/GuiGlobalAglMaxUpdateInd.h"
#include "events/GuiGlobalAglMinUpdateInd.h"
#include "events/GuiGlobalRcsMaxUpdateInd.h"
#include "events/GuiGlobalRcsMinUpdateInd.h"
#include "events/GuiGpsDataInd.h"
#include "events/GuiHeadingRadarSelInd.h"
#include "events/GuiHeadingUpdateInd.h"
#include "events/GuiImuDataInd.h"
#include "events/GuiImuStartCollectReq.h"
#include "events/GuiImuStopCollectReq.h"
#include "events/GuiMasterRecClicked.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiMgrFileSelectedInd.h"
#include "events/GuiMgrTrackTailUpdateInd.h"
#include "events/GuiPlaybackJumpClicked.h"
#include "events/GuiPlaybackRadarClickedInd.h"
#include "events/GuiPlaybackRadarFolderSelInd.h"
#include "events/GuiPlaybackSetOffset.h"
#include "events/GuiPlaybackSliderDragged.h"
#include "events/GuiPlaybackSliderMoved.h"
#include "events/GuiPolygonZoneDeleteInd.h"
#include "events/GuiPolygonZoneEnableInd.h"
#include "events/GuiPolygonZoneSelectInd.h"
#include "events/GuiRadarClicked.h"
#include "events/GuiRadarConnRecoveredInd.h"
#include "events/GuiRadarConnectedInd.h"
#include "events/GuiRadarDataLostInd.h"
#include "events/GuiRadarDisconnectedInd.h"
#include "events/GuiRadarPlaybackClearTrackReq.h"
#include "events/GuiRadarPlaybackEndInd.h"
#include "events/GuiRadarPlaybackPauseReq.h"
#include "events/GuiRadarPlaybackPauseRsp.h"
#include "events/GuiRadarPlaybackResumeReq.h"
#include "events/GuiRadarPlaybackResumeRsp.h"
#include "events/GuiRadarPlaybackSeekPktReq.h"
#include "events/GuiRadarPlaybackSeekPktRsp.h"
#include "events/GuiRadarPlaybackSetSpeedReq.h"
#include "events/GuiRadarPlaybackSetSpeedRsp.h"
#include "events/GuiRadarPlaybackStartReq.h"
#include "events/GuiRadarPlaybackStartRsp.h"
#include "events/GuiRadarPlaybackStopReq.h"
#include "events/GuiRadarPlaybackStopRsp.h"
#include "events/GuiRadarPlaybackTimeInd.h"
#include "events/GuiReturnToStarted.h"
#include "events/GuiScanError.h"
#include "events/GuiScanRegionChoiceTransitionFalse.h"
#include "events/GuiScanRegionChoiceTransitionTrue.h"
#include "events/GuiScanStartedInd.h"
#include "events/GuiScanStoppedInd.h"
#include "events/GuiSettingsGenerateBtnClicked.h"
#include "events/GuiSettingsSyncGpsBtnClicked.h"
#include "events/GuiSettingsSyncImuBtnClicked.h"
#include "events/GuiStartReq.h"
#include "events/GuiStarted.h"
#include "events/GuiStopReq.h"
#include "events/GuiStopped.h"
#include "events/GuiToolbarShowTimeReq.h"
#include "events/GuiTrackFilterAglEnableUpdateInd.h"
#include "events/GuiTrackFilterAglMaxUpdateInd.h"
#include "events/GuiTrackFilterAglMinUpdateInd.h"
#include "events/GuiTrackFilterConfEnableUpdateInd.h"
#include "events/GuiTrackFilterConfUpdateInd.h"
#include "events/GuiTrackFilterRadarUpdateInd.h"
#include "events/GuiTrackFilterRcsEnableUpdateInd.h"
#include "events/GuiTrackFilterRcsMaxUpdateInd.h"
#include "events/GuiTrackFilterRcsMinUpdateInd.h"
#include "events/GuiTrackFilterStateUpdateInd.h"
#include "events/GuiTrackFilterVelEnableUpdateInd.h"
#include "events/GuiTrackFilterVelMaxUpdateInd.h"
#include "events/GuiTrackFilterVelMinUpdateInd.h"
#include "events/GuiWpCopyClickedInd.h"
#include "events/GuiZoneMaskDeleteInd.h"
#include "events/GuiZoneMaskDynamicInd.h"
#include "events/GuiZoneMaskEnableInd.h"
#include "events/GuiZoneMaskSaveInd.h"
#include "events/GuiZoneMaskSelectInd.h"
#include "events/GuiZoneMaskTypeInd.h"
#include "events/GuiZoneRadarSelInd.h"
#include "events/PlatformMgrCoordInd.h"
#include "events/PlatformMgrCoordReq.h"
#include "events/PlatformMgrCoordRsp.h"
#include "events/PlaybackMgrDataInd.h"
#include "events/PlaybackMgrEndInd.h"
#include "events/PlaybackMgrErrorInd.h"
#include "events/PlaybackMgrPauseReq.h"
#include "events/PlaybackMgrPauseRsp.h"
#include "events/PlaybackMgrResumeReq.h"
#include "events/PlaybackMgrResumeRsp.h"
#include "events/PlaybackMgrSeekPktReq.h"
#include "events/PlaybackMgrSeekPktRsp.h"
#include "events/PlaybackMgrSetSpeedReq.h"
#include "events/PlaybackMgrSetSpeedRsp.h"
#include "events/PlaybackMgrStartReq.h"
#include "events/PlaybackMgrStartRsp.h"
#include "events/PlaybackMgrStopReq.h"
#include "events/PlaybackMgrStopRsp.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrCmdReq.h"
#include "events/RadarMgrCmdRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrConnectRsp.h"
#include "events/RadarMgrDataLostInd.h"
#include "events/RadarMgrDeactivateInd.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDetDataInd.h"
#include "events/RadarMgrDetDisableReq.h"
#include "events/RadarMgrDetDisableRsp.h"
#include "events/RadarMgrDetEnableReq.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectReq.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrErrorInd.h"
#include "events/RadarMgrGenScriptReq.h"
#include "events/RadarMgrGenScriptRsp.h"
#include "events/RadarMgrInsDataInd.h"
#include "events/RadarMgrKinemDataInd.h"
#include "events/RadarMgrKinemDisableReq.h"
#include "events/RadarMgrKinemDisableRsp.h"
#include "events/RadarMgrKinemEnableReq.h"
#include "events/RadarMgrKinemEnableRsp.h"
#include "events/RadarMgrMeasDataInd.h"
#include "events/RadarMgrMeasDisableReq.h"
#include "events/RadarMgrMeasDisableRsp.h"
#include "events/RadarMgrMeasEnableReq.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "events/RadarMgrStatusDataInd.h"
#include "events/RadarMgrStatusDisableReq.h"
#include "events/RadarMgrStatusDisableRsp.h"
#include "events/RadarMgrStatusEnableReq.h"
#include "events/RadarMgrStatusEnableRsp.h"
#include "events/RadarMgrStatusRecDisableReq.h"
#include "events/RadarMgrStatusRecDisableRsp.h"
#include "events/RadarMgrStatusRecEnableReq.h"
#include "events/RadarMgrStatusRecEnableRsp.h"
#include "events/RadarMgrTrackDataInd.h"
#include "events/RadarMgrTrackDisableReq.h"
#include "events/RadarMgrTrackDisableRsp.h"
#include "events/RadarMgrTrackEnableReq.h"
#include "events/RadarMgrTrackEnableRsp.h"

#include "catalogue/CatalogueSupport.h"
#include "common/LogCapture.h"

#include <arlink/detection_packet.h>
#include <arlink/meas_packet.h>
#include <arlink/rvmap_packet.h>
#include <arlink/status_packet.h>
#include <arlink/track_packet.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kelda;
using namespace kelda::test;

// A row with its class type erased: the std::function members hide T, so that unrelated event
// classes fit in one vector and one loop can test them all. The functions are filled in by
// entry(), which is the one place that still knows T.
struct CatalogueCase {
    // Class name without its namespace, compared with getName() and printed in failure traces.
    QString name;
    QString defaultStatus; // empty for classes without a status
    // Builds a new event on each call, owned by the caller. Two calls need not agree on pointer
    // fields, because standIn() allocates anew; a test that compares pointers has to describe one
    // and the same event.
    std::function<std::unique_ptr<Event>()> sample;
    std::function<std::unique_ptr<Event>()> makeDefault;
    // Decodes the chart event as the class of this row and describes the result, whether or not
    // the event holds that class.
    std::function<Described(const QScxmlEvent&)> decode;
    // Expects an event of the class of this row, passed by its base reference.
    std::function<Described(const Event&)> describe;
};

// Payload accessor for classes without fields of their own. Its empty list leaves the comparison
// to the base fields, and the loop over payload fields has nothing to visit.
struct NoPayload {
    template <typename T> QStringList operator()(const T&) const { return {}; }
};

// One row: the class, the status its default carries, an instance whose every field differs from the
// default, and the accessors of its own fields.
template <typename T, typename Sample, typename Payload = NoPayload>
CatalogueCase entry(const char* defaultStatus, Sample sample, Payload payload = Payload()) {
    // Both decode and describe use this lambda, so the sent and the decoded event are rendered by
    // the same code. The payload accessor is captured by value because the stored functions
    // outlive this call.
    auto describe = [payload](const T& e) { return Described{describeBase(e), payload(e)}; };
    CatalogueCase c;
    // Skips the 7 characters of the namespace prefix: "kelda::GuiConnectReq" becomes
    // "GuiConnectReq".
    c.name = QString::fromLatin1(T::staticMetaTypeName()).mid(int(qstrlen("kelda::")));
    c.defaultStatus = QString::fromLatin1(defaultStatus);
    // The sample callable returns a T by value, and the heap object is built from it, so the row
    // holds a recipe rather than a shared instance.
    c.sample = [sample] { return std::unique_ptr<Event>(new T(sample())); };
    c.makeDefault = [] { return std::unique_ptr<Event>(new T()); };
    // The decoded event is a temporary that lives until describe() has turned it into text, so
    // nothing in the result refers back to it.
    c.decode = [describe](const QScxmlEvent& ev) { return describe(Event::FromVariant<T>(ev)); };
    // A cast to a reference throws std::bad_cast for an event of another class, so a mix-up of
    // rows fails the test instead of reading foreign fields.
    c.describe = [describe](const Event& e) { return describe(dynamic_cast<const T&>(e)); };
    return c;
}

// Marks a row whose class has no status. For such rows the test of the defaults expects the cast
// to StatusEvent to give null.
const char* const NONE = "";
const char* const SUCCESS = STATUS_SUCCESS;
const char* const PROGRESS = STATUS_PROGRESS;
const char* const IND = STATUS_IND;
const char* const FAIL = STATUS_FAIL;

// Three times that differ in both day and millisecond, so exchanging two of them in a constructor
// or accessor changes the text. T1 reads "19500d+1000ms" in a failure message.
const Timestamp T1(19500, 1000);
const Timestamp T2(19501, 2000);
// 86399999 is the last millisecond of a day, 24 * 3600 * 1000 - 1, and so tests the upper edge of
// that part.
const Timestamp T3(19502, 86399999);

QString q(const char* s) {
    return QString::fromLatin1(s);
}

// A zone with unlike lower and upper bounds, so a swapped pair shows up. The whole zone is
// rendered as one payload field: the comparison with the default is satisfied by a single
// differing member, while the round trip compares all the members that text() lists.
ZoneData sampleZone() {
    ZoneData z;
    z.name = q("Gate");
    z.azMin = -30;
    z.azMax = 30;
    z.elMin = -5;
    z.elMax = 20;
    z.rangeMin = 100;
    z.rangeMax = 2500;
    // Both floats are exact in binary, so they print as 0.5 and 40.25 rather than with a long tail
    // of digits.
    z.velocityMinFloat = 0.5f;
    z.velocityMaxFloat = 40.25f;
    z.rcsMin = -20;
    z.rcsMax = 15;
    z.maskIndex = 7;
    z.radarIndex = 3;
    // The three flags are not all alike, so confusing enabled with one of its neighbours is
    // visible in the text.
    z.currentlySelected = true;
    z.enabled = false;
    z.maskType = 2;
    z.alerted = true;
    return z;
}

// Six different values, two of them close in size but with opposite signs, so that exchanging
// angles or position parts cannot go unnoticed. Like the zone, the record counts as one payload
// field.
InsData sampleIns() {
    InsData d;
    d.latitude = 48.125;
    d.longitude = 11.5;
    d.altitude = 520.75;
    d.yaw = 123.5f;
    d.pitch = -1.25f;
    d.roll = 2.5f;
    return d;
}

// Shapes that recur: rows without a field of their own, built with non-default base values.
template <typename T> CatalogueCase plainRow() {
    // The exception among the shapes: the sample is the default itself. Such a class has four base
    // entries and no receiver of its own, so the comparison with the default asks nothing of it.
    return entry<T>(NONE, [] { return T(); });
}
template <typename T> CatalogueCase statusRow(const char* defaultStatus) {
    // FAIL differs from both SUCCESS and PROGRESS, the two defaults this shape is used with, so a
    // decoder that fell back to the default would be caught.
    return entry<T>(defaultStatus, [] { return T(STATUS_FAIL, REASON_TIMEOUT, q("RadarMgr1")); });
}
// The constructor takes no status, so the sample keeps the one that the class sets. The difference
// from the default must come from the other arguments.
template <typename T> CatalogueCase indRow() {
    return entry<T>(IND, [] { return T(q("GuiMgr"), REASON_NETWORK, q("RadarOrvMgr3")); });
}
template <typename T> CatalogueCase guiRow() {
    // A slot other than 0 is needed: the index is the one base value that sets this sample apart
    // from its default.
    return entry<T>(NONE, [] { return T(3); });
}
template <typename T> CatalogueCase guiStatusRow() {
    // Has status and index together, so its base text is the longest: 4 + 3 + 1 = 8 entries.
    return entry<T>(SUCCESS, [] { return T(41, STATUS_FAIL, REASON_STATE, 2); });
}
template <typename T> CatalogueCase addressedRow() {
    // With a receiver given, the comparison with the default covers the base even though it has
    // just the four common entries. sentSample() leaves both the receiver and the number 77 as
    // they are.
    return entry<T>(NONE, [] { return T(q("RadarOrvMgr2"), 77); });
}
// An addressed request that also names the reader to release, so the reader id is checked as
// payload on top of the address.
template <typename T> CatalogueCase disableRow() {
    return entry<T>(
        NONE, [] { return T(q("RadarMgr3"), 78, 6); }, [](const T& e) { return fields(e.getReaderId()); });
}
// Announces data by reader id alone. The sample's status equals the default's, since the
// constructor takes none, and the id 9 is what the payload comparison looks at.
template <typename T> CatalogueCase dataIndRow() {
    return entry<T>(
        IND, [] { return T(q("GuiMgr"), 9); }, [](const T& e) { return fields(e.getReaderId()); });
}
template <typename T> CatalogueCase enableRow() {
    // Unlike the other responses, these default to FAIL, so the sample has to succeed in order to
    // differ.
    return entry<T>(
        FAIL,
        [] {
            // The class names its two reader types, and PacketOf extracts the packet type that
            // fakeReader() needs. Both readers are given, so losing either one in the variant
            // changes an address in the text.
            return T(STATUS_SUCCESS, REASON_NONE, q("RadarMgr0"), 4,
                     fakeReader<PacketOf<typename T::Reader>>(),
                     fakeReader<PacketOf<typename T::ReaderOrv>>());
        },
        [](const T& e) { return fields(e.getReaderId(), e.getReader(), e.getReaderOrv()); });
}
// V is deduced from the literal in the table, so 55u, 0.5f and true each reach the constructor in
// their own type. The text is formed from what getValue() returns, not from the literal.
template <typename T, typename V> CatalogueCase valueRow(V value) {
    // The value is captured by copy, since the parameter is gone by the time the row is used.
    return entry<T>(
        NONE, [value] { return T(value); }, [](const T& e) { return fields(e.getValue()); });
}
// Rows whose accessor is getListIndex(); classes that carry a further field next to the index have
// their own entry in the table.
template <typename T> CatalogueCase listIndexRow() {
    return entry<T>(
        NONE, [] { return T(5); }, [](const T& e) { return fields(e.getListIndex()); });
}
template <typename T> CatalogueCase textRow() {
    // The line break inside the text checks that multi-line commands pass through unchanged.
    return entry<T>(
        NONE, [] { return T(q("GS 100\nRESET")); }, [](const T& e) { return fields(e.getText()); });
}

// A new event class needs its header above, a row here and a higher count in the first test; an
// indication with a status raises the count of indications as well. The order of the rows has no
// influence on the tests, which identify a row by its name.
std::vector<CatalogueCase> buildCatalogue() {
    std::vector<CatalogueCase> t;

    // Configuration and platform.
    t.push_back(entry<ConfigMgrUpdateReq>(
        NONE, [] { return ConfigMgrUpdateReq(standIn<Config>()); },
        [](const auto& e) { return fields(e.getNewConfig()); }));
    // The response has no field of its own, so the status row covers it completely: status, reason
    // and origin are base fields.
    t.push_back(statusRow<ConfigMgrUpdateRsp>(SUCCESS));
    // The configuration is compared by address: the decoded event must point at the very object
    // that was sent. A copy with equal contents would count as a failure.
    t.push_back(entry<ConfigMgrUpdateInd>(
        NONE, [] { return ConfigMgrUpdateInd(standIn<Config>()); },
        [](const auto& e) { return fields(e.getOldConfig()); }));
    // Two different paths, because both are strings and the compiler would accept them in the
    // wrong order.
    t.push_back(entry<ConfigMgrLoadReq>(
        NONE,
        [] {
            return ConfigMgrLoadReq(q("../RadarConfig/RadarConfig_Playback.json"),
                                    q("/rec/RadarConfig.json"));
        },
        [](const auto& e) { return fields(e.getFilePath(), e.getSourcePath()); }));
    t.push_back(statusRow<ConfigMgrLoadRsp>(SUCCESS));
    t.push_back(plainRow<ConfigMgrLoadInd>());
    t.push_back(entry<ConfigMgrBackupReq>(
        NONE, [] { return ConfigMgrBackupReq(standIn<Config>(), q("/rec/vidara_data")); },
        [](const auto& e) { return fields(e.getConfig(), e.getFolder()); }));
    // Needs its own entry, as the timestamp text comes on top of what a status row checks.
    t.push_back(entry<ConfigMgrBackupRsp>(
        SUCCESS,
        [] { return ConfigMgrBackupRsp(STATUS_FAIL, REASON_FILE, q("ConfigMgr"), q("_2024-05-06T070809")); },
        [](const auto& e) { return fields(e.getTimestamp()); }));
    t.push_back(plainRow<PlatformMgrCoordReq>());
    // Status, reason and origin are left to describeBase(); the accessor lists just the validity
    // and the position. The three parts of the coordinate differ, so latitude and longitude cannot
    // trade places unseen.
    t.push_back(entry<PlatformMgrCoordRsp>(
        SUCCESS,
        [] {
            return PlatformMgrCoordRsp(STATUS_FAIL, REASON_WAIT, q("PlatformMgr"), 1,
                                       QGeoCoordinate(48.5, 11.25, 512.0));
        },
        [](const auto& e) { return fields(e.getValid(), e.getCoordinate()); }));
    t.push_back(entry<PlatformMgrCoordInd>(
        IND,
        [] {
            // The negative latitude makes sure that the sign is carried too.
            return PlatformMgrCoordInd(q("GuiMgr"), REASON_HARDWARE, q("PlatformMgr"), 1,
                                       QGeoCoordinate(-33.5, 151.0, 40.0));
        },
        [](const auto& e) { return fields(e.getValid(), e.getCoordinate()); }));

    // Playback managers.
    t.push_back(entry<PlaybackMgrStartReq>(
        NONE,
        [] {
            // The two flags at the end have opposite values, so exchanging them is visible. Both
            // must also be the reverse of their defaults, which limits the choice: a change of a
            // default in the class calls for a change here.
            return PlaybackMgrStartReq(q("PlaybackMgr1"), 12, q("/rec/2024-05-06T070809"), 31u, 4.0f, false,
                                       true);
        },
        [](const auto& e) {
            return fields(e.getFolder(), e.getKindMask(), e.getSpeed(), e.getStartPaused(), e.getIsOrvel());
        }));
    t.push_back(addressedRow<PlaybackMgrStopReq>());
    t.push_back(addressedRow<PlaybackMgrPauseReq>());
    // Playback time and system time share a type, hence two different timestamps.
    t.push_back(entry<PlaybackMgrResumeReq>(
        NONE, [] { return PlaybackMgrResumeReq(q("PlaybackMgr0"), 13, T1, T2); },
        [](const auto& e) { return fields(e.getPlaybackTime(), e.getSysTime()); }));
    // Uses the time at the very end of a day as the seek position.
    t.push_back(entry<PlaybackMgrSeekPktReq>(
        NONE, [] { return PlaybackMgrSeekPktReq(q("PlaybackMgr2"), 14, T3); },
        [](const auto& e) { return fields(e.getPosition()); }));
    t.push_back(entry<PlaybackMgrSetSpeedReq>(
        NONE, [] { return PlaybackMgrSetSpeedReq(q("PlaybackMgr3"), 15, 8.0f); },
        [](const auto& e) { return fields(e.getSpeed()); }));
    // The widest payload of the table. The reader ids are interchangeable for the compiler and so
    // run from 1 to 6, while the readers differ in type and are told apart by their static
    // objects.
    t.push_back(entry<PlaybackMgrStartRsp>(
        SUCCESS,
        [] {
            return PlaybackMgrStartRsp(
                STATUS_FAIL, REASON_FILE, q("PlaybackMgr1"), 1, fakeReader<arlink::status_packet>(), 2,
                fakeReader<arlink::track_packet_extended>(), 3, fakeReader<arlink::meas_packet>(), 4,
                fakeReader<arlink::detection_packet>(), 5, fakeReader<arlink::rvmap_packet>(), 6,
                fakeReader<status_packet_t>(), fakeReader<track_packet_t>(),
                fakeReader<measurement_packet_t>(), fakeReader<detection_packet_t>(),
                fakeReader<kinematics_packet_t>(), T1, T3);
        },
        [](const auto& e) {
            // The order here differs from that of the constructor, and it is this order that the
            // failure message counts from 0: "payload field 4" is the track reader id, after two
            // times, the status reader id and the status reader.
            return fields(e.getStartTime(), e.getEndTime(), e.getStatusReaderId(), e.getStatusReader(),
                          e.getTrackReaderId(), e.getTrackReader(), e.getMeasReaderId(), e.getMeasReader(),
                          e.getDetReaderId(), e.getDetReader(), e.getRvmapReaderId(), e.getRvmapReader(),
                          e.getKinemReaderId(), e.getStatusReaderOrv(), e.getTrackReaderOrv(),
                          e.getMeasReaderOrv(), e.getDetReaderOrv(), e.getKinemReaderOrv());
        }));
    t.push_back(statusRow<PlaybackMgrStopRsp>(SUCCESS));
    t.push_back(statusRow<PlaybackMgrPauseRsp>(SUCCESS));
    t.push_back(statusRow<PlaybackMgrResumeRsp>(SUCCESS));
    t.push_back(statusRow<PlaybackMgrSeekPktRsp>(SUCCESS));
    t.push_back(statusRow<PlaybackMgrSetSpeedRsp>(SUCCESS));
    // Data type and reader id are both numbers, so they get the different values 4 and 9.
    t.push_back(entry<PlaybackMgrDataInd>(
        IND, [] { return PlaybackMgrDataInd(q("GuiMgr"), T2, 4, 9); },
        [](const auto& e) { return fields(e.getPlaybackTime(), e.getDataType(), e.getReaderId()); }));
    t.push_back(entry<PlaybackMgrEndInd>(
        IND, [] { return PlaybackMgrEndInd(q("GuiMgr"), T3); },
        [](const auto& e) { return fields(e.getEndTime()); }));
    // The message is the one payload field; reason and origin belong to the base and are compared
    // there.
    t.push_back(entry<PlaybackMgrErrorInd>(
        IND,
        [] {
            return PlaybackMgrErrorInd(q("GuiMgr"), REASON_FILE, q("PlaybackMgr2"),
                                       q("Error in reading packet."));
        },
        [](const auto& e) { return fields(e.getMessage()); }));

    // GUI manager and radar views, playback.
    t.push_back(entry<GuiRadarPlaybackStartReq>(
        NONE, [] { return GuiRadarPlaybackStartReq(2, q("/rec/a"), 31u, 2.0f, q("/rec/a/RadarInfo.json")); },
        [](const auto& e) {
            return fields(e.getFolder(), e.getKindMask(), e.getSpeed(), e.getRadarInfoPath());
        }));
    t.push_back(guiRow<GuiRadarPlaybackStopReq>());
    t.push_back(guiRow<GuiRadarPlaybackPauseReq>());
    // The first argument is no payload of this row. Its accessor lists the two times, which need
    // different values because they share a type.
    t.push_back(entry<GuiRadarPlaybackResumeReq>(
        NONE, [] { return GuiRadarPlaybackResumeReq(1, T1, T2); },
        [](const auto& e) { return fields(e.getPlaybackTime(), e.getSysTime()); }));
    t.push_back(entry<GuiRadarPlaybackSeekPktReq>(
        NONE, [] { return GuiRadarPlaybackSeekPktReq(3, T2); },
        [](const auto& e) { return fields(e.getPosition()); }));
    t.push_back(entry<GuiRadarPlaybackSetSpeedReq>(
        NONE, [] { return GuiRadarPlaybackSetSpeedReq(1, 16.0f); },
        [](const auto& e) { return fields(e.getSpeed()); }));
    t.push_back(guiRow<GuiRadarPlaybackClearTrackReq>());
    t.push_back(entry<GuiRadarPlaybackTimeInd>(
        NONE, [] { return GuiRadarPlaybackTimeInd(2, T2); },
        [](const auto& e) { return fields(e.getPlaybackTime()); }));
    t.push_back(entry<GuiRadarPlaybackEndInd>(
        NONE, [] { return GuiRadarPlaybackEndInd(2, T3); },
        [](const auto& e) { return fields(e.getEndTime()); }));
    // Combines the shape of the status rows for the GUI with two times, so it cannot use
    // guiStatusRow(). Start and end differ, which exposes an exchange.
    t.push_back(entry<GuiRadarPlaybackStartRsp>(
        SUCCESS, [] { return GuiRadarPlaybackStartRsp(40, STATUS_FAIL, REASON_FILE, 3, T1, T3); },
        [](const auto& e) { return fields(e.getStartTime(), e.getEndTime()); }));
    t.push_back(guiStatusRow<GuiRadarPlaybackStopRsp>());
    t.push_back(guiStatusRow<GuiRadarPlaybackPauseRsp>());
    t.push_back(guiStatusRow<GuiRadarPlaybackResumeRsp>());
    t.push_back(guiStatusRow<GuiRadarPlaybackSeekPktRsp>());
    t.push_back(guiStatusRow<GuiRadarPlaybackSetSpeedRsp>());
    // A jump can go backwards, so the sample is negative: a trip through an unsigned type would
    // show.
    t.push_back(entry<GuiPlaybackJumpClicked>(
        NONE, [] { return GuiPlaybackJumpClicked(-10000); },
        [](const auto& e) { return fields(e.getIntervalMs()); }));
    // The moved and the dragged event have the same accessor, so they take different offsets, 499
    // and 1000, to keep their failure texts distinct.
    t.push_back(entry<GuiPlaybackSliderMoved>(
        NONE, [] { return GuiPlaybackSliderMoved(499); },
        [](const auto& e) { return fields(e.getOffsetPermil()); }));
    t.push_back(entry<GuiPlaybackSliderDragged>(
        NONE, [] { return GuiPlaybackSliderDragged(1000); },
        [](const auto& e) { return fields(e.getOffsetPermil()); }));
    // 5 * 2^32 is 21474836480. Its lower 32 bits are all zero, so an offset squeezed into 32 bits
    // anywhere on the way would arrive as 0.
    t.push_back(entry<GuiPlaybackSetOffset>(
        NONE, [] { return GuiPlaybackSetOffset(int64_t(5) << 32); },
        [](const auto& e) { return fields(e.getOffsetMs()); }));
    // The radar index is a field of the class itself here, read by getRadarIdx(), so it is listed
    // as payload.
    t.push_back(entry<GuiPlaybackRadarClickedInd>(
        NONE, [] { return GuiPlaybackRadarClickedInd(3, true); },
        [](const auto& e) { return fields(e.getRadarIdx(), e.getState()); }));
    t.push_back(entry<GuiPlaybackRadarFolderSelInd>(
        NONE, [] { return GuiPlaybackRadarFolderSelInd(2); },
        [](const auto& e) { return fields(e.getRadarIdx()); }));

    // Radar managers: connection, activation, commands.
    t.push_back(addressedRow<RadarMgrConnectReq>());
    t.push_back(addressedRow<RadarMgrDisconnectReq>());
    t.push_back(addressedRow<RadarMgrActivateReq>());
    t.push_back(addressedRow<RadarMgrDeactivateReq>());
    // The four responses of connection and activation start out as PROGRESS, not SUCCESS; the test
    // of the defaults holds them to that.
    t.push_back(statusRow<RadarMgrConnectRsp>(PROGRESS));
    t.push_back(statusRow<RadarMgrDisconnectRsp>(PROGRESS));
    t.push_back(statusRow<RadarMgrActivateRsp>(PROGRESS));
    t.push_back(statusRow<RadarMgrDeactivateRsp>(PROGRESS));
    // The radar record is passed on by shared pointer, so the round trip compares its address and
    // the record itself is not looked into.
    t.push_back(entry<RadarMgrConnectInd>(
        IND,
        [] { return RadarMgrConnectInd(q("GuiMgr"), REASON_NONE, q("RadarMgr1"), standIn<RadarInfo>()); },
        [](const auto& e) { return fields(e.getRadarInfo()); }));
    t.push_back(indRow<RadarMgrDisconnectInd>());
    t.push_back(indRow<RadarMgrConnLostInd>());
    t.push_back(indRow<RadarMgrActivateInd>());
    t.push_back(indRow<RadarMgrDeactivateInd>());
    t.push_back(indRow<RadarMgrErrorInd>());
    // The flag is false because the sample must be the reverse of the default; the port number 3
    // is checked separately.
    t.push_back(entry<RadarMgrDataLostInd>(
        IND, [] { return RadarMgrDataLostInd(q("GuiMgr"), 3, false); },
        [](const auto& e) { return fields(e.getDataPort(), e.getError()); }));
    // The vector is empty on purpose of the comparison: a shared pointer is rendered by its
    // address, so the contents would add nothing.
    t.push_back(entry<RadarMgrCmdReq>(
        NONE, [] { return RadarMgrCmdReq(q("RadarMgr0"), 90, std::make_shared<RadarMgrCmdReq::StrVec>()); },
        [](const auto& e) { return fields(e.getStrVec()); }));
    // The vector of results is compared by identity, like that of the request.
    t.push_back(entry<RadarMgrCmdRsp>(
        SUCCESS,
        [] {
            return RadarMgrCmdRsp(STATUS_FAIL, REASON_NETWORK, q("RadarMgr0"),
                                  std::make_shared<RadarMgrCmdRsp::StatusVec>());
        },
        [](const auto& e) { return fields(e.getStatusVec()); }));
    // Request and response carry the same group, 17, but they are independent rows: no test pairs
    // a request with its response.
    t.push_back(entry<RadarMgrProgramReq>(
        NONE, [] { return RadarMgrProgramReq(q("RadarOrvMgr1"), 91, 17); },
        [](const auto& e) { return fields(e.getCmdGroup()); }));
    t.push_back(entry<RadarMgrProgramRsp>(
        SUCCESS, [] { return RadarMgrProgramRsp(STATUS_FAIL, REASON_CALLBACK, q("RadarOrvMgr1"), 17); },
        [](const auto& e) { return fields(e.getCmdGroup()); }));
    t.push_back(entry<RadarMgrGenScriptReq>(
        NONE, [] { return RadarMgrGenScriptReq(q("/home/op/setup.txt")); },
        [](const auto& e) { return fields(e.getPath()); }));
    // The path is payload and needs its own accessor; a plain status row would let its loss pass.
    t.push_back(entry<RadarMgrGenScriptRsp>(
        SUCCESS,
        [] {
            return RadarMgrGenScriptRsp(STATUS_FAIL, REASON_FILE, q("RadarMgr2"), q("/home/op/setup.txt"));
        },
        [](const auto& e) { return fields(e.getPath()); }));

    // Radar managers: data streams.
    t.push_back(addressedRow<RadarMgrStatusEnableReq>());
    t.push_back(addressedRow<RadarMgrTrackEnableReq>());
    t.push_back(addressedRow<RadarMgrMeasEnableReq>());
    t.push_back(addressedRow<RadarMgrDetEnableReq>());
    t.push_back(addressedRow<RadarMgrKinemEnableReq>());
    // Four streams share one shape, since their classes name both a Reader and a ReaderOrv type.
    t.push_back(enableRow<RadarMgrStatusEnableRsp>());
    t.push_back(enableRow<RadarMgrTrackEnableRsp>());
    t.push_back(enableRow<RadarMgrMeasEnableRsp>());
    t.push_back(enableRow<RadarMgrDetEnableRsp>());
    // Takes a single reader, of the Orv kind, so enableRow() with its two readers does not fit.
    // The default is FAIL as for the other streams.
    t.push_back(entry<RadarMgrKinemEnableRsp>(
        FAIL,
        [] {
            return RadarMgrKinemEnableRsp(STATUS_SUCCESS, REASON_NONE, q("RadarOrvMgr0"), 8,
                                          fakeReader<kinematics_packet_t>());
        },
        [](const auto& e) { return fields(e.getReaderId(), e.getReaderOrv()); }));
    // In contrast to the enable requests, these carry a reader id, which is why they have a shape
    // of their own.
    t.push_back(disableRow<RadarMgrStatusDisableReq>());
    t.push_back(disableRow<RadarMgrTrackDisableReq>());
    t.push_back(disableRow<RadarMgrMeasDisableReq>());
    t.push_back(disableRow<RadarMgrDetDisableReq>());
    t.push_back(disableRow<RadarMgrKinemDisableReq>());
    t.push_back(statusRow<RadarMgrStatusDisableRsp>(SUCCESS));
    t.push_back(statusRow<RadarMgrTrackDisableRsp>(SUCCESS));
    t.push_back(statusRow<RadarMgrMeasDisableRsp>(SUCCESS));
    t.push_back(statusRow<RadarMgrDetDisableRsp>(SUCCESS));
    t.push_back(statusRow<RadarMgrKinemDisableRsp>(SUCCESS));
    t.push_back(dataIndRow<RadarMgrStatusDataInd>());
    t.push_back(dataIndRow<RadarMgrTrackDataInd>());
    t.push_back(dataIndRow<RadarMgrMeasDataInd>());
    t.push_back(dataIndRow<RadarMgrDetDataInd>());
    t.push_back(dataIndRow<RadarMgrKinemDataInd>());
    // The measured values count as one payload field and the error flag as a second, so the flag
    // has to differ from its default by itself.
    t.push_back(entry<RadarMgrInsDataInd>(
        IND, [] { return RadarMgrInsDataInd(q("GuiMgr"), sampleIns(), true); },
        [](const auto& e) { return fields(e.getInsData(), e.getError()); }));
    t.push_back(addressedRow<RadarMgrStatusRecEnableReq>());
    t.push_back(addressedRow<RadarMgrStatusRecDisableReq>());
    t.push_back(statusRow<RadarMgrStatusRecEnableRsp>(SUCCESS));
    t.push_back(statusRow<RadarMgrStatusRecDisableRsp>(SUCCESS));

    // GUI: radar sequence, connection and scanning.
    t.push_back(guiRow<GuiConnectReq>());
    // The rows of this block have no field of their own, so what a round trip can lose is the slot
    // and the common base values.
    t.push_back(guiRow<GuiDisconnectReq>());
    t.push_back(guiRow<GuiStartReq>());
    t.push_back(guiRow<GuiStopReq>());
    t.push_back(guiRow<GuiGetGpsDataReq>());
    t.push_back(guiRow<GuiImuStartCollectReq>());
    t.push_back(guiRow<GuiImuStopCollectReq>());
    t.push_back(guiRow<GuiDrawZoneMaskInd>());
    t.push_back(guiRow<GuiFail>());
    t.push_back(guiRow<GuiDisconnected>());
    t.push_back(guiRow<GuiStarted>());
    t.push_back(guiRow<GuiCmdDone>());
    t.push_back(guiRow<GuiCmdResponseWait>());
    t.push_back(guiRow<GuiDeactivated>());
    t.push_back(guiRow<GuiReturnToStarted>());
    t.push_back(guiRow<GuiStopped>());
    t.push_back(guiRow<GuiScanRegionChoiceTransitionTrue>());
    t.push_back(guiRow<GuiScanRegionChoiceTransitionFalse>());
    t.push_back(guiRow<GuiCmdRegionChoiceTransitionTrue>());
    t.push_back(guiRow<GuiCmdRegionChoiceTransitionFalse>());
    t.push_back(guiRow<GuiConnectError>());
    t.push_back(guiRow<GuiScanError>());
    t.push_back(guiRow<GuiScanStartedInd>());
    t.push_back(guiRow<GuiScanStoppedInd>());
    // The coordinate is rendered as one field made of three numbers, and the heading follows as
    // the second.
    t.push_back(entry<GuiGpsDataInd>(
        NONE, [] { return GuiGpsDataInd(2, QGeoCoordinate(47.25, 8.5, 430.0), 271.5f); },
        [](const auto& e) { return fields(e.getCoordinate(), e.getHeading()); }));
    // Pitch and roll share a type; opposite signs and different sizes reveal an exchange.
    t.push_back(entry<GuiImuDataInd>(
        NONE, [] { return GuiImuDataInd(1, -2.5f, 0.75f); },
        [](const auto& e) { return fields(e.getPitch(), e.getRoll()); }));
    // Two different texts, since errors and warnings could be swapped without a complaint from the
    // compiler.
    t.push_back(entry<GuiAlertUpdateInd>(
        NONE, [] { return GuiAlertUpdateInd(3, true, q("Transmitter fault"), q("Zone 2 holds tracks")); },
        [](const auto& e) { return fields(e.getFault(), e.getErrors(), e.getWarnings()); }));
    // Has a state but takes no slot, so its sample and default agree in the base. The comparison
    // with the defaults names this class as its exception.
    t.push_back(entry<GuiMasterRecClicked>(
        NONE, [] { return GuiMasterRecClicked(true); }, [](const auto& e) { return fields(e.getState()); }));
    // 359.9f has no exact binary form and is stored as about 359.89999. That is harmless: both
    // sides of the comparison print the same stored value, and the literal itself is not compared.
    t.push_back(entry<GuiHeadingUpdateInd>(
        NONE, [] { return GuiHeadingUpdateInd(359.9f); },
        [](const auto& e) { return fields(e.getHeading()); }));
    t.push_back(entry<GuiHeadingRadarSelInd>(
        NONE, [] { return GuiHeadingRadarSelInd(3); },
        [](const auto& e) { return fields(e.getRadarIdx()); }));
    t.push_back(entry<GuiClutterWidthUpdateInd>(
        NONE, [] { return GuiClutterWidthUpdateInd(7); },
        [](const auto& e) { return fields(e.getClutterMaskWidth()); }));
    t.push_back(entry<GuiToolbarShowTimeReq>(
        NONE, [] { return GuiToolbarShowTimeReq(T2); }, [](const auto& e) { return fields(e.getTime()); }));
    t.push_back(entry<GuiWpCopyClickedInd>(
        NONE, [] { return GuiWpCopyClickedInd(3); }, [](const auto& e) { return fields(e.getWpIdx()); }));

    // GUI: settings, masks, filters and commands.
    t.push_back(entry<GuiMgrDialogReq>(
        NONE, [] { return GuiMgrDialogReq(q("Config Error"), q("Bad file."), 0x400); },
        [](const auto& e) { return fields(e.getTitle(), e.getMessage(), e.getButtonFlag()); }));
    t.push_back(entry<GuiMgrFileSelectedInd>(
        NONE, [] { return GuiMgrFileSelectedInd(q("/home/op/rec")); },
        [](const auto& e) { return fields(e.getFilePath()); }));
    t.push_back(textRow<GuiAddCmdsSaveInd>());
    t.push_back(textRow<GuiAddCmdsCloneInd>());
    t.push_back(textRow<GuiAddCmdsCloseInd>());
    // The text comes with a radar index, which textRow() would not look at.
    t.push_back(entry<GuiAddCmdsRadarTabInd>(
        NONE, [] { return GuiAddCmdsRadarTabInd(q("GS 1"), 2); },
        [](const auto& e) { return fields(e.getText(), e.getRadarIndex()); }));
    t.push_back(guiRow<GuiSettingsSyncGpsBtnClicked>());
    t.push_back(guiRow<GuiSettingsSyncImuBtnClicked>());
    t.push_back(guiRow<GuiAddCmdsEditClicked>());
    t.push_back(guiRow<GuiSettingsGenerateBtnClicked>());
    // From here on the literal decides the argument type: unsigned, bool, double, float or int.
    t.push_back(valueRow<GuiMgrTrackTailUpdateInd>(55u));
    t.push_back(valueRow<GuiTrackFilterConfEnableUpdateInd>(true));
    t.push_back(valueRow<GuiTrackFilterConfUpdateInd>(85u));
    t.push_back(valueRow<GuiTrackFilterAglEnableUpdateInd>(true));
    // The fractions used for the filter limits are sums of powers of two, such as 1500.25, so they
    // survive a change between float and double without rounding.
    t.push_back(valueRow<GuiTrackFilterAglMinUpdateInd>(-12.5));
    t.push_back(valueRow<GuiTrackFilterAglMaxUpdateInd>(1500.25));
    t.push_back(valueRow<GuiTrackFilterVelEnableUpdateInd>(true));
    t.push_back(valueRow<GuiTrackFilterVelMinUpdateInd>(0.5f));
    t.push_back(valueRow<GuiTrackFilterVelMaxUpdateInd>(60.75f));
    t.push_back(valueRow<GuiTrackFilterRcsEnableUpdateInd>(true));
    t.push_back(valueRow<GuiTrackFilterRcsMinUpdateInd>(-30.5f));
    t.push_back(valueRow<GuiTrackFilterRcsMaxUpdateInd>(20.25f));
    t.push_back(valueRow<GuiTrackFilterStateUpdateInd>(true));
    // The accessor is getRadarMask(), not getValue(), so valueRow() does not apply. 5 is binary
    // 101, a mask with a gap.
    t.push_back(entry<GuiTrackFilterRadarUpdateInd>(
        NONE, [] { return GuiTrackFilterRadarUpdateInd(5u); },
        [](const auto& e) { return fields(e.getRadarMask()); }));
    // The lower limits are negative, so the sign of these integers is tested as well.
    t.push_back(valueRow<GuiGlobalRcsMinUpdateInd>(-25));
    t.push_back(valueRow<GuiGlobalRcsMaxUpdateInd>(35));
    t.push_back(valueRow<GuiGlobalAglMinUpdateInd>(-10));
    t.push_back(valueRow<GuiGlobalAglMaxUpdateInd>(3000));
    t.push_back(valueRow<GuiGlobalAglEnableUpdateInd>(true));
    t.push_back(entry<GuiZoneRadarSelInd>(
        NONE, [] { return GuiZoneRadarSelInd(2); }, [](const auto& e) { return fields(e.getRadarIndex()); }));
    // Select and delete carry nothing but a list index; the enable and type events below add a
    // second field and so need entries of their own.
    t.push_back(listIndexRow<GuiZoneMaskSelectInd>());
    t.push_back(listIndexRow<GuiZoneMaskDeleteInd>());
    t.push_back(entry<GuiZoneMaskEnableInd>(
        NONE, [] { return GuiZoneMaskEnableInd(31, false); },
        [](const auto& e) { return fields(e.getListIndex(), e.getEnabled()); }));
    // Index 4 and type 2 differ, so returning one for the other is noticed.
    t.push_back(entry<GuiZoneMaskTypeInd>(
        NONE, [] { return GuiZoneMaskTypeInd(4, 2); },
        [](const auto& e) { return fields(e.getListIndex(), e.getMaskType()); }));
    // Passes a full zone, with all the members that text() writes out. The dynamic variant below
    // uses the same zone; the two rows still differ by class.
    t.push_back(entry<GuiZoneMaskSaveInd>(
        NONE, [] { return GuiZoneMaskSaveInd(sampleZone()); },
        [](const auto& e) { return fields(e.getZoneData()); }));
    t.push_back(entry<GuiZoneMaskDynamicInd>(
        NONE, [] { return GuiZoneMaskDynamicInd(sampleZone()); },
        [](const auto& e) { return fields(e.getZoneData()); }));
    t.push_back(listIndexRow<GuiPolygonZoneSelectInd>());
    t.push_back(listIndexRow<GuiPolygonZoneDeleteInd>());
    // The sample disables the zone, because the flag has to be the reverse of its default.
    t.push_back(entry<GuiPolygonZoneEnableInd>(
        NONE, [] { return GuiPolygonZoneEnableInd(6, false); },
        [](const auto& e) { return fields(e.getListIndex(), e.getEnabled()); }));
    // The accessor lists the state alone; the slot given as first argument is not part of this
    // payload.
    t.push_back(entry<GuiRadarClicked>(
        NONE, [] { return GuiRadarClicked(2, true); }, [](const auto& e) { return fields(e.getState()); }));
    t.push_back(entry<GuiRadarDataLostInd>(
        NONE, [] { return GuiRadarDataLostInd(1, true); },
        [](const auto& e) { return fields(e.getDataLost()); }));
    t.push_back(guiRow<GuiRadarConnectedInd>());
    t.push_back(guiRow<GuiRadarConnRecoveredInd>());
    t.push_back(guiRow<GuiRadarDisconnectedInd>());
    t.push_back(guiRow<FilterRadarSelectChangedInd>());
    return t;
}

// Built on the first call, from inside a running test, when the timestamps and status constants of
// this file have been initialised. Later calls return the same table, which the tests can only
// read.
const std::vector<CatalogueCase>& catalogue() {
    static const std::vector<CatalogueCase> table = buildCatalogue();
    return table;
}

// What a sender and the broker add: the sender's name, and the receiver and number where the event's
// constructor did not already set them.
std::unique_ptr<Event> sentSample(const CatalogueCase& c, uint32_t seq) {
    // Starts from a new sample, so the changes below do not leak into the table or into another
    // test.
    std::unique_ptr<Event> e = c.sample();
    e->setSender(QStringLiteral("SenderMgr"));
    // Replacing a receiver chosen by the constructor would hide whether that value survives. An
    // addressed row keeps "RadarOrvMgr2", while a GUI row gets the name set here.
    if (e->getReceiver() == QLatin1String(UNSPECIFIED)) {
        e->setReceiver(QStringLiteral("ReceiverMgr"));
    }
    // A number of 0 means that none was assigned. The row built with 77 keeps it, and a row
    // without one takes the caller's number.
    if (e->getSeq() == 0) {
        e->setSeq(seq);
    }
    return e;
}

// Ties three sources of the name together: the registered type name from which the row takes its
// own, and getName() of both a filled and a default instance.
TEST(Catalogue, EveryClassIsListedOnceUnderItsOwnName) {
    QStringList names;
    for (const CatalogueCase& c : catalogue()) {
        EXPECT_EQ(c.sample()->getName(), c.name);
        EXPECT_EQ(c.makeDefault()->getName(), c.name);
        names << c.name;
    }
    // A fixed count, so a row lost by accident is noticed; it has to be changed together with the
    // table.
    EXPECT_EQ(names.size(), 176);
    // removeDuplicates() returns how many entries it removed. It also shortens the list, so the
    // size must be checked before it.
    EXPECT_EQ(names.removeDuplicates(), 0);
}

// Follows the path of a sent event: sample, sender and number, variant, chart event, decoding. The
// comparison covers base and payload in one step.
TEST(Catalogue, EveryClassRoundTripsWholeThroughItsVariantForm) {
    // Created before the loop, so it catches a line written by any of the decodings below.
    LogCapture log;
    uint32_t seq = 1000;
    for (const CatalogueCase& c : catalogue()) {
        SCOPED_TRACE(c.name.toStdString());
        // Incremented first, so the rows get 1001, 1002 and so on unless the sample brings its own
        // number. The event is kept to the end of the pass, which keeps its pointer fields alive
        // while addresses are compared.
        const std::unique_ptr<Event> sent = sentSample(c, ++seq);
        const QVariant v = sent->ToVariant();
        // The variant must hold the exact class, not one of its bases; a sliced event would show
        // another type name here.
        EXPECT_EQ(QString::fromLatin1(v.typeName()), QStringLiteral("kelda::") + c.name);
        const QScxmlEvent ev = chartEvent(*sent);
        const Described original = c.describe(*sent);
        EXPECT_EQ(c.decode(ev), original);
        // The chart event is left as it was: a second decoding gives the same.
        EXPECT_EQ(c.decode(ev), original);
    }
    // A failed decoding writes an error line, so an empty log confirms that no decoding was
    // rejected. The lines are printed if the check fails.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

// Otherwise a round trip could pass by carrying nothing but defaults.
TEST(Catalogue, SamplesDifferFromTheDefaultInEveryField) {
    for (const CatalogueCase& c : catalogue()) {
        SCOPED_TRACE(c.name.toStdString());
        // The event is destroyed at the end of this statement, but its description holds text
        // alone and stays valid.
        const Described sample = c.describe(*c.sample());
        const Described byDefault = c.describe(*c.makeDefault());
        // Stops here on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(sample.payload.size(), byDefault.payload.size());
        for (int i = 0; i < sample.payload.size(); ++i) {
            // Compares field by field rather than the whole lists: one field that equals its
            // default is enough to fail, with its position in the accessor.
            EXPECT_NE(sample.payload[i], byDefault.payload[i]) << "payload field " << i;
        }
        // Where the constructor sets base fields (status, slot, receiver), the sample sets them too. The
        // master-record event concerns no slot: its index is always 0.
        const bool setsBase =
            sample.base.size() > 4 || c.sample()->getReceiver() != QLatin1String(UNSPECIFIED);
        // The base is compared as a whole, so one differing entry is enough. For a GUI row that is
        // the index; for an indication it cannot be the status, which is the same in both.
        if (setsBase && c.name != QLatin1String("GuiMasterRecClicked")) {
            EXPECT_NE(sample.base, byDefault.base);
        }
    }
}

// Checks what a failed decoding hands to its caller, since that is a default instance: no address,
// no number, and the status that the table gives for the class.
TEST(Catalogue, DefaultsCarryTheStatusOfTheirClassAndNoAddress) {
    for (const CatalogueCase& c : catalogue()) {
        SCOPED_TRACE(c.name.toStdString());
        const std::unique_ptr<Event> d = c.makeDefault();
        EXPECT_EQ(d->getReceiver(), QLatin1String(UNSPECIFIED));
        EXPECT_EQ(d->getSender(), QLatin1String(UNSPECIFIED));
        EXPECT_EQ(d->getSeq(), 0u);
        // Null if the class has no status base, which is the expected result for rows marked NONE.
        const auto* status = dynamic_cast<const StatusEvent*>(d.get());
        if (c.defaultStatus.isEmpty()) {
            // Also guards the table: a class that does have a status but was entered without one
            // fails here.
            EXPECT_EQ(status, nullptr);
            continue;
        }
        // Ends the test on null, as the checks below dereference the pointer.
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->getStatus(), c.defaultStatus);
        EXPECT_EQ(status->getReason(), QLatin1String(REASON_NONE));
        EXPECT_EQ(status->getOrigin(), QLatin1String(UNSPECIFIED));
    }
}

// Looks at the sample as well as the table entry, so an indication whose constructor set another
// status would fail although its default is right.
TEST(Catalogue, IndicationsWithAStatusAlwaysCarryInd) {
    int indications = 0;
    for (const CatalogueCase& c : catalogue()) {
        const std::unique_ptr<Event> sample = c.sample();
        const auto* status = dynamic_cast<const StatusEvent*>(sample.get());
        // Both conditions are needed: responses have a status but another name, and many GUI
        // indications have the name but no status.
        if (status == nullptr || !c.name.endsWith(QLatin1String("Ind"))) {
            continue;
        }
        SCOPED_TRACE(c.name.toStdString());
        ++indications;
        EXPECT_EQ(status->getStatus(), QLatin1String(STATUS_IND));
        EXPECT_EQ(c.defaultStatus, QLatin1String(STATUS_IND));
    }
    // Keeps the filter above from passing by matching nothing. The 17 are 5 plain indications, 5
    // for data, 3 of playback, and those for connect, lost data, position and INS data.
    EXPECT_EQ(indications, 17);
}

// Every class against every other and against the four bases: nothing but the exact class decodes, and
// what a failed decoding gives is the default of the class asked for.
TEST(Catalogue, EachClassDecodesOnlyAsItself) {
    // With 176 rows this makes 176 * 175 = 30800 foreign decodings, so events and defaults are
    // prepared once and reused.
    const std::vector<CatalogueCase>& table = catalogue();
    std::vector<QScxmlEvent> events;
    std::vector<Described> defaults;
    for (const CatalogueCase& c : table) {
        // The events carry a sender, a receiver and a number. A decoder that copied just these
        // common fields from a foreign class would therefore differ from the default.
        events.push_back(chartEvent(*sentSample(c, 7)));
        defaults.push_back(c.describe(*c.makeDefault()));
    }
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name.toStdString());
        for (size_t j = 0; j < table.size(); ++j) {
            // The pair of a class with itself is left out, because there the decoding succeeds;
            // the round trip covers it.
            if (i != j) {
                // Ends the test at the first wrong pair, so that a general fault does not print
                // thousands of failures.
                ASSERT_EQ(table[j].decode(events[i]), defaults[j])
                    << "decoded as " << table[j].name.toStdString();
            }
        }
        // The bases have no row, so they are asked for directly. A derived event must not decode
        // as its base either, and since a base has no payload here, comparing the base fields is
        // enough.
        EXPECT_EQ(describeBase(Event::FromVariant<Event>(events[i])), describeBase(Event()));
        EXPECT_EQ(describeBase(Event::FromVariant<StatusEvent>(events[i])), describeBase(StatusEvent()));
        EXPECT_EQ(describeBase(Event::FromVariant<GuiEvents>(events[i])), describeBase(GuiEvents()));
        EXPECT_EQ(describeBase(Event::FromVariant<GuiStatusEvents>(events[i])),
                  describeBase(GuiStatusEvents()));
    }
}

// Uses two classes of the same shape, so nothing but the class can be the cause of the failure.
TEST(Catalogue, AFailedDecodingWritesOneLineNamingBothSides) {
    LogCapture log;
    const GuiConnectReq decoded = Event::FromVariant<GuiConnectReq>(chartEvent(GuiDisconnectReq(2)));
    // The event sent has index 2; a result of 0 shows that the default was returned and no field
    // was taken over.
    EXPECT_EQ(decoded.getIndex(), 0);
    const RadarMgrTrackEnableRsp rsp =
        Event::FromVariant<RadarMgrTrackEnableRsp>(chartEvent(RadarMgrTrackEnableReq()));
    // A caller that checks the status sees a failed decoding as a failed request, not as a success
    // without readers.
    EXPECT_EQ(rsp.getStatus(), QLatin1String(STATUS_FAIL));
    // The default enable response is "FAIL" from the start: the reader rule adds no line of its own.
    EXPECT_EQ(
        log.lines(),
        QStringList(
            {q("ERROR: Event::FromVariant() failed (GuiDisconnectReq -> GuiConnectReq)"),
             q("ERROR: Event::FromVariant() failed (RadarMgrTrackEnableReq -> RadarMgrTrackEnableRsp)")}));
}

} // namespace
