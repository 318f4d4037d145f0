/*
 * Checks the label text and the row handling of TrackMetaDataModel. Two tests call its static
 * functions directly: computeStr() writes the label into dispStr, className() turns a class code
 * into a name. The rest use the TrackLabels fixture, which feeds addOrUpdate(), reads rows back
 * through roles and compares the signals gathered in a ChangeLog. take() returns the logged
 * signals and empties the log, so tests call it just before the step they look at. Each
 * addOrUpdate() counts one tail point for its track, and removeTailPoints() drops the row once
 * that count is used up.
 */
#include "MapModelsTestSupport.h"

#include "models/maptracks/TrackMetaDataModel.h"

#include <QGeoCoordinate>

#include <functional>
#include <limits>

namespace kelda::test {
namespace {

using State = TrackMetaDataModel::MetaDataState;

constexpr int32_t bit(int n) {
    return 1 << n;
}

// Several values sit on a rounding edge: confidence 87.5 prints as 88%, rcs -2.5 as -3 and range
// 1234.5 as 1235, so halves go away from zero. Heading 359.6 prints as 360 and isn't wrapped to 0.
TrackMetaData sampleTrack() {
    TrackMetaData t;
    t.radarIdx = 1;
    t.id = 12;
    t.confidence = 87.5f;
    t.agl = 35.4f;
    t.position = QGeoCoordinate(48.123456, 11.654321, 120.2);
    t.range = 1234.5f;
    t.rcs = -2.5f;
    t.velX = 3.0f;
    t.velY = 4.0f;
    t.velZ = 0.0f;
    t.heading = 359.6;
    t.bearing = 45.5;
    t.az = -12.4f;
    t.el = 3.6f;
    t.toca = 65000;
    t.doca = 12.34f;
    t.startTime = 1000;
    // Age is time minus startTime, here 3725000 ms, which is 1 h 2 min 5 s and prints as 1:02:05.
    t.time = 1000 + 3725000;
    t.trackClass = 5;
    t.pClass = 0.875f;
    return t;
}

uint8_t state(State s) {
    return static_cast<uint8_t>(s);
}

TEST(TrackLabelText, IsBuiltFromTheStateTheMaskAndTheValues) {
    struct Case {
        const char* what;
        uint8_t state;
        int32_t mask;
        std::function<void(TrackMetaData&)> change;
        QString text;
    };
    const auto none = [](TrackMetaData&) {};
    const QString deg = QStringLiteral("\u00B0");
    // The state decides first: NONE gives an empty text even with mask -1, where every bit is set,
    // and FULL prints every line even with mask 0. SHORT follows the mask. A line whose value is
    // missing stays in place as N/A, as AGL or Alt does depending on showAgl. Bit numbers aren't
    // the line order: bit 16 prints AGL ahead of the altitude of bit 2.
    const Case cases[] = {
        {"id and confidence", state(State::SHORT), bit(0) | bit(1), none, "R2.012\nConf: 88%"},
        {"mask 0", state(State::SHORT), 0, none, ""},
        {"state NONE", state(State::NONE), -1, none, ""},
        {"every line in FULL", state(State::FULL), 0, none,
         "R2.012\nConf: 88%\nAGL: N/A\nAlt: 120 m\nRng: 1235 m\nRCS: -3 dBsm\nVel: 5.0 m/s\nHdg: 360" + deg +
             "\nBrg: 46" + deg + "\nAz: -12" + deg + "\nEl: 4" + deg +
             "\nLat: 48.12346\nLon: 11.65432\nTOCA: 1:05\nDOCA: 12.3 m\nAge: 1:02:05\nClass: Bird\n"
             "p(Class): 87.5%"},
        {"height above ground", state(State::SHORT), bit(16) | bit(2),
         [](TrackMetaData& t) { t.showAgl = true; }, "AGL: 35 m\nAlt: N/A"},
        {"altitude", state(State::SHORT), bit(16) | bit(2), none, "AGL: N/A\nAlt: 120 m"},
        {"class code 8, no class", state(State::SHORT), bit(15), [](TrackMetaData& t) { t.trackClass = 8; },
         "Class: UNSUPPORTED CLASS!\np(Class): 87.5%"},
        {"unknown class", state(State::SHORT), bit(15), [](TrackMetaData& t) { t.trackClass = 12; },
         "Class: UNSUPPORTED CLASS!\np(Class): 87.5%"},
        {"largest track id", state(State::SHORT), bit(0),
         [](TrackMetaData& t) {
             // The number before the dot is radarIdx + 1, so 3 prints as R4. The id is padded to
             // three digits but not cut: the largest 32-bit value appears in full.
             t.radarIdx = 3;
             t.id = 4294967295u;
         },
         "R4.4294967295"},
        {"track 7 of radar 0", state(State::SHORT), bit(0),
         [](TrackMetaData& t) {
             t.radarIdx = 0;
             t.id = 7;
         },
         "R1.007"},
        {"durations under a minute and in the past", state(State::SHORT), bit(12) | bit(14),
         [](TrackMetaData& t) {
             // The sign goes in front of the whole duration. The age is cut to full seconds, so
             // 999 ms gives 0:00, not 0:01.
             t.toca = -5000;
             t.time = t.startTime + 999;
         },
         "TOCA: -0:05\nAge: 0:00"},
        {"values that are no numbers", state(State::SHORT), bit(1) | bit(2) | bit(6),
         [](TrackMetaData& t) {
             // NaN and infinity have no integer value, so they have to be caught before a number
             // is rounded for the text.
             t.confidence = std::numeric_limits<float>::quiet_NaN();
             t.position.setAltitude(std::numeric_limits<double>::infinity());
             t.heading = std::numeric_limits<double>::quiet_NaN();
         },
         "Conf: N/A\nAlt: N/A\nHdg: N/A"},
        {"values beyond the int range", state(State::SHORT), bit(3) | bit(4),
         [](TrackMetaData& t) {
             // The text stops at the int limits. Casting 1e12 to int directly is undefined in C++,
             // so the value must be clamped first.
             t.range = 1e12f;
             t.rcs = -1e12f;
         },
         "Rng: 2147483647 m\nRCS: -2147483648 dBsm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackMetaData t = sampleTrack();
        t.state = c.state;
        t.metaDataMask = c.mask;
        c.change(t);
        TrackMetaDataModel::computeStr(t);
        EXPECT_EQ(t.dispStr, c.text);
    }
}

// Codes 0 to 7 have names. 8, 9 and the uint8_t maximum 255 share one fallback text, so an unknown
// code still yields a string to print.
TEST(TrackLabelText, NamesEveryClassCodeAfterTheClassTable) {
    const std::pair<uint8_t, const char*> cases[] = {
        {0, "UAV"},
        {1, "UAV-MR"},
        {2, "UAV-FW"},
        {3, "Walker"},
        {4, "Plane"},
        {5, "Bird"},
        {6, "Vehicle"},
        {7, "Clutter"},
        {8, "UNSUPPORTED CLASS!"},
        {9, "UNSUPPORTED CLASS!"},
        {255, "UNSUPPORTED CLASS!"},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_STREQ(TrackMetaDataModel::className(code), name) << int(code);
    }
}

// Holds the model and the log of its signals. Helpers look tracks up by id, because inserting a
// smaller id moves the rows behind it.
class TrackLabels : public QtWarningsFail {
protected:
    void SetUp() override {
        QtWarningsFail::SetUp();
        // With these arguments a log entry lists the roles of the signal, as in "changed 0 [275]";
        // fixtures that omit them get a bare "changed 0".
        m_changes.watch(m_meta.model, {}, true);
    }

    TrackMetaData track(uint32_t id) const {
        TrackMetaData t = sampleTrack();
        t.id = id;
        t.metaDataMask = bit(0);
        return t;
    }
    // Searches row by row and returns -1 if the track has no row. index(-1) is then invalid and
    // its data() an empty QVariant, so valueOf() for such a track converts to 0, false or an empty
    // string.
    int rowOf(uint32_t id) const {
        for (int row = 0; row < m_meta.model.rowCount(); ++row) {
            if (value(row, TrackMetaDataModel::IdRole).toUInt() == id) {
                return row;
            }
        }
        return -1;
    }
    QVariant value(int row, int role) const { return m_meta.model.index(row).data(role); }
    QVariant valueOf(uint32_t id, int role) const { return value(rowOf(id), role); }
    void setState(uint32_t id, State s) {
        ASSERT_TRUE(m_meta.model.setData(m_meta.model.index(rowOf(id)), static_cast<int>(s),
                                         TrackMetaDataModel::StateRole));
    }
    State stateOf(uint32_t id) const {
        return static_cast<State>(valueOf(id, TrackMetaDataModel::StateRole).toInt());
    }
    bool autoHidden(uint32_t id) const { return valueOf(id, TrackMetaDataModel::AutoHiddenRole).toBool(); }

    Tested<TrackMetaDataModel> m_meta;
    ChangeLog m_changes;
};

TEST_F(TrackLabels, RowsStaySortedByTrackIdAndServeEveryRole) {
    m_meta.model.addOrUpdate(track(12));
    m_meta.model.addOrUpdate(track(30));
    m_meta.model.addOrUpdate(track(3));
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"inserted 0", "inserted 1", "inserted 0"}));
    EXPECT_EQ(rowOf(3), 0);
    EXPECT_EQ(rowOf(12), 1);
    EXPECT_EQ(rowOf(30), 2);

