#pragma once

#include "common/PktBuf.h"
#include "common/Timer.h"
#include "common/Timestamp.h"
#include "models/lifecycle/LifecycleModel.h"
#include "models/playback/Playback.h"

#include <arlink/detection_packet.h>
#include <arlink/meas_packet.h>
#include <arlink/rvmap_packet.h>
#include <arlink/status_packet.h>
#include <arlink/track_packet.h>
#include <tavik.h>

#include <array>
#include <cstdint>
#include <memory>

namespace kelda {

class PlaybackClock;

// Data model of the playback manager of one radar slot: opens a recording through one reader per data
// kind and, while playing, moves every record that has become due on the playback clock into the ring
// buffer of its kind, where the slot's radar view reads it as it reads live data.
//
// The ten ring buffers (about 176 MB) live inside the model for the program's whole run and are never
// initialised as a whole: only the slots a playback writes are ever touched. The model therefore
// always lives on the heap.
class PlaybackMgrModel : public LifecycleModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL

public:
    // A failed read, seek or speed change, with the text that says which.
    class Fail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(PlaybackMgrModel, Fail)
        explicit Fail(const QString& errorText = QString())
            : StatusEvent(QStringLiteral("Fail"), STATUS_FAIL), m_errorText(errorText) {}
        const QString& getErrorText() const { return m_errorText; }

    private:
        QString m_errorText;
    };

    static constexpr int TICK_MS = 100;
    // Speeds the console accepts: at least real time. The ceiling keeps the clock's tenths, the
    // publishing periods (ten times the whole speed for status, in 32 bits) and the seek tolerance in
    // range: unbounded, a speed of 2^31 would wrap the status period to 0.
    static constexpr float MIN_SPEED = 1.0f;
    static constexpr float MAX_SPEED = 1000.0f;

    explicit PlaybackMgrModel(Controller* ctrl);
    ~PlaybackMgrModel() override;

    static bool isValidSpeed(float speed);

    // Tests drive the playback on a clock of their own, tick by tick.
    void setClock(PlaybackClock* clock) { m_clock = clock; }
    int32_t getTickTimerId() const { return m_playbackTimer.getId(); }
    const Timestamp& getPlaybackTime() const { return m_playbackTime; }
    float getSpeed() const { return m_speed; }

protected:
    // Chart operations.
    void logChoiceState();
    void refuseInState();
    void onStartReq();
    void onStopReq();
    void destroyReaders();
    void onFail();
    void onDone();
    void chooseInitialState();
    void enterPlaying();
    void exitPlaying();
    bool isTickCurrent() const;
    void onTick();
    void onPauseReq();
    void onResumeReqInPlaying();
    void onResumeReqInPaused();
    void onSeekReq();
    void onSetSpeedReq();

private:
    template <typename T, uint32_t N>
    bool readKind(int kind, PktBuf<T, N>& buf, const char* function, bool throttled, bool& end);
    void sendDataInd(int kind, uint32_t readerId, const QString& readerName);
    void createReaders(const QString& folder, uint32_t kindMask);
    void registerReaders();
    bool findPlaybackStartTime();
    bool findPlaybackEndTime();
    bool playbackTick(bool& done);
    void calcPlaybackTime();
    void calcRefSysTime(const Timestamp& playbackTime, const Timestamp& sysTime);
    bool seekPkt(const Timestamp& target);
    void raiseFail(const char* message);
    int64_t clockFactor() const;
    uint32_t publishingPeriod(int kind) const;

    int m_playbackIdx;
    Timer m_playbackTimer;
    QString m_client = QString::fromLatin1(UNSPECIFIED);

    PktBuf<arlink::status_packet, 200> m_statusBuf;
    PktBuf<arlink::track_packet_extended, 200> m_trackBuf;
    PktBuf<arlink::meas_packet, 200> m_measBuf;
    PktBuf<arlink::detection_packet, 200> m_detBuf;
    PktBuf<arlink::rvmap_packet, 200> m_rvmapBuf;
    PktBuf<status_packet_t, 200> m_orvStatusBuf;
    PktBuf<track_packet_t, 1000> m_orvTrackBuf;
    PktBuf<measurement_packet_t, 400> m_orvMeasBuf;
    PktBuf<detection_packet_t, 200> m_orvDetBuf;
    PktBuf<kinematics_packet_t, 200> m_orvKinemBuf;

    std::array<std::unique_ptr<Playback>, PLAYBACK_KINDS> m_readers;
    std::array<int32_t, PLAYBACK_KINDS> m_readerIds{};
    float m_speed = 1.0f;
    bool m_startPaused = true;
    // The system time at which the playback clock read m_startTime, and the same instant on the
    // monotonic clock, which alone measures the time played since.
    Timestamp m_refSysTime;
    int64_t m_refMonoMs = 0;
    Timestamp m_startTime;
    Timestamp m_endTime;
    Timestamp m_playbackTime;
    std::array<uint32_t, PLAYBACK_KINDS> m_pktCounters{};
    int64_t m_nextFullWarnMs = 0;
    bool m_isOrvel = false;
    PlaybackClock* m_clock;
};

} // namespace kelda
