#pragma once

#include "common/Timer.h"
#include "events/PlatformMgrCoordReq.h"
#include "models/lifecycle/LifecycleModel.h"
#include "toughbook/ToughbookSdk.h"

#include <QGeoCoordinate>
#include <QLibrary>
#include <QString>

namespace kelda {

// Data model of the platform manager: the laptop's position from its GPS receiver, reached through the
// vendor's SDK, loaded while the manager is initialised. On a model with GPS it opens the receiver on
// the first COM port that works, waits for a fix and then reports the position to the GUI manager
// every few seconds; on any other computer it answers that there is no position.
class PlatformMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    // Ends an initialisation that cannot complete, with its reason and origin.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(PlatformMgrModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    static constexpr const char* UNKNOWN_MODEL = "(unknown)";
    static constexpr const char* GPS_MODEL_PREFIX = "CF-33";
    static constexpr int FIRST_COM_PORT = 1;
    static constexpr int LAST_COM_PORT = 20;
    // Room for the SDK's text queries whether it counts the size in bytes or in characters.
    static constexpr uint32_t TEXT_CAPACITY = 1000;
    // What a call of a function the SDK does not offer returns.
    static constexpr int MISSING_FUNCTION = -1;

    explicit PlatformMgrModel(Controller* ctrl);
    ~PlatformMgrModel() override;

    const QString& getPlatformModel() const { return m_platformModel; }
    bool isSdkLoaded() const { return m_toughbookLib.isLoaded(); }

    // The periods of the receiver polls: enabled checks, fix checks and position reports. Tests shorten them.
    void setGpsPollPeriods(int enabledPollMs, int fixPollMs, int positionPollMs) {
        m_enabledPollMs = enabledPollMs;
        m_fixPollMs = fixPollMs;
        m_positionPollMs = positionPollMs;
    }

protected:
    // Chart operations.
    void enterInitialized();
    void exitInitialized();
    void enterChoice();
    void enterToughbook();
    void exitToughbook();
    void enterGpsEnabledWait();
    void enterGpsFixedWait();
    void enterGpsReady();
    void stopGpsPoll();
    bool isGpsPollCurrent() const;
    void onEnabledPoll();
    void onPortError();
    void onNextPort();
    // Position requests: outside initialized, on a computer without GPS, before the fix, with the fix.
    void refuseCoordReq();
    void answerCoordUnsupported();
    void answerCoordWait();
    void answerCoordReady();

private:
    void loadToughbookLib();
    void unloadToughbookLib();
    bool enableToughbookGps(int port);
    bool disableToughbookGps();
    bool checkToughbookGpsEnabled(bool& enabled);
    bool checkToughbookGpsFixed(bool& fixed);
    bool getToughbookCoord(QGeoCoordinate& coordinate);
    // The reading the chart acts on, with its TRACE or WARN line.
    bool readCoord(QGeoCoordinate& coordinate);

    int queryText(toughbook::GetTextFn function, QString& text);
    PlatformMgrCoordReq takeCoordReq();
    void answerCoord(PlatformMgrCoordReq& request, const QString& status, const QString& reason,
                     int32_t valid, const QGeoCoordinate& coordinate);
    void sendCoordInd(int32_t valid, const QGeoCoordinate& coordinate);
    void logError(const char* what, int err);

    QString m_platformModel;
    int m_enableChecksLeft = 0;
    int m_comPort = FIRST_COM_PORT;
    QLibrary m_toughbookLib;
    toughbook::GetTextFn m_toughbookGetSdkVersion = nullptr;
    toughbook::GetTextFn m_toughbookGetModelNumber = nullptr;
    toughbook::InitializeFn m_toughbookGpsInitialize = nullptr;
    toughbook::ActionFn m_toughbookGpsUninitialize = nullptr;
    toughbook::ActionFn m_toughbookGpsEnable = nullptr;
    toughbook::ActionFn m_toughbookGpsDisable = nullptr;
    toughbook::CoordinatesFn m_toughbookGpsGetCoordinates = nullptr;
    toughbook::IsEnabledFn m_toughbookGpsIsEnabled = nullptr;
    toughbook::FixStatusFn m_toughbookGpsGetFixStatus = nullptr;
    Timer m_gpsPollTimer;
    // Whether the receiver state (toughbook) is active, so that destruction knows to switch it off.
    bool m_gpsOpen = false;
    int m_enabledPollMs = 1000;
    int m_fixPollMs = 5000;
    int m_positionPollMs = 10000;
};

} // namespace kelda