    const QHash<int, QByteArray> names = m_meta.model.roleNames();
    ASSERT_EQ(names.size(), 23);
    EXPECT_EQ(names.value(262), "range");
    EXPECT_EQ(names.value(263), "velocity");
    EXPECT_EQ(names.value(274), "dispStr");
    EXPECT_EQ(names.value(278), "trackColor");

    const int row = rowOf(12);
    EXPECT_DOUBLE_EQ(value(row, TrackMetaDataModel::VelocityRole).toDouble(), 5.0);
    EXPECT_EQ(value(row, TrackMetaDataModel::LifetimeRole).toLongLong(), 3725000);
    EXPECT_DOUBLE_EQ(value(row, TrackMetaDataModel::LatitudeRole).toDouble(), 48.123456);
    EXPECT_EQ(value(row, TrackMetaDataModel::DispStrRole).toString(), QStringLiteral("R2.012"));
    EXPECT_EQ(value(row, TrackMetaDataModel::TrackColorRole).toInt(), 8);
    EXPECT_FALSE(value(row, 279).isValid());
    EXPECT_FALSE(m_meta.model.index(3).data(TrackMetaDataModel::IdRole).isValid());
}

TEST_F(TrackLabels, AnUpdateKeepsTheLabelStateClearsTheSkipMarkAndCountsOneMoreTailPoint) {
    m_meta.model.addOrUpdate(track(5));
    setState(5, State::FULL);
    ASSERT_TRUE(m_meta.model.setData(m_meta.model.index(0), true, TrackMetaDataModel::AutoHiddenRole));
    // False means that the update is to be skipped. The call also sets the decimated mark, which
    // the next addOrUpdate() has to clear.
    EXPECT_FALSE(m_meta.model.markDecimated(5));
    m_changes.take();

    TrackMetaData next = track(5);
    next.confidence = 10.0f;
    m_meta.model.addOrUpdate(next);
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"changed 0 []"}));
    // track(5) carries the default state, yet the row keeps FULL: the label state and the
    // auto-hidden flag survive the incoming data.
    EXPECT_EQ(stateOf(5), State::FULL);
    EXPECT_TRUE(autoHidden(5));
    EXPECT_FALSE(valueOf(5, TrackMetaDataModel::DecimatedRole).toBool());
    // FULL shows every line, with the new values.
    EXPECT_TRUE(valueOf(5, TrackMetaDataModel::DispStrRole).toString().contains(QStringLiteral("Conf: 10%")));

    // Two points in the ring now: the row goes with the second.
    m_meta.model.removeTailPoints({{5, 1}});
    EXPECT_EQ(m_meta.model.rowCount(), 1);
    m_meta.model.removeTailPoints({{5, 1}, {77, 3}});
    EXPECT_EQ(m_meta.model.rowCount(), 0);

    // More points freed than counted still means no tail is left.
    m_meta.model.addOrUpdate(track(6));
    // One point counted, three freed: 1 - 3 is below zero, so a check for exactly zero would miss
    // it and keep the row.
    m_meta.model.removeTailPoints({{6, 3}});
    EXPECT_EQ(m_meta.model.rowCount(), 0);
}

