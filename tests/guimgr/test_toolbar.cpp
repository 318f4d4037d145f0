/*
 * Checks what the GUI manager's model emits for alerts, the clock and toolbar buttons, by feeding
 * it input through a harness and reading the signals the harness recorded. The merging table calls
 * the model directly, without starting it; the other tests of the GUI manager start the harness
 * first and then go through events. The clock test puts in a time source that it moves by hand, so
 * the texts do not depend on the real time. The last test uses no harness: it raises real process
 * signals and checks that they come out as plain calls.
 */
#include "GuiMgrHarness.h"

#include "app/TerminationSignals.h"
#include "events/GuiAlertUpdateInd.h"
#include "events/GuiToolbarShowTimeReq.h"

#include <QDateTime>

#include <atomic>
#include <csignal>
#include <optional>

namespace {

using namespace kelda;
using namespace kelda::test;

using Title = GuiMgrModel::AlertWindowTitle;

// The arguments of one updateAlertInfoDialog signal, in the order of their indexes 0 to 3.
struct Emission {
    bool openWindow;
    Title title;
    QString errors;
    QString warnings;
};

TEST(GuiMgrAlerts, TheFourSlotsAreMergedIntoOneAlertWindow) {
    // An update (slot, fault, errors, warnings), or a slot's removal (errors "-"), and what follows.
    struct Step {
        uint32_t slot;
        bool fault;
        const char* errors;
        const char* warnings;
        std::optional<Emission> expected; // nothing emitted when empty
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A fault outranks errors and errors outrank warnings in the title. The window is asked to
    // open only on the step from no text to some text; later changes pass false. In the last case,
    // removing slot 1 takes its fault flag along with "e1", so the title drops from SYS_FAULT to
    // SYS_ERR while the texts of slots 0 and 2 remain.
    const std::vector<Case> cases = {
        {"the first empty update still says no alert, the next says nothing",
         {{0, false, "", "", Emission{false, GuiMgrModel::NO_ALERT, "", ""}},
          {1, false, "", "", std::nullopt}}},
        {"a first warning opens the window",
         {{0, false, "", "w0", Emission{true, GuiMgrModel::SYS_WARN, "", "w0"}}}},
        {"an error beside a warning keeps the window as it is",
         {{0, false, "", "w0", Emission{true, GuiMgrModel::SYS_WARN, "", "w0"}},
          {2, false, "e2", "", Emission{false, GuiMgrModel::SYS_ERR, "e2", "w0"}}}},
        {"a fault with warnings only",
         {{3, true, "", "w3", Emission{true, GuiMgrModel::SYS_FAULT, "", "w3"}}}},
        {"a fault flag stays with its slot while another slot reports",
         {{3, true, "", "w3", Emission{true, GuiMgrModel::SYS_FAULT, "", "w3"}},
          {0, false, "e0", "", Emission{false, GuiMgrModel::SYS_FAULT, "e0", "w3"}}}},
        {"slots 1 and 3 join without a blank line",
         {{1, false, "a", "", Emission{true, GuiMgrModel::SYS_ERR, "a", ""}},
          {3, false, "b", "", Emission{false, GuiMgrModel::SYS_ERR, "a\nb", ""}}}},
        {"all alerts gone: one no-alert update, then silence",
         {{1, false, "a", "", Emission{true, GuiMgrModel::SYS_ERR, "a", ""}},
          {1, false, "", "", Emission{false, GuiMgrModel::NO_ALERT, "", ""}},
          {1, false, "", "", std::nullopt}}},
        {"a disconnected slot's texts go, the others keep their lines",
         {{0, false, "e0", "w0", Emission{true, GuiMgrModel::SYS_ERR, "e0", "w0"}},
          {1, true, "e1", "", Emission{false, GuiMgrModel::SYS_FAULT, "e0\ne1", "w0"}},
          {2, false, "e2", "", Emission{false, GuiMgrModel::SYS_FAULT, "e0\ne1\ne2", "w0"}},
          {1, false, "-", "", Emission{false, GuiMgrModel::SYS_ERR, "e0\ne2", "w0"}},
          {0, false, "-", "", Emission{false, GuiMgrModel::SYS_ERR, "e2", ""}},
          {2, false, "-", "", Emission{false, GuiMgrModel::NO_ALERT, "", ""}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model remembers slot texts and whether it has reported before, so a case needs a
        // fresh one: the first case depends on having had no update yet.
        GuiMgrHarness h;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const Step& s = c.steps[i];
            // Drops the earlier steps' signals, so the count below belongs to this step alone.
            h.m_signals.clear();
            if (QLatin1String(s.errors) == QLatin1String("-")) {
                h.model().clearRadarAlerts(s.slot);
            } else {
                h.model().mergeRadarAlerts(s.slot, s.fault, s.errors, s.warnings);
            }
            const auto got = h.m_signals.of("updateAlertInfoDialog");
            // Must stop here on a mismatch, since got[0] does not exist in an empty list.
            ASSERT_EQ(got.size(), s.expected ? 1 : 0);
            if (s.expected) {
                EXPECT_EQ(got[0][0].toBool(), s.expected->openWindow);
                EXPECT_EQ(got[0][1].toInt(), s.expected->title);
                EXPECT_EQ(got[0][2].toString(), s.expected->errors);
                EXPECT_EQ(got[0][3].toString(), s.expected->warnings);
            }
        }
    }
}

TEST(GuiMgrAlerts, UpdatesArriveAsEventsAndOutOfRangeSlotsAreIgnored) {
    GuiMgrHarness h;
    h.start();
    // Slot 4 is the first number past the four slots 0 to 3.
    GuiAlertUpdateInd foreign(4, false, "bad", "");
    h.deliver(foreign, QStringLiteral("GuiMgr"));
    EXPECT_EQ(h.m_signals.count("updateAlertInfoDialog"), 0);
    GuiAlertUpdateInd update(2, false, "", "TCM lost");
    h.deliver(update, QStringLiteral("GuiMgr"));
    ASSERT_EQ(h.m_signals.count("updateAlertInfoDialog"), 1);
    EXPECT_EQ(h.m_signals.of("updateAlertInfoDialog").first()[3].toString(), "TCM lost");
}

TEST(GuiMgrToolbar, TheClockChangesOnceASecondInUtcAndShowsTheRecordedTimeOnRequest) {
    GuiMgrHarness h;
    // 2026-12-17T04:15:30.100Z, moved by hand.
    std::atomic<int64_t> now{
        QDateTime(QDate(2026, 12, 17), QTime(4, 15, 30, 100), Qt::UTC).toMSecsSinceEpoch()};
    // Set before start, so even the first text comes from the chosen time; its 100 ms are dropped
    // from the text.
    h.model().setClock([&now] { return now.load(); });
    h.start();
    ASSERT_TRUE(waitFor([&] { return h.m_signals.count("updateClock") == 1; }));
    EXPECT_EQ(h.m_signals.of("updateClock").first()[0].toString(), "2026-12-17T04:15:30Z");

    // Several ticks within the same second leave the text alone.
    now += 800;
    // 30.100 s plus 800 ms is 30.900, still second 30; the 200 ms added next make it 31.100, and a
    // second update is due.
    settle(350);
    EXPECT_EQ(h.m_signals.count("updateClock"), 1);
    now += 200;
    ASSERT_TRUE(waitFor([&] { return h.m_signals.count("updateClock") == 2; }));
    EXPECT_EQ(h.m_signals.of("updateClock").last()[0].toString(), "2026-12-17T04:15:31Z");

    // During playback the recorded time is shown and the live clock is off until enabled again.
    h.raise("GuiToolbarCurrTimeDisableReq");
    GuiToolbarShowTimeReq recorded(
        Timestamp(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC).toMSecsSinceEpoch()));
    h.deliver(recorded, QStringLiteral("GuiMgr"));
    now += 5000;
    settle(300);
    // Had the live clock still run, a text for 04:15:36 (31.100 plus 5 s) would have followed and
    // be the last one.
    EXPECT_EQ(h.m_signals.of("updateClock").last()[0].toString(), "2025-01-02T03:04:05Z");
    h.raise("GuiToolbarCurrTimeEnableReq");
    ASSERT_TRUE(waitFor(
        [&] { return h.m_signals.of("updateClock").last()[0].toString() == "2026-12-17T04:15:36Z"; }));
}

TEST(GuiMgrToolbar, ButtonsOfTheToolbarReachTheViews) {
    GuiMgrHarness h;
    h.start();
    for (const char* name :
         {"InfoBtnClicked", "AlertStatusBtnClicked", "AlertMuteBtnClicked", "AlertDisplayBtnClicked"}) {
        h.raise(name);
    }
    // Counted after all four events, so a button that also set off another's signal would push
    // that count to 2.
    for (const char* signal :
         {"displayAppInfo", "displayAlertInfo", "toggleMuteAlertAudio", "toggleEnableAlertVisual"}) {
        EXPECT_EQ(h.m_signals.count(signal), 1) << signal;
    }
}

TEST(TerminationSignals, EachSignalReachesTheGuiThreadAsACall) {
    std::vector<int> received;
    {
        TerminationSignals handlers([&received](int signal) { received.push_back(signal); });
        // Without installed handlers, the first raise would end the test program by the signal's
        // default action.
        ASSERT_TRUE(handlers.isActive());
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            ASSERT_EQ(::raise(signal), 0);
        }
        EXPECT_TRUE(waitFor([&] { return received.size() == 3; }));
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

} // namespace
