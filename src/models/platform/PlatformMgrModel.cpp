/*
 * Loads the Toughbook SDK at run time, reads the computer's model from it and, on models with the
 * GPS prefix, looks for the receiver port by port and reports its position. The enter and on
 * methods do one step each and raise the event that decides the next: port opened, GPS enabled,
 * fix found, position read. One poll timer serves these waiting stages in turn. The SDK function
 * pointers are valid only while the library is loaded, so the GPS has to be closed before
 * unloading. Coordinate requests are answered differently depending on how far this has come.
 */
#include "models/platform/PlatformMgrModel.h"

#include "common/Log.h"
#include "events/PlatformMgrCoordInd.h"
#include "events/PlatformMgrCoordReq.h"
#include "events/PlatformMgrCoordRsp.h"
#include "events/PlatformMgrInitReq.h"
#include "events/PlatformMgrInitRsp.h"
#include "events/PlatformMgrResetReq.h"
#include "events/PlatformMgrResetRsp.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <array>
#include <cmath>

namespace kelda {

namespace {

// Zero latitude and longitude is a real place on the globe, so receivers must go by the valid
// field sent with it and not by the coordinate.
const QGeoCoordinate NO_COORDINATE(0.0, 0.0, 0.0);

// Calls an SDK function only when the library offers it.
template <typename Function, typename... Args> int callSdk(Function function, Args... args) {
    // A missing function yields a code in place of the SDK's result, so callers deal with both
    // kinds of failure in the same test.
    return function ? function(args...) : PlatformMgrModel::MISSING_FUNCTION;
}

// A function that is not found is logged and left null, and loading carries on. callSdk copes with
// the null pointer later.
template <typename Function> void resolve(QLibrary& library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function) {
        Log::getInstance().print(ERROR, PLATFORM, "%s not found in the Toughbook SDK", name);
    }
}

} // namespace

PlatformMgrModel::PlatformMgrModel(Controller* ctrl)
    : LifecycleModel(
          ctrl,
          std::make_unique<LifecycleEventsOf<PlatformMgrInitReq, PlatformMgrInitRsp, PlatformMgrResetReq,
                                             PlatformMgrResetRsp, InitFail>>(),
          PLATFORM, 100, 100),
      m_platformModel(QLatin1String(UNKNOWN_MODEL)),
      m_gpsPollTimer(QStringLiteral("GpsPollTimeout"), ctrl->getName()) {}

// The GPS must be closed first, because closing it goes through function pointers that unloading
// sets to null.
PlatformMgrModel::~PlatformMgrModel() {
    if (m_gpsOpen) {
        disableToughbookGps();
    }
    unloadToughbookLib();
}

// Whatever goes wrong here, m_platformModel keeps its unknown value, since it is set only after
// both queries have succeeded. Nothing is returned; enterChoice judges by the model alone.
void PlatformMgrModel::loadToughbookLib() {
    // From the program's own folder only: a library of that name in the working folder is never run.
    m_toughbookLib.setFileName(
        QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(toughbook::SDK_FILE)));
    if (!m_toughbookLib.load()) {
        Log::getInstance().print(ERROR, PLATFORM, "m_toughbookLib.load() failed");
        Log::getInstance().print(TRACE, PLATFORM, "%s", m_toughbookLib.errorString().toUtf8().constData());
        return;
    }
    resolve(m_toughbookLib, m_toughbookGetSdkVersion, "TBLIB_GetSDKVersion");
    resolve(m_toughbookLib, m_toughbookGetModelNumber, "TBLIB_GetModelNumber");
    resolve(m_toughbookLib, m_toughbookGpsInitialize, "TBGPS_Initialize");
    resolve(m_toughbookLib, m_toughbookGpsUninitialize, "TBGPS_Uninitialize");
    resolve(m_toughbookLib, m_toughbookGpsEnable, "TBGPS_Enable");
    resolve(m_toughbookLib, m_toughbookGpsDisable, "TBGPS_Disable");
    resolve(m_toughbookLib, m_toughbookGpsGetCoordinates, "TBGPS_GetCoordinates");
    resolve(m_toughbookLib, m_toughbookGpsIsEnabled, "TBGPS_IsEnabled");
    resolve(m_toughbookLib, m_toughbookGpsGetFixStatus, "TBGPS_GetFixStatus");

    QString version;
    // The version query comes first, and if it fails the model is not asked for.
    int err = queryText(m_toughbookGetSdkVersion, version);
    if (err != 0) {
        logError("m_toughbookGetSdkVersion()", err);
        return;
    }
    Log::getInstance().print(TRACE, PLATFORM, "Toughbook DLL version = %s", version.toUtf8().constData());
    QString model;
    err = queryText(m_toughbookGetModelNumber, model);
    if (err != 0) {
        logError("m_toughbookGetModelNumber()", err);
        return;
    }
    m_platformModel = model;
    Log::getInstance().print(TRACE, PLATFORM, "Platform model = %s", model.toUtf8().constData());
}

