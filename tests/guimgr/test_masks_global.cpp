/*
 * Checks the path of a global mask change through the model: a value that differs is stored in the
 * configuration and on disk, then sent to the connected radars while the section waits in
 * masksGlobalRadar. It returns to masksGlobalIdle when the pending radars have answered or
 * disconnected, or at once when one fails or the wait runs out. The fixture's m_arlink and m_orvel
 * objects, indexed by slot, stand for the radars, and a test waits for a program to arrive before
 * it answers. The last tests cover scans and playback, which decide whether the controls are
 * enabled once the section is idle.
 */
#include "MasksFixture.h"

#include "events/GuiScanStartedInd.h"
#include "events/GuiScanStoppedInd.h"
#include "models/radarinfo/RadarInfo.h"

namespace {

using namespace kelda;
using namespace kelda::test;

// Keeps the latest enable or disable signal of the controls in one optional, so a test can tell
// "enabled", "disabled" and "no signal since the last look" apart.
class MasksGlobal : public MasksFixture {
protected:
    MasksGlobal() {
        QObject::connect(&model(), &GuiMgrModel::globalMasksEnable, [this] { m_controls = true; });
        QObject::connect(&model(), &GuiMgrModel::globalMasksDisable, [this] { m_controls = false; });
    }

    // The last enable (true) or disable (false) of the section's controls since the last look.
    std::optional<bool> controlsEnabled() {
        // Copied before the reset, because a look consumes the value: a second call with no signal
        // in between returns an empty optional.
        const std::optional<bool> last = m_controls;
        m_controls.reset();
        return last;
    }

    // Replaces the slot's RadarInfo with one whose capability options are worked out from the
    // firmware text and the family flag. No event is raised, so call it before the scan that has
    // to see the new capabilities.
    void giveRadarInfo(int slot, bool orvel, const char* firmware) {
        auto info = std::make_shared<RadarInfo>(orvel);
        RadarInfo::initCapabilityOptions(info->m_capabilityOption, QString::fromLatin1(firmware), orvel);
        h.m_sources[size_t(slot)].m_info = info;
    }

    void scan(int slot, bool started) {
        // Forgets earlier signals, so the next controlsEnabled() tells what happened from this
        // scan event on.
        m_controls.reset();
        if (started) {
            GuiScanStartedInd ind(slot);
            h.deliver(ind);
        } else {
            GuiScanStoppedInd ind(slot);
            h.deliver(ind);
        }
    }

