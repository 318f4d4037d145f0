/*
 * Runs the GUI manager in engineering mode against captured signals and real files, mainly to pin
 * how a label click becomes a JSON artifact. EngHarness brings the manager up, label() sends a
 * request through the model, and the result is read twice: as the text of the newLabelArtifact
 * signal and as the file named after that text's hash. The file checks compare the whole folder
 * listing, so they need the artifact folder to hold no labels when a harness starts. Further tests
 * cover label candidates, monitor serial numbers and the engineering panel button.
 */
#include "GuiMgrHarness.h"

#include "common/StalledPipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringListModel>

#include <optional>

namespace {

using namespace kelda;
using namespace kelda::test;

// The track time and the clock are 4877 ms apart, so code that takes one for the other cannot
// produce equal values by chance.
constexpr qint64 TRACK_TIME_MS = 1700000000123;
constexpr qint64 NOW_MS = 1700000005000;
const char* const ARTIFACT_FOLDER = "../RadarData/vidara_data";

// A file that cannot be opened reads as empty, just like an empty one. Callers that compare two
// results must first make sure that the expected side is not empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted by name, and empty if the folder does not exist, so tests can compare the full list
// without checking for the folder first.
QStringList artifactFiles() {
    return QDir(QString::fromLatin1(ARTIFACT_FOLDER))
        .entryList({QStringLiteral("LabelArtifact_*.json")}, QDir::Files, QDir::Name);
}

// The GUI manager in its main state in engineering mode (or not), with a fixed clock and a chosen class.
struct EngHarness {
    // The member h is already constructed when this body runs, so the configuration is changed
    // after the harness is built and before start() brings the manager up. The clock is also fixed
    // before start().
    explicit EngHarness(bool engineering = true, bool monitor = false) {
        Config* config = Config::getInstance();
        config->application.appMode =
            engineering ? QStringLiteral("engineering") : QStringLiteral("operational");
        config->application.radarMon = monitor;
        h.model().setClock([] { return NOW_MS; });
        h.start();
        h.raise("GuiToolbarCurrTimeDisableReq"); // the clock's ticks are not what this is about
        h.passFirstPolygonDraw();
        h.model().setSelectedLabel(QStringLiteral("uav/multirotor"));
        // Drops what the start-up emitted, so that counts and exact signal lists in the tests
        // begin with the test's own actions.
        h.m_signals.clear();
    }
    // Replaces the slot's whole radar information, not just the serial. A slot that never gets
    // this call stands for one without radar information in the source system test.
    void setSerial(uint32_t slot, const QString& serial) {
        h.m_sources[slot].m_info = std::make_shared<RadarInfo>(false);
        h.m_sources[slot].m_info->m_serialNumber = serial;
    }
    // Everything except slot and time is fixed here or in the constructor, so two calls with the
    // same arguments must give the same text and therefore the same hash. The time is a QVariant
    // so that a test can pass something that is not a number.
    void label(int slot, QVariant time = TRACK_TIME_MS) {
        h.model().generateLabel(time, 417, slot, QStringLiteral("5.2.2"));
        settle(20);
    }
    // Texts in the order they were emitted since the signal log was last cleared, repeats
    // included.
    QStringList artifacts() const {
        QStringList out;
        for (const QVariantList& args : h.m_signals.of(QStringLiteral("newLabelArtifact"))) {
            out << args.at(0).toString();
        }
        return out;
    }
    // Gives an empty object if there was no artifact, and a missing key then reads as an empty
    // string. Check the number of artifacts first wherever an empty value is a valid expectation.
    QJsonObject lastArtifact() const {
        const QStringList all = artifacts();
        return all.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(all.last().toUtf8()).object();
    }
    GuiMgrHarness h;
};

TEST(GuiMgrLabels, HashIsTheThirtyOneMultiplierOverUtf16Units) {
    // Each step multiplies by 31 and adds the next unit: 97 * 31 + 98 = 3105, then 3105 * 31 + 99
    // = 96354.
    EXPECT_EQ(GuiMgrModel::labelArtifactHash(QStringLiteral("abc")), 96354u);
    EXPECT_EQ(GuiMgrModel::labelArtifactHash(QString()), 0u);
    // Wraps modulo 2^32 rather than overflowing, and counts a non-ASCII unit by its UTF-16 value.
    EXPECT_EQ(GuiMgrModel::labelArtifactHash(QString(8, QLatin1Char('z'))), 2384944384u);
    // One UTF-16 unit gives 233. Hashing the two UTF-8 bytes 0xC3 and 0xA9 would give 195 * 31 +
    // 169 = 6214 instead.
    EXPECT_EQ(GuiMgrModel::labelArtifactHash(QString(QChar(0x00e9))), 0xe9u);
}

TEST(GuiMgrLabels, ArtifactMatchesTheGoldenFileAndEscapesARadarsSerial) {
    EngHarness e;
    // Quotes and a backslash in the serial must be escaped in the JSON text, and must come back
    // unchanged when lastArtifact() parses it.
    e.setSerial(2, QStringLiteral("KELDA-\"0042\"\\x"));
    e.label(2);

    const QByteArray golden = readFile(QStringLiteral(GUIMGR_GOLDEN_DIR "/LabelArtifact.json"));
    // Without this check a missing golden file would read as empty and could match an artifact
    // that was never written.
    ASSERT_FALSE(golden.isEmpty());
    // The expected name is derived from the golden text itself, decoded to UTF-16 first because
    // the hash runs over QString units rather than file bytes.
    const QString name = QStringLiteral("LabelArtifact_%1.json")
                             .arg(GuiMgrModel::labelArtifactHash(QString::fromUtf8(golden)));
    ASSERT_EQ(artifactFiles(), QStringList{name});
    EXPECT_EQ(readFile(QString::fromLatin1(ARTIFACT_FOLDER) + QLatin1Char('/') + name), golden);
    ASSERT_EQ(e.artifacts(), QStringList{QString::fromUtf8(golden)});
    EXPECT_EQ(e.lastArtifact().value(QStringLiteral("source_system_id")).toString(),
              QStringLiteral("KELDA-\"0042\"\\x"));
    EXPECT_EQ(e.h.m_signals.count("displayDialog"), 0);

    // The same click again gives the same text: the file is replaced in place, not duplicated.
    e.label(2);
    EXPECT_EQ(artifactFiles(), QStringList{name});
    EXPECT_EQ(e.artifacts().size(), 2);
}

TEST(GuiMgrLabels, SourceSystemPrefersTheMonitorSerialOnlyInMonitorModeAndWithRadarInformation) {
    struct Case {
        const char* name;
        bool monitor;
        const char* monitorSerial; // null: none typed
        const char* radarSerial;   // null: the slot has no radar information
        const char* expected;
    };
    // The radar information decides first: without it the result is empty, whatever was typed.
    // With it, a typed monitor serial wins in monitor mode, and the radar's own serial is used
    // otherwise.
    const Case cases[] = {
        {"monitor serial wins", true, "AB12-3456", "KELDA-000042", "AB12-3456"},
        {"empty monitor serial: the radar's own", true, nullptr, "KELDA-000042", "KELDA-000042"},
        {"no radar information: empty even with a monitor serial", true, "AB12-3456", nullptr, ""},
        {"outside monitor mode: the radar's own", false, nullptr, "KELDA-000042", "KELDA-000042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngHarness e(true, c.monitor);
        if (c.radarSerial != nullptr) {
            e.setSerial(1, QString::fromLatin1(c.radarSerial));
        }
        if (c.monitorSerial != nullptr) {
            e.h.model().setMonitorSerialNumber(1, QString::fromLatin1(c.monitorSerial));
        }
        e.label(1);
        // Needed for the case that expects an empty string, which lastArtifact() would also yield
        // if no label had been made.
        ASSERT_EQ(e.artifacts().size(), 1);
        EXPECT_EQ(e.lastArtifact().value(QStringLiteral("source_system_id")).toString(),
                  QString::fromLatin1(c.expected));
    }
}

TEST(GuiMgrLabels, RequestsTheBackEndCannotServeWriteNothing) {
    struct Case {
        const char* name;
        bool engineering;
        const char* selectedLabel;
        int slot;
        QVariant time;
    };
    // Each case breaks one condition of a request that is otherwise valid. Slots run from 0 to 3,
    // so -1 and 4 are the nearest values outside the range.
    const Case cases[] = {
        {"not in engineering mode", false, "uav", 0, TRACK_TIME_MS},
        {"no class selected", true, "", 0, TRACK_TIME_MS},
        {"slot below range", true, "uav", -1, TRACK_TIME_MS},
        {"slot above range", true, "uav", 4, TRACK_TIME_MS},
        {"track time not a number", true, "uav", 0, QStringLiteral("noon")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngHarness e(c.engineering);
        // Replaces the class that the EngHarness constructor selected; the empty string stands for
        // no selection.
        e.h.model().setSelectedLabel(QString::fromLatin1(c.selectedLabel));
        e.label(c.slot, c.time);
        EXPECT_TRUE(e.artifacts().isEmpty());
        EXPECT_TRUE(artifactFiles().isEmpty());
    }
}

TEST(GuiMgrLabels, AFolderOrFileThatCannotBeWrittenIsReportedAndAnotherLabelIsNeverOverwritten) {
    {
        SCOPED_TRACE("the data folder is blocked by a file");
        EngHarness e;
        // A plain file at the folder's own path keeps a directory of that name from being created.
        QFile blocker(QString::fromLatin1(ARTIFACT_FOLDER));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        e.label(0);
        EXPECT_TRUE(e.artifacts().isEmpty());
        const auto dialogs = e.h.m_signals.of(QStringLiteral("displayDialog"));
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].at(0).toString(), QStringLiteral("Label Artifact Warning"));
        EXPECT_EQ(dialogs[0].at(1).toString(),
                  QStringLiteral("The label artifact data folder cannot be created:\n") +
                      QString::fromLatin1(ARTIFACT_FOLDER));
        EXPECT_EQ(dialogs[0].at(2).toInt(), 0x400);
    }
    {
        SCOPED_TRACE("every name of the hash holds another file");
        EngHarness e;
        e.label(0);
        ASSERT_EQ(e.artifacts().size(), 1);
        const QString first =
            QString::fromLatin1(ARTIFACT_FOLDER) + QLatin1Char('/') + artifactFiles().first();
        const QString stem = first.chopped(int(qstrlen(".json")));
        const QByteArray other("{\n\t\"class_code\": \"bird\"\n}");
        // Fills the plain name and then _2 to _1000 with a different label, 1000 files in all, so
        // the next label of this hash finds no name to use and must not replace any of them.
        for (int count = 1; count <= 1000; ++count) {
            QFile file(count == 1 ? first : QStringLiteral("%1_%2.json").arg(stem).arg(count));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(other);
        }
        e.h.m_signals.clear();
        e.label(0);
        EXPECT_EQ(readFile(first), other);
        EXPECT_EQ(artifactFiles().size(), 1000);
        EXPECT_TRUE(e.artifacts().isEmpty());
        const auto dialogs = e.h.m_signals.of(QStringLiteral("displayDialog"));
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].at(1).toString(),
                  QStringLiteral("Unable to create label artifact file:\n") + first);
    }
    {
        SCOPED_TRACE("a pipe holds the name");
        EngHarness e;
        e.label(0);
        ASSERT_EQ(e.artifacts().size(), 1);
        const QString path =
            QString::fromLatin1(ARTIFACT_FOLDER) + QLatin1Char('/') + artifactFiles().first();
        ASSERT_TRUE(QFile::remove(path));
        // Opening a pipe for reading can block until a writer appears, so the manager has to see
        // that the name is no regular file before comparing contents. It then moves on to the _2
        // name.
        const StalledPipe pipe(path);
        ASSERT_TRUE(pipe.made());
        e.h.m_signals.clear();
        e.label(0);
        EXPECT_FALSE(pipe.rescued()) << "the comparison waited on the pipe";
        EXPECT_FALSE(QFileInfo(path).isFile());
        EXPECT_EQ(e.artifacts().size(), 1);
        EXPECT_TRUE(QFileInfo(path.chopped(int(qstrlen(".json"))) + QStringLiteral("_2.json")).isFile());
        EXPECT_EQ(e.h.m_signals.count("displayDialog"), 0);
    }
}