// Can be called again without harm, which is needed because both exitInitialized and the
// destructor use it. The pointers are cleared before the library goes, so a later callSdk reports
// a missing function and does not jump into unloaded code.
void PlatformMgrModel::unloadToughbookLib() {
    if (m_toughbookLib.isLoaded()) {
        m_toughbookGetSdkVersion = nullptr;
        m_toughbookGetModelNumber = nullptr;
        m_toughbookGpsInitialize = nullptr;
        m_toughbookGpsUninitialize = nullptr;
        m_toughbookGpsEnable = nullptr;
        m_toughbookGpsDisable = nullptr;
        m_toughbookGpsGetCoordinates = nullptr;
        m_toughbookGpsIsEnabled = nullptr;
        m_toughbookGpsGetFixStatus = nullptr;
        if (!m_toughbookLib.unload()) {
            Log::getInstance().print(ERROR, PLATFORM, "m_toughbookLib.unload() failed");
        }
    }
    m_platformModel = QLatin1String(UNKNOWN_MODEL);
}

int PlatformMgrModel::queryText(toughbook::GetTextFn function, QString& text) {
    // A fresh, zeroed buffer at its full size for every query: the SDK may shrink the size variable to the
    // length of what it wrote, which would cut the next text short.
    std::array<char16_t, TEXT_CAPACITY> buffer{};
    // Counted in characters, not bytes, to match the buffer's length.
    uint32_t size = TEXT_CAPACITY;
    const int err = callSdk(function, buffer.data(), &size);
    if (err == 0) {
        // If the SDK fills the buffer without a terminator, find returns the end and the whole
        // buffer becomes the text, with no read beyond it.
        const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
        text = QString::fromUtf16(buffer.data(), static_cast<int>(end - buffer.begin()));
    }
    return err;
}

// Opens one port in two steps, initialize and enable. A failure is not undone here: onNextPort or
// exitToughbook closes the port afterwards.
bool PlatformMgrModel::enableToughbookGps(int port) {
    Log::getInstance().print(TRACE, PLATFORM, "enableToughbookGps - Connecting to COM%d", port);
    int err = callSdk(m_toughbookGpsInitialize, port);
    if (err != 0) {
        logError("m_toughbookGpsInitialize()", err);
        return false;
    }
    err = callSdk(m_toughbookGpsEnable);
    if (err != 0) {
        logError("m_toughbookGpsEnable()", err);
        return false;
    }
    return true;
}

// Takes the steps of enableToughbookGps in reverse order. An error at disabling returns before the
// uninitialize step.
bool PlatformMgrModel::disableToughbookGps() {
    int err = callSdk(m_toughbookGpsDisable);
    if (err != 0) {
        logError("m_toughbookGpsDisable()", err);
        return false;
    }
    err = callSdk(m_toughbookGpsUninitialize);
    if (err != 0) {
        logError("m_toughbookGpsUninitialize()", err);
        return false;
    }
    return true;
}

bool PlatformMgrModel::checkToughbookGpsEnabled(bool& enabled) {
    // The SDK writes a 32-bit truth value, whatever non-zero it chooses for true.
    int32_t value = 0;
    const int err = callSdk(m_toughbookGpsIsEnabled, &value);
    if (err != 0) {
        logError("checkToughbookGpsEnabled()", err);
        enabled = false;
        return false;
    }
    enabled = value != 0;
    return true;
}

// On failure `fixed` keeps the caller's value, so only the return value tells whether it means
// anything.
bool PlatformMgrModel::checkToughbookGpsFixed(bool& fixed) {
    int status = 0;
    const int err = callSdk(m_toughbookGpsGetFixStatus, &status);
    if (err != 0) {
        logError("checkToughbookGpsFixed()", err);
        return false;
    }
    fixed = status == toughbook::FIX;
    return true;
}