    // Empty until a signal arrives; a later signal overwrites an earlier one.
    std::optional<bool> m_controls;
};

// Slot 2 is configured as BRENVO and is reached through m_orvel, slot 0 through m_arlink. The
// other object of either slot has to stay without programs.
TEST_F(MasksGlobal, AChangeIsStoredThenProgrammedIntoEachConnectedRadarOfItsFamily) {
    startWith([](Config& c) {
        c.radars[2].general.productMode = ProductModeId::BRENVO;
        c.globalMasks.rcsMin = -30;
    });
    connectSlots({0, 2});
    // Drops the signals of start-up and connecting, so the counts of globalMasksDisable below
    // belong to the changes alone.
    h.m_signals.clear();

    // The slider released where it was: nothing is stored or sent.
    model().sendGuiGlobalRcsMinUpdated(-30);
    // Absence can't be waited for, so the test gives a wrongly sent program time to show up before
    // it checks for none.
    settle();
    EXPECT_TRUE(programs(*m_arlink[0]).empty());
    EXPECT_TRUE(emitted("globalMasksDisable").isEmpty());
    EXPECT_TRUE(h.active("masksGlobalIdle"));

    model().sendGuiGlobalRcsMinUpdated(QVariant(-20));
    ASSERT_TRUE(waitFor([&] { return !programs(*m_orvel[2]).empty(); }));
    EXPECT_EQ(config().globalMasks.rcsMin, -20);
    EXPECT_EQ(onDisk().globalMasks.rcsMin, -20);
    EXPECT_EQ(programTypes(*m_arlink[0]), QList<int>{4});
    EXPECT_EQ(programTypes(*m_orvel[2]), QList<int>{4});
    EXPECT_TRUE(programs(*m_arlink[2]).empty());
    EXPECT_TRUE(programs(*m_orvel[0]).empty());
    // One change goes out under one sequence number, whichever family the radar belongs to.
    EXPECT_EQ(programs(*m_arlink[0])[0].getSeq(), programs(*m_orvel[2])[0].getSeq());
    EXPECT_EQ(emitted("globalMasksDisable").size(), 1);
    EXPECT_TRUE(h.active("masksGlobalRadar"));

    // The first of two answers leaves slot 0 pending, so the section must not become idle yet.
    answer(*m_orvel[2]);
    EXPECT_TRUE(h.active("masksGlobalRadar"));
    // Called to discard what was recorded so far; the value read after the last answer is then
    // that answer's doing.
    controlsEnabled();
    answer(*m_arlink[0]);
    EXPECT_TRUE(h.active("masksGlobalIdle"));
    EXPECT_EQ(controlsEnabled(), std::optional<bool>(true));
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(MasksGlobal, EachFieldGoesUnderItsOwnProgramType) {
    startWith([](Config& c) { c.globalMasks.setDefaults(); });
    connectSlots({1});
    // A copy, not a reference: the changes below alter the configuration, and the saved values are
    // compared with these starting ones.
    const GlobalMasksConfig before = config().globalMasks;
    struct Case {
        std::function<void()> send;
        int type;
    };
    // Each new value differs from the stored one, since an unchanged value would send nothing and
    // the wait below would fail.
    const std::vector<Case> cases{
        {[&] { model().sendGuiClutterMaskWidthUpdated(before.clutterMaskWidth + 2); }, 3},
        {[&] { model().sendGuiGlobalRcsMinUpdated(before.rcsMin + 1); }, 4},
        {[&] { model().sendGuiGlobalRcsMaxUpdated(before.rcsMax - 1); }, 5},
        {[&] { model().sendGuiGlobalAglMinUpdated(before.aglMin + 1); }, 6},
        {[&] { model().sendGuiGlobalAglMaxUpdated(before.aglMax - 1); }, 7},
        {[&] { model().sendGuiGlobalAglEnableUpdated(!before.aglMaskEnable); }, 8},
    };
    QList<int> expected;
    for (const Case& c : cases) {
        c.send();
        expected << c.type;
        // Programs pile up over the loop, so the third case waits for a size of 3. Its answer must
        // bring the section back to idle before the next change is sent.
        ASSERT_TRUE(waitFor([&] { return programs(*m_arlink[1]).size() == size_t(expected.size()); }));
        answer(*m_arlink[1]);
        ASSERT_TRUE(h.active("masksGlobalIdle"));
    }
    EXPECT_EQ(programTypes(*m_arlink[1]), expected);
    const GlobalMasksConfig saved = onDisk().globalMasks;
    EXPECT_EQ(saved.clutterMaskWidth, before.clutterMaskWidth + 2);
    EXPECT_EQ(saved.rcsMin, before.rcsMin + 1);
    EXPECT_EQ(saved.rcsMax, before.rcsMax - 1);
    EXPECT_EQ(saved.aglMin, before.aglMin + 1);
    EXPECT_EQ(saved.aglMax, before.aglMax - 1);
    EXPECT_EQ(saved.aglMaskEnable, !before.aglMaskEnable);
}

TEST_F(MasksGlobal, ARadarFailureResetsTheSectionAtOnce) {
    startWith([](Config& c) { c.radars[2].general.productMode = ProductModeId::BRENVO; });
    connectSlots({0, 2});
    const int aglMax = config().globalMasks.aglMax - 5;
    model().sendGuiGlobalAglMaxUpdated(aglMax);
    // Both programs must be out before the failure, so that slot 0 still has one to answer
    // afterwards.
    ASSERT_TRUE(waitFor([&] { return !programs(*m_orvel[2]).empty() && !programs(*m_arlink[0]).empty(); }));
    h.m_signals.clear();

    answer(*m_orvel[2], STATUS_FAIL, REASON_NETWORK);
    ASSERT_TRUE(waitFor([&] { return !dialogs().isEmpty(); }));
    EXPECT_EQ(dialogs(), QStringList{"Radar Error: Failed to send global mask command to radar."});
    EXPECT_TRUE(h.active("masksGlobalIdle"));
    // Re-initialised from the configuration, which keeps the new value.
    ASSERT_EQ(emitted("guiInitGlobalAglMasks").size(), 1);
    // Argument 2 of the signal carries aglMax, which must be the new value: a radar failure does
    // not roll the configuration back.
    EXPECT_EQ(emitted("guiInitGlobalAglMasks")[0][2].toInt(), aglMax);

    // The other radar's answer comes too late to change anything.
    h.m_signals.clear();
    answer(*m_arlink[0]);
    EXPECT_TRUE(h.active("masksGlobalIdle"));
    EXPECT_TRUE(h.m_signals.emitted().isEmpty());
}

// Slot 1 answers and slots 0 and 3 stay silent. The message counts radars from one, hence "1, 4".
TEST_F(MasksGlobal, ARadarThatDoesNotAnswerIsNamedAfterTheTimeOut) {
    startWith();
    model().setMaskTimeoutsMs(WAIT_MS, 2000, WAIT_MS);
    connectSlots({0, 1, 3});
    model().sendGuiClutterMaskWidthUpdated(config().globalMasks.clutterMaskWidth + 2);
    ASSERT_TRUE(waitFor([&] { return !programs(*m_arlink[3]).empty(); }));
    answer(*m_arlink[1]);
    ASSERT_TRUE(waitFor([&] { return !dialogs().isEmpty(); }));
    EXPECT_EQ(dialogs(), QStringList{"Radar Error: Failed to send global mask command to radar(s) 1, 4."});
    EXPECT_TRUE(h.active("masksGlobalIdle"));
}

// Slot 0 has answered, so slot 1 is the last one pending. Its disconnection completes the change
// without an error dialog.
TEST_F(MasksGlobal, ARadarThatDisconnectsLeavesThePendingSet) {
    startWith();
    connectSlots({0, 1});
    model().sendGuiGlobalAglEnableUpdated(!config().globalMasks.aglMaskEnable);
    ASSERT_TRUE(waitFor([&] { return !programs(*m_arlink[1]).empty(); }));
    answer(*m_arlink[0]);
    EXPECT_TRUE(h.active("masksGlobalRadar"));
    disconnectSlot(1);
    EXPECT_TRUE(h.active("masksGlobalIdle"));
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(MasksGlobal, AScanDisablesTheControlsUnlessEveryConnectedRadarTakesChangesWhileScanning) {
    struct Case {
        const char* name;
        bool orvel;
        const char* firmware;
        bool staysEnabled;
    };
    // The two versions of the same family lie on either side of the limit: 17.6.B.9.9 is still
    // below 17.6.C.0.A, because B against C decides before the later parts count.
    const Case cases[] = {
        {"Brenvo", true, "7.8.0", false},
        {"Talvex before 17.6.C.0.A", false, "17.6.B.9.9", false},
        {"Talvex at 17.6.C.0.A", false, "17.6.C.0.A", true},
    };
    // Slot 1 stays configured as BRENVO in all three cases, so the differing results come from the
    // RadarInfo given in the loop, not from productMode.
    startWith([](Config& c) { c.radars[1].general.productMode = ProductModeId::BRENVO; });
    // Slot 0 is above the version limit and never disables the controls itself, which leaves the
    // outcome to slot 1.
    giveRadarInfo(0, false, "18.0.A.0.0");
    connectSlots({0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        giveRadarInfo(1, c.orvel, c.firmware);
        scan(1, true);
        // The optional must hold a value: even where the controls stay enabled, the scan start
        // makes the model signal it again.
        EXPECT_EQ(controlsEnabled(), std::optional<bool>(c.staysEnabled));
        scan(1, false);
        EXPECT_EQ(controlsEnabled(), std::optional<bool>(true));
    }
}

TEST_F(MasksGlobal, AScanOrPlaybackStartedDuringAChangeCountsWhenTheSectionIsIdleAgain) {
    startWith();
    // This version is below 17.6.C.0.A, so a scan on the slot locks the controls.
    giveRadarInfo(0, false, "16.0.A.0.0");
    connectSlots({0});
    model().sendGuiGlobalRcsMaxUpdated(config().globalMasks.rcsMax - 3);
    ASSERT_TRUE(waitFor([&] { return !programs(*m_arlink[0]).empty(); }));
    // The scan starts while the radar's answer is outstanding; the lock must still be in force
    // when the answer ends the change.
    scan(0, true);
    answer(*m_arlink[0]);
    EXPECT_TRUE(h.active("masksGlobalIdle"));
    EXPECT_EQ(controlsEnabled(), std::optional<bool>(false));

    // Playback's lock outlasts the scan that stops meanwhile.
    model().sendGuiGlobalRcsMaxUpdated(config().globalMasks.rcsMax - 3);
    // The first change's program is still in the list, so the second one makes two.
    ASSERT_TRUE(waitFor([&] { return programs(*m_arlink[0]).size() == 2; }));
    // Playback takes its lock before the scan releases its own. The answer then finds one lock
    // left and the controls stay disabled until GuiGlobalMasksEnable.
    h.raise("GuiGlobalMasksDisable");
    scan(0, false);
    answer(*m_arlink[0]);
    EXPECT_EQ(controlsEnabled(), std::optional<bool>(false));
    h.raise("GuiGlobalMasksEnable");
    EXPECT_EQ(controlsEnabled(), std::optional<bool>(true));
}

} // namespace