// markDecimated() returns true when the update should be processed. For a known track it answers
// false, then true; after the addOrUpdate() of the processed one the cycle starts again with
// false.
TEST_F(TrackLabels, EverySecondUpdateOfAKnownTrackIsSkipped) {
    EXPECT_TRUE(m_meta.model.markDecimated(8)) << "an unknown track is processed";
    m_meta.model.addOrUpdate(track(8));
    m_changes.take();
    EXPECT_FALSE(m_meta.model.markDecimated(8));
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"changed 0 [275]"}));
    EXPECT_TRUE(m_meta.model.markDecimated(8));
    EXPECT_TRUE(m_changes.events().empty());
    m_meta.model.addOrUpdate(track(8));
    EXPECT_FALSE(m_meta.model.markDecimated(8));
}

// updateAutoHidden() takes the ids the filters let through, the ids they dropped, and whether to
// change labels. A label it hides gets state NONE together with the auto-hidden flag. That flag is
// what marks the label as one to bring back, so a NONE set by hand, without the flag, is left
// alone.
TEST_F(TrackLabels, FiltersHideAndShowLabelsButNotOnesTheOperatorHid) {
    m_meta.model.addOrUpdate(track(3));
    m_meta.model.addOrUpdate(track(5));
    m_meta.model.updateAutoHidden({3, 5}, {}, true);
    m_changes.take();

    m_meta.model.updateAutoHidden({5}, {}, true);
    EXPECT_EQ(stateOf(3), State::NONE);
    EXPECT_TRUE(autoHidden(3));
    EXPECT_EQ(valueOf(3, TrackMetaDataModel::DispStrRole).toString(), QString());
    EXPECT_EQ(m_changes.take(),
              (std::vector<std::string>{"changed 0 [260]", "changed 0 [272]", "changed 0 [274]"}));

    m_meta.model.updateAutoHidden({3, 5}, {}, true);
    EXPECT_EQ(stateOf(3), State::SHORT);
    EXPECT_FALSE(autoHidden(3));
    EXPECT_EQ(valueOf(3, TrackMetaDataModel::DispStrRole).toString(), QStringLiteral("R2.003"));

    // Hidden by hand: the label stays hidden whatever the filters do.
    setState(3, State::NONE);
    m_meta.model.updateAutoHidden({5}, {}, true);
    m_meta.model.updateAutoHidden({3, 5}, {}, true);
    EXPECT_EQ(stateOf(3), State::NONE);
    EXPECT_FALSE(autoHidden(3));

    // Without `apply` only the dropped tracks without a row are counted.
    m_changes.take();
    // Track 3 has a row and isn't counted; 90 and 91 are. count() stays at 2 rows and totalCount()
    // is 2 + 2 = 4.
    m_meta.model.updateAutoHidden({}, {3, 90, 91}, false);
    EXPECT_TRUE(m_changes.events().empty());
    EXPECT_EQ(m_meta.model.count(), 2);
    EXPECT_EQ(m_meta.model.totalCount(), 4);
    // Even an empty list resets the count of dropped tracks, so the total falls back to the 2
    // rows.
    m_meta.model.removeTailPoints({});
    EXPECT_EQ(m_meta.model.totalCount(), 2);
}