// The caller's coordinate is written only after the reading has passed the checks, so a failed
// call leaves it as it was.
bool PlatformMgrModel::getToughbookCoord(QGeoCoordinate& coordinate) {
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    const int err = callSdk(m_toughbookGpsGetCoordinates, &latitude, &longitude, &altitude);
    if (err != 0) {
        logError("m_toughbookGpsGetCoordinates()", err);
        return false;
    }
    // A position off the globe would be shown as a real one: it counts as a failed reading.
    if (!std::isfinite(altitude) || !QGeoCoordinate(latitude, longitude).isValid()) {
        Log::getInstance().print(ERROR, PLATFORM,
                                 "m_toughbookGpsGetCoordinates() out of range lat=%f long=%f alt=%f",
                                 latitude, longitude, altitude);
        return false;
    }
    coordinate = QGeoCoordinate(latitude, longitude, altitude);
    return true;
}

// Shared by the periodic reading and by direct requests, so both apply the same checks and leave
// the same trace in the log.
bool PlatformMgrModel::readCoord(QGeoCoordinate& coordinate) {
    if (!getToughbookCoord(coordinate)) {
        Log::getInstance().print(WARN, PLATFORM, "getToughbookCoord() failed");
        return false;
    }
    Log::getInstance().print(TRACE, PLATFORM, "getToughbookCoord() returns lat=%f long=%f alt=%f",
                             coordinate.latitude(), coordinate.longitude(), coordinate.altitude());
    return true;
}

void PlatformMgrModel::logError(const char* what, int err) {
    Log::getInstance().print(ERROR, PLATFORM, "%s failed (err=%d)", what, err);
}

void PlatformMgrModel::enterInitialized() {
    logState();
    loadToughbookLib();
}

void PlatformMgrModel::exitInitialized() {
    unloadToughbookLib();
}

// Compares only the start of the model number and ignores letter case, so variants of a model with
// a different ending are accepted too.
void PlatformMgrModel::enterChoice() {
    logState();
    const bool hasGps = m_platformModel.startsWith(QLatin1String(GPS_MODEL_PREFIX), Qt::CaseInsensitive);
    m_ctrl->raise(hasGps ? QStringLiteral("ChoiceTrue") : QStringLiteral("ChoiceFalse"));
}

void PlatformMgrModel::enterToughbook() {
    logState();
    // Set before the first port is tried, so the destructor also closes a GPS that is still being
    // searched for.
    m_gpsOpen = true;
    m_comPort = FIRST_COM_PORT;
}

void PlatformMgrModel::exitToughbook() {
    disableToughbookGps();
    m_gpsOpen = false;
}

// Tries the current port. If it opens, a repeating timer checks whether the receiver reports
// itself enabled; if not, PortError moves the search on.
void PlatformMgrModel::enterGpsEnabledWait() {
    logState();
    if (enableToughbookGps(m_comPort)) {
        m_gpsPollTimer.start(m_enabledPollMs, true, 0);
        // One more check after the first, so a port gets two polls. The first negative answer
        // lowers this to 0 and the second raises PortError.
        m_enableChecksLeft = 1;
    } else {
        m_ctrl->raise(QStringLiteral("PortError"));
    }
}

// Makes one check per entry. Without a fix it reports an invalid position, so that the display
// does not keep showing an old one as current, and starts the timer for a single run.
void PlatformMgrModel::enterGpsFixedWait() {
    logState();
    bool fixed = false;
    if (!checkToughbookGpsFixed(fixed)) {
        m_ctrl->raise(QStringLiteral("PlatformError"));
    } else if (fixed) {
        m_ctrl->raise(QStringLiteral("GpsFixed"));
    } else {
        sendCoordInd(0, NO_COORDINATE);
        m_gpsPollTimer.start(m_fixPollMs, false, 0);
    }
}

// Each entry reads and reports one position, then starts the timer for the next. A failed reading
// ends in PlatformError and is not retried here.
void PlatformMgrModel::enterGpsReady() {
    logState();
    QGeoCoordinate coordinate;
    if (readCoord(coordinate)) {
        sendCoordInd(1, coordinate);
        m_gpsPollTimer.start(m_positionPollMs, false, 0);
    } else {
        m_ctrl->raise(QStringLiteral("PlatformError"));
    }
}