TEST(GuiMgrLabels, LabelsWhoseTextsHashAlikeAreAllKeptUnderNamesOfTheirOwn) {
    EngHarness e;
    // "Aa", "BB" and "C#" hash alike, and so do texts that differ only there.
    const auto label = [&e](const char* version) {
        e.h.model().generateLabel(TRACK_TIME_MS, 417, 0, QString::fromLatin1(version));
    };
    // These calls do not settle in between, so the checks below also require the artifact signal
    // to be emitted before generateLabel() returns.
    label("Aa");
    label("BB");
    ASSERT_EQ(e.artifacts().size(), 2);
    // The units agree because 65 * 31 + 97, 66 * 31 + 66 and 67 * 31 + 35 all give 2112. As the
    // rest of the text is the same, the full hashes agree too.
    const uint32_t hash = GuiMgrModel::labelArtifactHash(e.artifacts()[0]);
    ASSERT_EQ(GuiMgrModel::labelArtifactHash(e.artifacts()[1]), hash);
    const QString stem =
        QStringLiteral("%1/LabelArtifact_%2").arg(QString::fromLatin1(ARTIFACT_FOLDER)).arg(hash);
    // A file that is no label of ours keeps its name too: the next label passes it by.
    const QByteArray other("not a label");
    {
        QFile file(stem + QStringLiteral("_3.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(other);
    }
    label("C#");
    // Writing one of them again replaces its own file in place.
    label("BB");
    settle(20);

    EXPECT_EQ(e.h.m_signals.count("displayDialog"), 0);
    const QStringList texts = e.artifacts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[3], texts[1]);
    // Names are given out in order of arrival: "Aa" has the plain name, "BB" has _2, the foreign
    // file holds _3, and "C#" lands on _4. The second "BB" passes the plain name, finds its own
    // text at _2 and adds no fifth file.
    const std::pair<const char*, QByteArray> expected[] = {{".json", texts[0].toUtf8()},
                                                           {"_2.json", texts[1].toUtf8()},
                                                           {"_3.json", other},
                                                           {"_4.json", texts[2].toUtf8()}};
    for (const auto& [suffix, content] : expected) {
        SCOPED_TRACE(suffix);
        EXPECT_EQ(readFile(stem + QString::fromLatin1(suffix)), content);
    }
    EXPECT_EQ(artifactFiles().size(), 4);
}

TEST(GuiMgrLabels, OnlyAnIndexOfTheTaxonomyCanBeALabelCandidate) {
    EngHarness e;
    LabelModel* labels = e.h.model().getLabelModel();
    ASSERT_NE(labels, nullptr);
    QModelIndex top;
    // Looks for the first top-level entry that has children, since the candidate checked below is
    // a child. The loop stops as soon as top is valid.
    for (int row = 0; row < labels->rowCount() && !top.isValid(); ++row) {
        if (labels->hasChildren(labels->index(row, 0))) {
            top = labels->index(row, 0);
        }
    }
    ASSERT_TRUE(top.isValid());
    EXPECT_TRUE(e.h.model().isLabelCandidate(labels->index(0, 0, top)));
    // An index of another model, as a view could pass in, points at no node of the taxonomy.
    QStringListModel other(QStringList{QStringLiteral("uav")});
    EXPECT_FALSE(e.h.model().isLabelCandidate(other.index(0)));
    EXPECT_FALSE(e.h.model().isLabelCandidate(QModelIndex()));
}

TEST(GuiMgrMonitorSerials, StoredOnlyInMonitorModeForSlotsZeroToThree) {
    {
        EngHarness e(true, true);
        e.h.model().setMonitorSerialNumber(3, QStringLiteral("ABCD-1234"));
        e.h.model().setMonitorSerialNumber(4, QStringLiteral("XXXX-0000"));
        e.h.model().setMonitorSerialNumber(-1, QStringLiteral("XXXX-0000"));
        EXPECT_TRUE(e.h.model().isMonitorMode());
        EXPECT_EQ(e.h.model().getMonitorSerialNumber(3), QStringLiteral("ABCD-1234"));
        // Slots 0 to 2 were never set, and -1 and 4 were refused above; both read back as an empty
        // string.
        for (int slot : {0, 1, 2, -1, 4}) {
            EXPECT_EQ(e.h.model().getMonitorSerialNumber(slot), QString()) << slot;
        }
    }
    {
        EngHarness e(true, false);
        e.h.model().setMonitorSerialNumber(0, QStringLiteral("ABCD-1234"));
        EXPECT_EQ(e.h.model().getMonitorSerialNumber(0), QString());
    }
}

TEST(GuiMgrMonitorSerials, TooltipFollowsTheSlotsProductMode) {
    EngHarness e(true, true);
    // The staging copy decides, not the live configuration.
    e.h.model().resetStagingConfig();
    e.h.model().getStagingConfig()->radars[1].general.productMode = ProductModeId::BRENVO;
    e.h.model().getStagingConfig()->radars[2].general.productMode = ProductModeId::MIRAXA;
    // Live and staging now disagree on slot 2. Reading the live value would give the BRENVO
    // pattern there instead of 00XXXX.
    Config::getInstance()->radars[2].general.productMode = ProductModeId::BRENVO;
    EXPECT_EQ(e.h.model().getMonitorSerialNumberTooltip(1), QStringLiteral("BRXX-XXXX"));
    EXPECT_EQ(e.h.model().getMonitorSerialNumberTooltip(2), QStringLiteral("00XXXX"));
    EXPECT_EQ(e.h.model().getMonitorSerialNumberTooltip(4), QString());
}

TEST(GuiMgrEngPanel, TheToolbarButtonOpensAndClosesThePanel) {
    EngHarness e;
    EXPECT_TRUE(e.h.active("engPanelClosed"));
    e.h.raise("EngPanelBtnClicked");
    EXPECT_TRUE(e.h.active("engPanelOpened"));
    // An exact list, so any other signal emitted by the click would fail the test too.
    EXPECT_EQ(e.h.m_signals.emitted(), QStringList{QStringLiteral("openEngPanel")});
    e.h.m_signals.clear();
    e.h.raise("EngPanelBtnClicked");
    EXPECT_TRUE(e.h.active("engPanelClosed"));
    EXPECT_EQ(e.h.m_signals.emitted(), QStringList{QStringLiteral("closeEngPanel")});
    EXPECT_TRUE(e.h.model().getLabelModel() != nullptr);
}

} // namespace
