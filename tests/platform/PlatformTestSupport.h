#pragma once

#include "common/FrameworkTest.h"
#include "common/LogCapture.h"
#include "controllers/PlatformMgr.h"
#include "events/PlatformMgrCoordInd.h"
#include "events/PlatformMgrCoordReq.h"
#include "events/PlatformMgrCoordRsp.h"
#include "events/PlatformMgrInitReq.h"
#include "events/PlatformMgrInitRsp.h"
#include "events/PlatformMgrResetReq.h"
#include "events/PlatformMgrResetRsp.h"
#include "toughbook/ToughbookScript.h"

#include <QCoreApplication>
#include <QDir>

#include <dlfcn.h>

#include <memory>
#include <vector>

namespace kelda::test {

inline QString sdkBesideProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(toughbook::SDK_FILE));
}

// The stand-in SDK beside this test program, opened by the test itself so that its script and call log
// outlive the manager's loads and unloads. Opened with dlopen rather than QLibrary: QLibrary instances
// of one file share one handle, and the manager's unload would then leave the library loaded.
class ScriptedSdk {
public:
    ScriptedSdk() {
        m_handle = dlopen(sdkBesideProgram().toLocal8Bit().constData(), RTLD_NOW);
        if (!m_handle) {
            ADD_FAILURE() << "cannot open the stand-in SDK: " << dlerror();
            return;
        }
        reset = symbol<toughbook::ResetFn>("TBSIM_Reset");
        setSdkVersion = symbol<toughbook::SetTextFn>("TBSIM_SetSdkVersion");
        setModel = symbol<toughbook::SetTextFn>("TBSIM_SetModel");
        setPort = symbol<toughbook::SetPortFn>("TBSIM_SetPort");
        setPollsUntilFixed = symbol<toughbook::SetPollsFn>("TBSIM_SetPollsUntilFixed");
        setEnabledValue = symbol<toughbook::SetEnabledValueFn>("TBSIM_SetEnabledValue");
        setCoordinates = symbol<toughbook::SetCoordinatesFn>("TBSIM_SetCoordinates");
        setError = symbol<toughbook::SetErrorFn>("TBSIM_SetError");
        m_callLog = symbol<toughbook::CallLogFn>("TBSIM_CallLog");
        if (isOpen()) {
            reset();
        }
    }
    ~ScriptedSdk() {
        if (m_handle) {
            dlclose(m_handle);
        }
    }
    ScriptedSdk(const ScriptedSdk&) = delete;
    ScriptedSdk& operator=(const ScriptedSdk&) = delete;

    bool isOpen() const {
        return reset && setSdkVersion && setModel && setPort && setPollsUntilFixed && setEnabledValue &&
               setCoordinates && setError && m_callLog;
    }