void PlatformMgrModel::stopGpsPoll() {
    m_gpsPollTimer.stop();
}

// The same timer is used by several states, so a timeout that was already on its way when the
// timer was stopped or restarted must be told from the current one.
bool PlatformMgrModel::isGpsPollCurrent() const {
    return Timer::isCurrent(m_gpsPollTimer.getId(), scxmlEvent());
}

// Being unable to ask counts as a port error straight away, while a plain "not yet" is tolerated
// until the checks are used up. The timer repeats, so the last branch need not start it again.
void PlatformMgrModel::onEnabledPoll() {
    logStep("GpsPollTimeout");
    bool enabled = false;
    if (!checkToughbookGpsEnabled(enabled)) {
        m_ctrl->raise(QStringLiteral("PortError"));
    } else if (enabled) {
        m_ctrl->raise(QStringLiteral("GpsEnabled"));
    } else if (m_enableChecksLeft == 0) {
        m_ctrl->raise(QStringLiteral("PortError"));
    } else {
        --m_enableChecksLeft;
    }
}

// The port just tried is compared before it is raised, so LAST_COM_PORT itself still gets its
// turn. Only its failure ends the search with PlatformError.
void PlatformMgrModel::onPortError() {
    logStep("PortError");
    m_ctrl->raise(m_comPort >= LAST_COM_PORT ? QStringLiteral("PlatformError") : QStringLiteral("NextPort"));
    ++m_comPort;
}

// Closes what the failed port may have left open before the next one is initialized.
void PlatformMgrModel::onNextPort() {
    disableToughbookGps();
}

// Returns the request by value because the answer needs it afterwards: send uses it to direct the
// response to its requester.
PlatformMgrCoordReq PlatformMgrModel::takeCoordReq() {
    PlatformMgrCoordReq request = Event::FromVariant<PlatformMgrCoordReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, PLATFORM, getId(), request);
    return request;
}

void PlatformMgrModel::answerCoord(PlatformMgrCoordReq& request, const QString& status, const QString& reason,
                                   int32_t valid, const QGeoCoordinate& coordinate) {
    PlatformMgrCoordRsp response(status, reason, getId(), valid, coordinate);
    m_ctrl->send(response, request);
}

void PlatformMgrModel::refuseCoordReq() {
    PlatformMgrCoordReq request = takeCoordReq();
    answerCoord(request, STATUS_FAIL, REASON_STATE, 0, NO_COORDINATE);
}

// REASON_HARDWARE marks a lasting state, as the platform has no GPS to wait for. answerCoordWait
// uses REASON_WAIT, which tells the requester that asking again later may succeed.
void PlatformMgrModel::answerCoordUnsupported() {
    PlatformMgrCoordReq request = takeCoordReq();
    Log::getInstance().print(WARN, PLATFORM, "GPS coordinates not supported on this platform");
    answerCoord(request, STATUS_FAIL, REASON_HARDWARE, 0, NO_COORDINATE);
}

void PlatformMgrModel::answerCoordWait() {
    PlatformMgrCoordReq request = takeCoordReq();
    Log::getInstance().print(WARN, PLATFORM,
                             "GPS module being initialized and coordinates not yet available");
    answerCoord(request, STATUS_FAIL, REASON_WAIT, 0, NO_COORDINATE);
}

// Reads a fresh position and does not repeat the last one reported. On failure the requester is
// answered first, and then PlatformError is raised because the receiver can no longer be read.
void PlatformMgrModel::answerCoordReady() {
    PlatformMgrCoordReq request = takeCoordReq();
    QGeoCoordinate coordinate;
    if (readCoord(coordinate)) {
        answerCoord(request, STATUS_SUCCESS, REASON_NONE, 1, coordinate);
    } else {
        answerCoord(request, STATUS_FAIL, REASON_HARDWARE, 0, NO_COORDINATE);
        m_ctrl->raise(QStringLiteral("PlatformError"));
    }
}

// Goes to GuiMgr unasked, unlike answerCoord, which replies to one request. A valid value of 0
// means that the coordinate is only a filler.
void PlatformMgrModel::sendCoordInd(int32_t valid, const QGeoCoordinate& coordinate) {
    PlatformMgrCoordInd indication(QStringLiteral("GuiMgr"), REASON_NONE, getId(), valid, coordinate);
    m_ctrl->send(indication);
}

} // namespace kelda