TEST_F(TrackLabels, ANewMaskRebuildsEveryLabelAndAnnouncesOnlyTheText) {
    m_meta.model.addOrUpdate(track(1));
    m_meta.model.addOrUpdate(track(2));
    setState(2, State::NONE);
    m_changes.take();
    m_meta.model.setMetaDataMask(bit(0) | bit(3));
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"changed 0 [274]", "changed 1 [274]"}));
    EXPECT_EQ(valueOf(1, TrackMetaDataModel::DispStrRole).toString(), QStringLiteral("R2.001\nRng: 1235 m"));
    EXPECT_EQ(valueOf(2, TrackMetaDataModel::DispStrRole).toString(), QString());
}

TEST_F(TrackLabels, TheViewsWriteOnlyLabelStatesAndFlagsOfExistingRows) {
    m_meta.model.addOrUpdate(track(1));
    const QModelIndex row = m_meta.model.index(0);
    EXPECT_TRUE(m_meta.model.flags(row).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(m_meta.model.flags(QModelIndex()), Qt::NoItemFlags);
    m_changes.take();

    EXPECT_FALSE(m_meta.model.setData(m_meta.model.index(1), 1, TrackMetaDataModel::StateRole));
    EXPECT_FALSE(m_meta.model.setData(QModelIndex(), 1, TrackMetaDataModel::StateRole));
    // The numbers 3 and -1 lie just outside the three states. toInt() turns the text into 0 unless
    // its ok flag is read, so a range check on the number alone doesn't notice the failed
    // conversion.
    for (const QVariant& bad : {QVariant(3), QVariant(-1), QVariant(QStringLiteral("full"))}) {
        EXPECT_FALSE(m_meta.model.setData(row, bad, TrackMetaDataModel::StateRole))
            << bad.toString().toStdString();
    }
    EXPECT_TRUE(m_changes.events().empty());
    EXPECT_EQ(stateOf(1), State::SHORT);

    // Other roles are not written, but the call is answered like the others.
    EXPECT_TRUE(m_meta.model.setData(row, 99.0, TrackMetaDataModel::RangeRole));
    EXPECT_FLOAT_EQ(value(0, TrackMetaDataModel::RangeRole).toFloat(), 1234.5f);
}

TEST_F(TrackLabels, ClearDropsEveryRowInOneReset) {
    m_meta.model.addOrUpdate(track(1));
    m_meta.model.addOrUpdate(track(2));
    m_changes.take();
    m_meta.model.clear();
    EXPECT_EQ(m_changes.take(), std::vector<std::string>{"reset"});
    EXPECT_EQ(m_meta.model.rowCount(), 0);
}

} // namespace
} // namespace kelda::test