    // Every SDK call since the last reset of the script, one per entry.
    QStringList calls() const {
        std::vector<char> buffer(size_t(m_callLog(nullptr, 0)) + 1);
        m_callLog(buffer.data(), int(buffer.size()));
        return QString::fromLatin1(buffer.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A model with GPS whose receiver answers on COM1 from the first poll, fixed from the
    // `pollsUntilFixed`-th fix check on, at the given position.
    void scriptReceiver(int pollsUntilFixed, double latitude = 0.0, double longitude = 0.0,
                        double altitude = 0.0) {
        setModel(u"CF-33");
        setPort(1, 0, 1);
        setPollsUntilFixed(pollsUntilFixed);
        setCoordinates(latitude, longitude, altitude);
    }

    toughbook::ResetFn reset = nullptr;
    toughbook::SetTextFn setSdkVersion = nullptr;
    toughbook::SetTextFn setModel = nullptr;
    toughbook::SetPortFn setPort = nullptr;
    toughbook::SetPollsFn setPollsUntilFixed = nullptr;
    toughbook::SetEnabledValueFn setEnabledValue = nullptr;
    toughbook::SetCoordinatesFn setCoordinates = nullptr;
    toughbook::SetErrorFn setError = nullptr;

private:
    template <typename Fn> Fn symbol(const char* name) { return reinterpret_cast<Fn>(dlsym(m_handle, name)); }

    void* m_handle = nullptr;
    toughbook::CallLogFn m_callLog = nullptr;
};

// The platform manager with fakes of the supervisor and the GUI manager, its log in a private working
// folder, and its receiver polls shortened.
class PlatformMgrFixture : public ::testing::Test {
protected:
    static constexpr int ENABLED_POLL_MS = 10;
    static constexpr int FIX_POLL_MS = 30;
    static constexpr int POSITION_POLL_MS = 50;

    PlatformMgrFixture() {
        m_sys.start();
        m_gui.start();
        makeManager();
    }

    void makeManager() {
        m_mgr.reset();
        m_mgr = std::make_unique<PlatformMgr>(QStringLiteral("PlatformMgr"));
        m_mgr->getModel().setGpsPollPeriods(ENABLED_POLL_MS, FIX_POLL_MS, POSITION_POLL_MS);
        m_mgr->start();
    }

    PlatformMgrModel& model() { return m_mgr->getModel(); }
    bool inState(const char* state) { return m_mgr->getChart().isActive(QLatin1String(state)); }

    // Sends `req` from `from` and returns the response of class Rsp that comes back to it.
    template <typename Rsp> Rsp request(ProbeController& from, Event& req) {
        const size_t before = from.model(0).m_received.size();
        from.send(req, QStringLiteral("PlatformMgr"), 0);
        const QString name = Rsp().getName();
        const ProbeModel::Received* found = nullptr;
        EXPECT_TRUE(waitFor([&] {
            const auto& received = from.model(0).m_received;
            for (size_t i = before; i < received.size(); ++i) {
                if (received[i].event.name() == name) {
                    found = &received[i];
                    return true;
                }
            }
            return false;
        })) << "no "
            << name.toStdString();
        if (!found) {
            return Rsp();
        }
        const Rsp rsp = decoded<Rsp>(*found);
        EXPECT_EQ(rsp.getSeq(), req.getSeq());
        EXPECT_EQ(rsp.getReceiver(), from.getName());
        return rsp;
    }

    void init() {
        PlatformMgrInitReq req;
        expectStatus(request<PlatformMgrInitRsp>(m_sys, req), "SUCCESS", "NONE", "(Unspecified)");
    }

    PlatformMgrCoordRsp requestCoord() {
        PlatformMgrCoordReq req;
        return request<PlatformMgrCoordRsp>(m_gui, req);
    }

    // The position indications the GUI manager has received.
    std::vector<PlatformMgrCoordInd> indications() {
        std::vector<PlatformMgrCoordInd> out;
        for (const auto& r : m_gui.model(0).m_received) {
            if (r.event.name() == QLatin1String("PlatformMgrCoordInd")) {
                out.push_back(decoded<PlatformMgrCoordInd>(r));
            }
        }
        return out;
    }

    static void expectStatus(const StatusEvent& e, const char* status, const char* reason,
                             const char* origin) {
        EXPECT_EQ(e.getStatus(), status);
        EXPECT_EQ(e.getReason(), reason);
        EXPECT_EQ(e.getOrigin(), origin);
    }

    // Not a GPS reading: flag 0 and latitude, longitude and altitude all 0.
    template <typename E> static void expectNoPosition(const E& e) {
        EXPECT_EQ(e.getValid(), 0);
        EXPECT_EQ(e.getCoordinate(), QGeoCoordinate(0.0, 0.0, 0.0));
    }

    // Waits for generic and checks that a position request there fails for want of hardware.
    void expectGenericForGood() {
        ASSERT_TRUE(waitFor([&] { return inState("generic"); }));
        const QString warning = QStringLiteral("WARN : GPS coordinates not supported on this platform");
        const int warned = m_log.lines().count(warning);
        const PlatformMgrCoordRsp rsp = requestCoord();
        expectStatus(rsp, "FAIL", "HARDWARE", "PlatformMgr");
        expectNoPosition(rsp);
        EXPECT_EQ(m_log.lines().count(warning), warned + 1);
    }

    LogCapture m_log;
    ProbeController m_sys{QStringLiteral("SysMgr"), 1};
    ProbeController m_gui{QStringLiteral("GuiMgr"), 1};
    std::unique_ptr<PlatformMgr> m_mgr;
};

} // namespace kelda::test
