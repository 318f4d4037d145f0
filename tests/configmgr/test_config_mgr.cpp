/*
 * Drives the configuration manager's state chart by sending it request events, then checks the
 * response, the dialogs sent to the GUI manager, the change indications sent to all receivers, the
 * log and the bytes on disk. The fixture wires the manager to probes that only record; one helper
 * sends a request and waits for its answer, and others filter the records. Records pile up until a
 * test clears them, so each count covers everything since the last clear. The Config singleton is
 * shared by the whole process: tests blank it before a simulated start so that what appears there
 * came from that start. A start is accepted only in the reset state, so tables that start the
 * manager in every row end each row with a reset.
 */
#include "common/FrameworkTest.h"
#include "configfile/WorkFolder.h"

#include "config/Config.h"
#include "controllers/ConfigMgr.h"
#include "events/ConfigMgrBackupReq.h"
#include "events/ConfigMgrBackupRsp.h"
#include "events/ConfigMgrInitReq.h"
#include "events/ConfigMgrInitRsp.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/ConfigMgrResetReq.h"
#include "events/ConfigMgrResetRsp.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "events/GuiMgrDialogReq.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

using namespace kelda;
using namespace kelda::test;

namespace {

// These are relative paths such as ../SysConfig.json, and the expected log lines and dialog texts
// below spell them out in that form. Changing a default location therefore also means changing
// those literals.
const QString kSys = Config::sysConfigPath();
const QString kRadar = Config::defaultRadarConfigPath();
const QString kPlayback = Config::playbackRadarConfigPath();
// Both texts are compared with whole dialog messages, so a change of wording in the manager has to
// be repeated here.
const char* const kSaveFailed = "Failed to save configuration to JSON files.";
const char* const kInvalidFile = "Invalid radar configuration file.\nCurrent configuration is unchanged.";

// Equality is judged on the two JSON forms, so a difference in something that neither form holds
// goes unnoticed. Both are needed because the settings are split between the system file and the
// radar file.
bool sameConfig(const Config& a, const Config& b) {
    return sysJson(a) == sysJson(b) && radarJson(a) == radarJson(b);
}

// The configuration manager with fakes of everyone it talks to: the supervisor, the GUI manager and
// the eight radar managers, each a probe chart that records what it receives.
class ConfigMgrTest : public ::testing::Test {
protected:
    ConfigMgrTest() {
        *Config::getInstance() = Config();
        // Gives RadarMgr0 to RadarMgr3, then RadarOrvMgr0 to RadarOrvMgr3. The vector keeps that
        // order, and the update test relies on it when it checks the order in which receivers were
        // told.
        for (const char* base : {"RadarMgr", "RadarOrvMgr"}) {
            for (int slot = 0; slot < 4; ++slot) {
                m_radars.push_back(
                    std::make_unique<ProbeController>(QString::fromLatin1(base) + QString::number(slot), 1));
            }
        }
        // Every probe is started before the manager, so all receivers are running by the time it
        // can send anything.
        m_sys.start();
        m_gui.start();
        for (auto& radar : m_radars) {
            radar->start();
        }
        m_mgr.start();
    }

    // Sends the request from `from` and returns the response of class Rsp that comes back.
    template <typename Rsp> Rsp request(ProbeController& from, Event& req) {
        // Remembers how much was recorded before sending, so that the search below skips answers
        // of the same class left over from earlier requests.
        const size_t before = from.model(0).m_received.size();
        from.send(req, QStringLiteral("ConfigMgr"), 0);
        // A default-built response is enough to learn the event name to wait for.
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
        // The function returns a value, so it cannot use a fatal assertion; after a timeout the
        // failure is already recorded and an empty response lets the caller go on.
        if (!found) {
            return Rsp();
        }
        const Rsp rsp = decoded<Rsp>(*found);
        // A matching sequence number ties the answer to this very request, and the receiver check
        // shows it was addressed to the requester.
        EXPECT_EQ(rsp.getSeq(), req.getSeq());
        EXPECT_EQ(rsp.getReceiver(), from.getName());
        return rsp;
    }

    // The expected origin depends on the request: successful init, reset and update answers carry
    // "(Unspecified)", while load and backup answers name "ConfigMgr" on success too. The failures
    // checked in these tests all name "ConfigMgr".
    void expectStatus(const StatusEvent& rsp, const char* status, const char* reason, const char* origin) {
        EXPECT_EQ(rsp.getStatus(), status);
        EXPECT_EQ(rsp.getReason(), reason);
        EXPECT_EQ(rsp.getOrigin(), origin);
    }

    // Expects SUCCESS whatever the files were like: unusable files are reported by dialog and log,
    // not by the status. The fatal assertion leaves only this helper, so the calling test still
    // runs on after a failure here.
    void init() {
        ConfigMgrInitReq req;
        expectStatus(request<ConfigMgrInitRsp>(m_sys, req), "SUCCESS", "NONE", "(Unspecified)");
        ASSERT_TRUE(m_mgr.getChart().isActive(QStringLiteral("initialized")));
    }

    // Takes the chart back to the state in which a start is accepted. The helper does not touch
    // the singleton, so a test that must prove a value was read from disk blanks it between this
    // call and init().
    void reset() {
        ConfigMgrResetReq req;
        expectStatus(request<ConfigMgrResetRsp>(m_sys, req), "SUCCESS", "NONE", "(Unspecified)");
        ASSERT_TRUE(m_mgr.getChart().isActive(QStringLiteral("reset")));
    }

    // Valid files at the default locations, the configuration they hold returned.
    Config writeValidFiles() {
        // The returned object is what the files were made from, so a test can compare the
        // singleton with it without reading the disk again.
        Config config = defaultConfig();
        config.fpgaVersion = QStringLiteral("B1b");
        m_work.writeDefaults(config);
        return config;
    }

    // The pointers lead into the probe's own record. Use them before that record is cleared or
    // receives more, and fetch them again afterwards.
    std::vector<const ProbeModel::Received*> receivedBy(ProbeController& probe, const char* name) {
        std::vector<const ProbeModel::Received*> out;
        for (const auto& r : probe.model(0).m_received) {
            if (r.event.name() == QLatin1String(name)) {
                out.push_back(&r);
            }
        }
        return out;
    }

    // Collects every dialog since the GUI record was last cleared and checks title and button flag
    // of each on the way. An empty list thus means the operator was told nothing in that time.
    QStringList dialogs() {
        QStringList texts;
        for (const auto* r : receivedBy(m_gui, "GuiMgrDialogReq")) {
            const auto dialog = decoded<GuiMgrDialogReq>(*r);
            EXPECT_EQ(dialog.getTitle(), "Config Error");
            EXPECT_EQ(dialog.getButtonFlag(), 0x40400);
            texts << dialog.getMessage();
        }
        return texts;
    }

    // The one ConfigMgrUpdateInd of the last change that each of the nine receivers holds, GUI manager first.
    std::vector<ConfigMgrUpdateInd> updateIndications() {
        std::vector<ConfigMgrUpdateInd> out;
        std::vector<ProbeController*> receivers{&m_gui};
        for (auto& radar : m_radars) {
            receivers.push_back(radar.get());
        }
        // A count other than one is recorded as a failure but does not stop the loop. A receiver
        // without an indication is left out, so the result can be shorter than nine and callers
        // must make sure of the count before indexing.
        for (ProbeController* receiver : receivers) {
            const auto got = receivedBy(*receiver, "ConfigMgrUpdateInd");
            EXPECT_EQ(got.size(), 1u) << receiver->getName().toStdString();
            if (!got.empty()) {
                out.push_back(decoded<ConfigMgrUpdateInd>(*got.back()));
            }
        }
        return out;
    }

    // Adds up all nine receivers, so one change gives 9 and two changes without a clear in between
    // give 18. The sum does not show who got what; updateIndications() checks that there is one
    // for each.
    int indicationCount() {
        int count = static_cast<int>(receivedBy(m_gui, "ConfigMgrUpdateInd").size());
        for (auto& radar : m_radars) {
            count += static_cast<int>(receivedBy(*radar, "ConfigMgrUpdateInd").size());
        }
        return count;
    }

    WorkFolder m_work; // first: the manager's files and log land in its folder
    ProbeController m_sys{QStringLiteral("SysMgr"), 1};
    ProbeController m_gui{QStringLiteral("GuiMgr"), 1};
    // Held by pointer so that each probe keeps its address while the vector grows.
    std::vector<std::unique_ptr<ProbeController>> m_radars;
    // Declared last and therefore destroyed first, while the probes and the work folder still
    // exist.
    ConfigMgr m_mgr{QStringLiteral("ConfigMgr")};
};

} // namespace

TEST_F(ConfigMgrTest, InitOnAFreshMachineWritesDefaultsThatTheNextInitReadsBack) {
    init();
    EXPECT_EQ(dialogs(), QStringList{"Missing or invalid JSON configuration files.\n\n"
                                     "Default configuration files have been created.\n"});
    // Exactly these two files: with nothing there to save, no backup may appear.
    EXPECT_EQ(m_work.files(), QStringList({"RadarConfig/RadarConfig.json", "SysConfig.json"}));
    EXPECT_TRUE(sameConfig(*Config::getInstance(), defaultConfig()));
    EXPECT_EQ(Config::getInstance()->application.logLevel, 3u);

    // A restart reads the written files without complaint.
    const QByteArray sysBefore = m_work.read(kSys);
    reset();
    *Config::getInstance() = Config();
    init();
    // The record was not cleared, so the one dialog is still that of the first start and the
    // second start added none.
    EXPECT_EQ(dialogs().size(), 1);
    EXPECT_TRUE(m_work.logLines().contains("TRACE: Load config ../SysConfig.json successful"));
    EXPECT_TRUE(sameConfig(*Config::getInstance(), defaultConfig()));
    // Unchanged bytes show that the second start did not rewrite a file it could read.
    EXPECT_EQ(m_work.read(kSys), sysBefore);
}

TEST_F(ConfigMgrTest, InitWithValidFilesLoadsThemAndAppliesTheirLogSettings) {
    Config files = defaultConfig();
    // Level 1 differs from the 3 that a start on defaults gives, so a silent fall back to the
    // defaults would be caught below.
    files.application.logLevel = 1;
    files.application.logMask = 0x3e;
    m_work.writeDefaults(files);
    init();
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_TRUE(sameConfig(*Config::getInstance(), files));
    EXPECT_EQ(Config::getInstance()->application.logLevel, 1u);
    EXPECT_EQ(Config::getInstance()->application.logMask, 0x3eu);
}

TEST_F(ConfigMgrTest, InitWithUnusableFilesBacksThemUpAndSaysWhere) {
    // One row per set of starting files. The dialog must name the file at fault, while the number
    // of backups depends on how many files existed, not on how many were at fault.
    struct Case {
        const char* what;
        QByteArray sys, radar; // empty: no such file
        QString problem;       // the file and why, as the dialog names them
        QString listHeading;
        int backups;
    };
    const QByteArray validSys = QJsonDocument(sysJson(defaultConfig())).toJson();
    // In the first row the key is present but its value is not acceptable, and there is no radar
    // file, which leaves one file to back up. In the second the system file is valid, yet it is
    // backed up too, because the defaults replace both files together.
    const std::vector<Case> cases = {
        {"only an invalid system file", "{\"sysConfigVersion\": 1}", "",
         "../SysConfig.json is unusable: missing or invalid key \"sysConfigVersion\"",
         "Original file is backed up to:\n", 1},
        {"both files, the radar file invalid", validSys, "[]",
         "../RadarConfig/RadarConfig.json is unusable: not a JSON object",
         "Original files are backed up to:\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rows may run within one second: earlier backups would take this row's names.
        QDir root(m_work.path(".."));
        // The pattern matches the system file and its timestamped copies alike. A leftover copy
        // from the same second would push this row's backup to a name ending in _1, which the name
        // check further down does not accept.
        for (const QString& name : root.entryList({"SysConfig*.json"}, QDir::Files)) {
            root.remove(name);
        }
        QDir(m_work.path(Config::radarConfigFolder())).removeRecursively();
        m_work.write(kSys, c.sys);
        if (!c.radar.isEmpty()) {
            m_work.write(kRadar, c.radar);
        }
        // Drops the previous row's dialog, so that exactly one can be demanded below.
        m_gui.model(0).m_received.clear();
        *Config::getInstance() = Config();
        init();

        const QStringList texts = dialogs();
        // Fatal, because the next steps index the first text.
        ASSERT_EQ(texts.size(), 1);
        const QString prefix = "Missing or invalid JSON configuration files.\n\n" + c.problem +
                               "\n\nDefault configuration files have been created.\n" + c.listHeading;
        ASSERT_TRUE(texts[0].startsWith(prefix)) << texts[0].toStdString();
        // After the heading comes one path per line with no closing line break: "a\nb" splits into
        // 2 entries, whereas "a\nb\n" would give 3 and fail the count.
        const QStringList backups = texts[0].mid(prefix.size()).split('\n');
        ASSERT_EQ(backups.size(), c.backups);
        // The system file's backup is listed first and the radar file's second. Each must hold the
        // original bytes, including content that is not a valid configuration.
        EXPECT_EQ(m_work.read(backups[0]), c.sys);
        EXPECT_TRUE(QRegularExpression("^\\.\\./SysConfig_[-0-9T]+\\.json$").match(backups[0]).hasMatch());
        if (c.backups == 2) {
            EXPECT_EQ(m_work.read(backups[1]), c.radar);
            EXPECT_TRUE(QRegularExpression("^\\.\\./RadarConfig/RadarConfig_[-0-9T]+\\.json$")
                            .match(backups[1])
                            .hasMatch());
        }
        // The defaults replaced the originals and read back.
        Config back;
        // Loading the system path also brings in the radar file that it names, so this single call
        // proves both new files readable.
        EXPECT_TRUE(back.load(kSys));
        EXPECT_TRUE(sameConfig(back, defaultConfig()));
        EXPECT_TRUE(
            m_work.logLines().contains("WARN : ***Load SysConfig and RadarConfig ../SysConfig.json failed"));
        // The next row's init() would be refused with reason STATE if the manager were still
        // initialized.
        reset();
    }
}

TEST_F(ConfigMgrTest, InitThatCannotWriteTheDefaultsDoesNotClaimItDid) {
    // A file where the radar folder belongs: nothing to back up, and nowhere to write the radar file.
    m_work.write(Config::radarConfigFolder(), QByteArray("not a folder"));
    init();
    EXPECT_EQ(dialogs(),
              QStringList{"Missing or invalid JSON configuration files.\n\n"
                          "Default configuration is in use but could not be saved to JSON files.\n"});
    // The defaults are live although nothing could be stored.
    EXPECT_TRUE(sameConfig(*Config::getInstance(), defaultConfig()));
    // The system file is not written on its own: without the radar file it would name something
    // that does not exist.
    EXPECT_FALSE(m_work.exists(kSys));
    EXPECT_EQ(m_work.read(Config::radarConfigFolder()), "not a folder");
}

// Every way a configuration file can be unusable at start-up: no byte the operator wrote is lost,
// the log names the file and why, and what is written reads back at the next start.
TEST_F(ConfigMgrTest, UnusableFilesAtStartUpLoseNothing) {
    const QByteArray validSys = QJsonDocument(sysJson(defaultConfig())).toJson();
    const QByteArray validRadar = QJsonDocument(radarJson(defaultConfig())).toJson();
    QByteArray huge = validRadar;
    // Pads the valid JSON with blanks to one byte over the limit: for a file of n bytes, 4194304 -
    // n + 1 blanks give 4194305. Trailing blanks are legal JSON, so size is the only thing wrong
    // with it.
    huge.append(QByteArray(Config::MAX_FILE_BYTES - huge.size() + 1, ' '));
    Config hostile = defaultConfig();
    // If the path were logged as it is, the text after the line break would start a log line of
    // its own beginning with "WARN : forged". The loop below looks for exactly that.
    hostile.application.radarConfigPath = "../RadarConfig/x\nWARN : forged.json";
    const QByteArray hostileSys = QJsonDocument(sysJson(hostile)).toJson();
    const QString sysUnusable = "WARN : SysConfig file ../SysConfig.json is unusable: ";
    const QString radarUnusable = "WARN : RadarConfig file ../RadarConfig/RadarConfig.json is unusable: ";
    const QString created = "Default configuration files have been created.\n";
    // Used where no copy could be made: the originals then stay in place and the defaults live
    // only in memory.
    const QString keptHeading = "Default configuration is in use for this run only. These files kept their "
                                "content, because no backup of them could be made:\n";

    // Each row prepares its own files in an emptied folder; the checks in the loop are shared, and
    // the flags choose between the two permitted outcomes, replaced after a backup or left in
    // place.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString logged; // the start of the line that names the file
        QString dialog; // a part of the dialog text
        bool written;   // the defaults replaced the files
        bool readable;  // false: a case that needs a file the process cannot read
    };
    const std::vector<Case> cases = {
        {"damaged radar file",
         [&] {
             m_work.write(kSys, validSys);
             m_work.write(kRadar, QByteArray("{\"radars\": ["));
         },
         radarUnusable + "not valid JSON: ", created, true, true},
        {"empty system file",
         [&] {
             // The radar file is valid here, so the fault lies in the empty system file alone.
             // Empty is reported as broken JSON, not as a missing file.
             m_work.write(kSys, QByteArray());
             m_work.write(kRadar, validRadar);
         },
         sysUnusable + "not valid JSON: ", created, true, true},
        {"radar file far larger than any configuration",
         [&] {
             m_work.write(kSys, validSys);
             m_work.write(kRadar, huge);
         },
         radarUnusable + "larger than 4194304 bytes", created, true, true},
        {"radar file that is no plain file and would block a reader",
         [&] {
             m_work.write(kSys, validSys);
             QDir().mkpath(Config::radarConfigFolder());
             // Opening a pipe for reading waits until someone opens it for writing, and nobody
             // does here. The manager has to look at the kind of file before opening it, or this
             // start would hang.
             ASSERT_EQ(::mkfifo(QFile::encodeName(m_work.path(kRadar)).constData(), 0600), 0);
         },
         radarUnusable + "not a regular file",
         keptHeading + "../RadarConfig/RadarConfig.json: not a regular file", false, true},
        {"system file without read permission",
         [&] {
             m_work.write(kSys, QByteArray("{}"));
             // Write permission alone means the content can be neither loaded nor copied, so the
             // file has to stay where it is.
             QFile::setPermissions(m_work.path(kSys), QFileDevice::WriteOwner);
         },
         sysUnusable, keptHeading + "../SysConfig.json: ", false, false},
        {"radar folder that cannot be made",
         [&] {
             // The system file is invalid and the radar file has nowhere to go. The system file
             // must then keep its bytes, since a complete set of defaults cannot be stored.
             m_work.write(kSys, QByteArray("{}"));
             m_work.write(Config::radarConfigFolder(), QByteArray("not a folder"));
         },
         sysUnusable + "missing or invalid key \"sysConfigVersion\"", "could not be saved to JSON files",
         false, true},
        {"backup names taken",
         [&] {
             m_work.write(kSys, QByteArray("{\"sysConfigVersion\": 1}"));
             // Occupies the backup names of this second and the next two, so a start that happens
             // within that time finds its name taken. The dialog must then show a name ending in
             // _1.json, and the files holding "earlier" count as originals that must survive as
             // well.
             const QDateTime now = QDateTime::currentDateTime();
             for (int s = 0; s < 3; ++s) {
                 m_work.write("../SysConfig" + now.addSecs(s).toString(Config::BACKUP_SUFFIX_FORMAT) +
                                  ".json",
                              QByteArray("earlier"));
             }
         },
         sysUnusable + "missing or invalid key \"sysConfigVersion\"", "_1.json", true, true},
        {"radar path with a line break",
         [&] {
             // The JSON itself is well formed; the start must reject the value of the path key,
             // not the syntax.
             m_work.write(kSys, hostileSys);
             m_work.write(kRadar, validRadar);
         },
         sysUnusable + "missing or invalid key \"radarConfigPath\"", created, true, true},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder between rows. The System filter is needed to list the pipe left by an
        // earlier row, and the log stays because the test reads on in it from a remembered
        // position.
        for (const QString& name :
             QDir(m_work.path(".."))
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name != "log" && name != "bin") {
                QFileInfo info(m_work.path("../" + name));
                // A link to a folder is removed as a link; recursing through it would delete what
                // it points to.
                info.isDir() && !info.isSymLink() ? QDir(info.filePath()).removeRecursively()
                                                  : QFile::remove(info.filePath());
            }
        }
        c.prepare();
        // A superuser can open the file in spite of its permissions, so the row could not show
        // anything and is skipped. Leaving the loop body here needs no reset, because this row has
        // not started the manager yet.
        if (!c.readable && QFile(m_work.path(kSys)).open(QIODevice::ReadOnly)) {
            std::cout << "skipped: " << c.what << " (this user reads any file)\n";
            continue;
        }
        // Notes for both paths whether something exists and whether it is a regular file. A pipe
        // gives (true, false); had it been replaced by a written file, the pair would become
        // (true, true).
        auto kinds = [&] {
            std::vector<std::pair<bool, bool>> out;
            for (const QString& path : {kSys, kRadar}) {
                const QFileInfo info(m_work.path(path));
                out.emplace_back(info.exists(), info.isFile());
            }
            return out;
        };
        const auto kindsBefore = kinds();
        // Snapshot of every file after the row's preparation, keyed by name, to be searched for by
        // content after the start.
        std::map<QString, QByteArray> originals;
        for (const QString& file : m_work.files()) {
            originals[file] = m_work.read("../" + file);
        }
        m_gui.model(0).m_received.clear();
        *Config::getInstance() = Config();
        // The log keeps growing over all rows, so only what is added after this count belongs to
        // this start.
        const int linesBefore = m_work.logLines().size();
        init();

        const QStringList lines = m_work.logLines().mid(linesBefore);
        // Compares only the beginning of a line, because the rest can hold detail, such as the
        // parser's message, that the table leaves open.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(c.logged);
        })) << lines.join('\n').toStdString();
        for (const QString& line : lines) {
            EXPECT_FALSE(line.startsWith("WARN : forged")) << "a file forged a log line";
        }
        const QStringList texts = dialogs();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].contains(c.dialog)) << texts[0].toStdString();
        // Whatever happened to the files, the run itself goes on with the defaults.
        EXPECT_TRUE(sameConfig(*Config::getInstance(), defaultConfig()));

        // Every byte the operator wrote survives: in place, or in a backup holding the same bytes.
        std::vector<QByteArray> now;
        for (const QString& file : m_work.files()) {
            now.push_back(m_work.read("../" + file));
        }
        // Looks for the bytes under any name, since a backup has a new one. Where the defaults
        // were not written, the stricter check applies: the same bytes under the same name.
        for (const auto& [file, bytes] : originals) {
            EXPECT_NE(std::find(now.begin(), now.end(), bytes), now.end())
                << file.toStdString() << " was lost";
            if (!c.written) {
                EXPECT_EQ(m_work.read("../" + file), bytes) << file.toStdString() << " was replaced";
            }
        }
        if (!c.written) {
            EXPECT_EQ(kinds(), kindsBefore) << "a file that is no plain file was replaced";
        }

        // Only rows whose files were replaced can show a clean restart; in the others the unusable
        // file is still there.
        if (c.written) {
            // The next start reads back what was written, without a word to the operator.
            reset();
            m_gui.model(0).m_received.clear();
            *Config::getInstance() = Config();
            init();
            EXPECT_TRUE(dialogs().isEmpty());
            EXPECT_TRUE(sameConfig(*Config::getInstance(), defaultConfig()));
        }
        reset();
    }
}

// A number that its field cannot hold costs that field only: it reads as 0 with one ERROR line, the
// start-up dialog names it, the rest of the set-up is the file's, and the files stay byte for byte as
// they were (no backup, no automatic write, not even the one that clears kinematics outside engineering
// mode). Numbers that the per-field reading takes (a negative unsigned one) are no fault at all.
TEST_F(ConfigMgrTest, ValuesTheirFieldsCannotHoldReadAsZeroAndTheRestIsUsed) {
    // The second run adds a setting that a start normally clears and writes back to the files.
    // With an unfitting value present, that write must not happen either.
    for (const bool kinematics : {false, true}) {
        SCOPED_TRACE(kinematics ? "with kinematics in product mode" : "plain");
        Config files = defaultConfig();
        files.fpgaVersion = QStringLiteral("B1b");
        files.radars[1].general.label = QStringLiteral("Kept");
        files.globalMasks.rcsMin = -7;
        files.dataPortEnable.kinematics = kinematics;
        ZoneMaskConfig mask;
        mask.name = QStringLiteral("Mast");
        files.radars[0].zoneMasks = {mask};
        QJsonObject radar = radarJson(files);
        // Puts the values straight into the JSON, since a Config field could not carry them; a
        // number in the path picks an array element. 70000 is above the 65535 of a 16-bit port,
        // and 1e39 is beyond the largest float, about 3.4e38. The -5 is the counterexample that
        // must not be reported.
        auto set = [&](const QStringList& path, const char* key, const QJsonValue& v) {
            radar = withValueAt(radar, path, key, v);
        };
        set({"outputTranslation"}, "talvexPort", 70000);
        set({"display", "classifier"}, "classDeclarationThreshold", -5);
        set({"radars", "0", "zoneMasks", "0"}, "maskType", 300);
        set({"radars", "2", "physical"}, "altitudeMeter", 1e39);
        m_work.write(kSys, sysJson(files));
        m_work.write(kRadar, QJsonDocument(radar).toJson());
        const QByteArray sysBefore = m_work.read(kSys);
        const QByteArray radarBefore = m_work.read(kRadar);

        m_gui.model(0).m_received.clear();
        *Config::getInstance() = Config();
        const int linesBefore = m_work.logLines().size();
        init();

        // Three values are named and the -5 is not. The two from the radar entries come before the
        // port, which is not the order in which the test put them in.
        EXPECT_EQ(
            dialogs(),
            QStringList{"These values in the configuration files do not fit their fields and "
                        "read as 0. The files stay as they are until you change the configuration, which "
                        "writes these fields as 0.\n"
                        "maskType (300)\naltitudeMeter (1e+39)\ntalvexPort (70000)"});
        const QStringList lines = m_work.logLines().mid(linesBefore);
        QStringList errors;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(errors),
                     [](const QString& l) { return l.startsWith("ERROR"); });
        const QString tail = " in config: it does not fit its field and reads as 0";
        EXPECT_EQ(errors, QStringList({"ERROR: Out of range maskType (300)" + tail,
                                       "ERROR: Out of range altitudeMeter (1e+39)" + tail,
                                       "ERROR: Out of range talvexPort (70000)" + tail}));
        // The load still counts as successful, so neither defaults nor backups come into play.
        EXPECT_TRUE(lines.contains("TRACE: Load config ../SysConfig.json successful"));

        const Config* config = Config::getInstance();
        EXPECT_EQ(config->outputTranslation.talvexPort, 0);
        // A neighbour in the same group as the zeroed port keeps its value, which shows that only
        // the single field is lost.
        EXPECT_EQ(config->outputTranslation.brenvoPort, 55556);
        // -5 wraps around in 32 unsigned bits: 4294967296 - 5 = 4294967291, which is 0xFFFFFFFB.
        EXPECT_EQ(config->display.classifier.classDeclarationThreshold, 0xFFFFFFFBu);
        ASSERT_EQ(config->radars.size(), 4);
        ASSERT_EQ(config->radars[0].zoneMasks.size(), 1);
        EXPECT_EQ(config->radars[0].zoneMasks[0].maskType, 0);
        EXPECT_EQ(config->radars[0].zoneMasks[0].name, "Mast");
        EXPECT_EQ(config->radars[2].physical.altitudeMeter, 0.0f);
        EXPECT_EQ(config->radars[2].physical.headingDegree, 20.0f);
        EXPECT_EQ(config->radars[1].general.label, "Kept");
        EXPECT_EQ(config->fpgaVersion, "B1b");
        EXPECT_EQ(config->globalMasks.rcsMin, -7);
        // False in both runs: for this run the setting is cleared in memory, even when the file on
        // disk still says true.
        EXPECT_FALSE(config->dataPortEnable.kinematics);

        EXPECT_EQ(m_work.files(), QStringList({"RadarConfig/RadarConfig.json", "SysConfig.json"}));
        EXPECT_EQ(m_work.read(kSys), sysBefore);
        EXPECT_EQ(m_work.read(kRadar), radarBefore);

        // A correction the start makes on its own is used for this run but does not write the zeros
        // over the operator's values; the operator's own change does.
        auto corrected = std::make_shared<Config>(*Config::getInstance());
        corrected->dataRecordEnable.recordingFolder = QStringLiteral("../RadarData");
        // The second argument marks the change as one the program made by itself, which is what
        // makes the manager hold back from the files.
        ConfigMgrUpdateReq automatic(corrected, true);
        // FAIL with reason FILE speaks of the saving only; the next check shows that the change is
        // in force all the same.
        expectStatus(request<ConfigMgrUpdateRsp>(m_gui, automatic), "FAIL", "FILE", "ConfigMgr");
        EXPECT_EQ(Config::getInstance()->dataRecordEnable.recordingFolder, QStringLiteral("../RadarData"));
        EXPECT_EQ(m_work.files(), QStringList({"RadarConfig/RadarConfig.json", "SysConfig.json"}));
        EXPECT_EQ(m_work.read(kSys), sysBefore);
        EXPECT_EQ(m_work.read(kRadar), radarBefore);
        // Still only the dialog from the start: holding back this write is not announced again.
        EXPECT_EQ(dialogs().size(), 1);
        // Nothing differs from the live configuration, yet a request without the mark is enough to
        // have the files written, now with the zeros in them.
        ConfigMgrUpdateReq operatorChange(std::make_shared<Config>(*Config::getInstance()));
        expectStatus(request<ConfigMgrUpdateRsp>(m_gui, operatorChange), "SUCCESS", "CONFIG",
                     "(Unspecified)");
        EXPECT_NE(m_work.read(kRadar), radarBefore);
        reset();
    }
}

// Clearing kinematics outside engineering mode is a change the operator did not make: the files are
// replaced only once a byte-identical copy of each lies beside it.
TEST_F(ConfigMgrTest, KinematicsStaysOnlyInEngineeringMode) {
    // Only the mode differs between the two passes, so it alone decides whether the flag is
    // cleared and the files are rewritten.
    for (const char* mode : {"product", "engineering"}) {
        SCOPED_TRACE(mode);
        Config files = defaultConfig();
        files.application.appMode = QString::fromLatin1(mode);
        files.dataPortEnable.kinematics = true;
        files.dataRecordEnable.kinematics = false;
        m_work.writeDefaults(files);
        // Hand-written: a key of no record and a layout of the operator's own survive in the copy.
        QJsonObject edited = radarJson(files);
        edited.insert("operatorNote", "mast B");
        m_work.write(kRadar, QJsonDocument(edited).toJson(QJsonDocument::Compact));
        const QByteArray sysBefore = m_work.read(kSys);
        const QByteArray radarBefore = m_work.read(kRadar);
        const QStringList filesBefore = m_work.files();
        *Config::getInstance() = Config();
        init();

        const bool engineering = files.application.appMode == "engineering";
        const Config* config = Config::getInstance();
        EXPECT_EQ(config->dataPortEnable.kinematics, engineering);
        EXPECT_FALSE(config->dataRecordEnable.kinematics);
        // Reads the files again, because the live value alone would not show whether the
        // correction reached the disk.
        Config back;
        ASSERT_TRUE(back.load(kSys));
        EXPECT_EQ(back.dataPortEnable.kinematics, engineering);
        if (engineering) {
            EXPECT_EQ(m_work.read(kRadar), radarBefore);
            // The list was taken after this pass wrote its files, so copies left by the product
            // pass are in it and do not disturb the comparison.
            EXPECT_EQ(m_work.files(), filesBefore);
        } else {
            // The 2 in the pattern is the first digit of the year in a copy's timestamp.
            // SysConfig.json has no underscore and so does not match.
            const QStringList sysCopies = QDir("..").entryList({"SysConfig_2*.json"}, QDir::Files);
            const QStringList radarCopies =
                QDir(Config::radarConfigFolder()).entryList({"RadarConfig_2*.json"}, QDir::Files);
            ASSERT_EQ(sysCopies.size(), 1);
            ASSERT_EQ(radarCopies.size(), 1);
            EXPECT_EQ(m_work.read("../" + sysCopies.first()), sysBefore);
            EXPECT_EQ(m_work.read(Config::radarConfigFolder() + '/' + radarCopies.first()), radarBefore);
            EXPECT_NE(m_work.read(kRadar), radarBefore);
        }
        reset();
    }
}

TEST_F(ConfigMgrTest, UpdateTellsEveryoneTheOldConfigurationBeforeAnswering) {
    const Config before = writeValidFiles();
    init();

    // The request carries a separate object. Editing the singleton directly would change the old
    // state before the manager could take its snapshot.
    auto staging = std::make_shared<Config>(*Config::getInstance());
    // One top-level value and one inside a radar entry, so the comparison at the end covers both
    // levels.
    staging->fpgaVersion = QStringLiteral("A1a");
    staging->radars[2].general.label = QStringLiteral("North");
    // A requester of its own: each chart takes its queued events in one go, so only charts that
    // receive one event each show the order in which they were sent.
    ConfigMgrUpdateReq req(staging);
    expectStatus(request<ConfigMgrUpdateRsp>(m_sys, req), "SUCCESS", "CONFIG", "(Unspecified)");
    // The answer can be handled by its probe before the other probes have worked through their own
    // queues, so the full count has to be waited for.
    ASSERT_TRUE(waitFor([&] { return indicationCount() == 9; }));

    const auto indications = updateIndications();
    ASSERT_EQ(indications.size(), 9u);
    for (const auto& ind : indications) {
        // Compares pointers, not contents: all receivers must share the same object.
        EXPECT_EQ(ind.getOldConfig(), indications[0].getOldConfig()); // one shared snapshot
        EXPECT_EQ(ind.getSender(), "ConfigMgr");
    }
    ASSERT_TRUE(indications[0].getOldConfig());
    EXPECT_TRUE(sameConfig(*indications[0].getOldConfig(), before));
    // By now the singleton holds the new configuration, so a pointer to it would show receivers
    // the new state as the old one.
    EXPECT_NE(indications[0].getOldConfig().get(), Config::getInstance());

    // GuiMgr, RadarMgr0 to 3, RadarOrvMgr0 to 3, then the response.
    std::vector<int> order{receivedBy(m_gui, "ConfigMgrUpdateInd")[0]->ordinal};
    for (auto& radar : m_radars) {
        order.push_back(receivedBy(*radar, "ConfigMgrUpdateInd")[0]->ordinal);
    }
    order.push_back(receivedBy(m_sys, "ConfigMgrUpdateRsp")[0]->ordinal);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

    EXPECT_TRUE(sameConfig(*Config::getInstance(), *staging));
    Config back;
    ASSERT_TRUE(back.load(kSys));
    EXPECT_TRUE(sameConfig(back, *staging));
    // A successful save is silent; dialogs are kept for trouble.
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(ConfigMgrTest, UpdateThatCannotBeSavedFailsAndKeepsTheFiles) {
    writeValidFiles();
    init();
    const QByteArray sysBefore = m_work.read(kSys);
    const QByteArray radarBefore = m_work.read(kRadar);

    auto staging = std::make_shared<Config>(*Config::getInstance());
    staging->fpgaVersion = QStringLiteral("A1a");
    staging->application.radarConfigPath = QStringLiteral("../RadarConfig/Blocked.json");
    // A folder with the name of the target file makes writing the radar file impossible while the
    // path itself still looks acceptable.
    ASSERT_TRUE(QDir().mkpath(staging->application.radarConfigPath));
    ConfigMgrUpdateReq req(staging);
    expectStatus(request<ConfigMgrUpdateRsp>(m_gui, req), "FAIL", "FILE", "ConfigMgr");
    EXPECT_EQ(dialogs(), QStringList{kSaveFailed});
    // The system file must not change either, or it would already name a radar file that was never
    // written.
    EXPECT_EQ(m_work.read(kSys), sysBefore);
    EXPECT_EQ(m_work.read(kRadar), radarBefore);
    // The change is live for this run; the receivers were told about it.
    EXPECT_TRUE(sameConfig(*Config::getInstance(), *staging));
    EXPECT_TRUE(waitFor([&] { return indicationCount() == 9; }));
}

// A change the operator did not make (a start correcting the files) replaces them only once a copy of
// each, byte for byte, lies beside it; without such a copy the files stay as they are and the operator
// is told.
TEST_F(ConfigMgrTest, AnAutomaticUpdateCopiesTheFilesBeforeReplacingThem) {
    writeValidFiles();
    init();
    const QByteArray sysBefore = m_work.read(kSys);
    const QByteArray radarBefore = m_work.read(kRadar);
    auto staging = std::make_shared<Config>(*Config::getInstance());
    staging->dataRecordEnable.recordingFolder = QStringLiteral("../Elsewhere");
    ConfigMgrUpdateReq req(staging, true);
    expectStatus(request<ConfigMgrUpdateRsp>(m_gui, req), "SUCCESS", "CONFIG", "(Unspecified)");
    // Matches only timestamped copies, so exactly one hit for each file means one copy was made
    // and the live files are not counted.
    const QStringList sysCopies = QDir(QStringLiteral("..")).entryList({"SysConfig_2*.json"}, QDir::Files);
    const QStringList radarCopies =
        QDir(Config::radarConfigFolder()).entryList({"RadarConfig_2*.json"}, QDir::Files);
    ASSERT_EQ(sysCopies.size(), 1);
    ASSERT_EQ(radarCopies.size(), 1);
    EXPECT_EQ(m_work.read(QStringLiteral("../") + sysCopies.first()), sysBefore);
    EXPECT_EQ(m_work.read(Config::radarConfigFolder() + QLatin1Char('/') + radarCopies.first()), radarBefore);
    // Read from disk to show that the replacement did take place after the copying.
    Config back;
    ASSERT_TRUE(back.load(kSys));
    EXPECT_EQ(back.dataRecordEnable.recordingFolder, QStringLiteral("../Elsewhere"));
    EXPECT_TRUE(dialogs().isEmpty());

    // A radar file that cannot be copied (a pipe, not a regular file) is not replaced.
    const QString radarPath = Config::getInstance()->application.radarConfigPath;
    // Swaps the live radar file for a pipe, which cannot be copied byte for byte.
    ASSERT_TRUE(QFile::remove(radarPath));
    ASSERT_EQ(::mkfifo(QFile::encodeName(radarPath).constData(), 0600), 0);
    // Taken anew, because the first update has rewritten the system file since the earlier
    // snapshot.
    const QByteArray sysNow = m_work.read(kSys);
    auto again = std::make_shared<Config>(*Config::getInstance());
    again->dataRecordEnable.recordingFolder = QStringLiteral("../RadarData");
    ConfigMgrUpdateReq blocked(again, true);
    expectStatus(request<ConfigMgrUpdateRsp>(m_gui, blocked), "FAIL", "FILE", "ConfigMgr");
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_TRUE(dialogs().first().contains(QStringLiteral("no backup of them could be made")))
        << dialogs().first().toStdString();
    // The system file could have been copied, but both files are kept or replaced together, so one
    // that cannot be copied holds back the other.
    EXPECT_EQ(m_work.read(kSys), sysNow);
    EXPECT_FALSE(QFileInfo(radarPath).isFile()); // still the pipe
    // Live for this run all the same.
    EXPECT_EQ(Config::getInstance()->dataRecordEnable.recordingFolder, QStringLiteral("../RadarData"));
}

TEST_F(ConfigMgrTest, InvalidLoadChangesNothing) {
    const Config before = writeValidFiles();
    init();
    // Well-formed JSON whose "radars" is an object instead of a list, so only a check of the
    // content can reject it.
    m_work.write("../RadarConfig/Broken.json", QByteArray("{\"radars\": {}}"));
    // Holds a valid radar configuration, which leaves the file name's ending as the sole reason
    // for refusal.
    m_work.write("../notes.txt", QJsonDocument(radarJson(before)).toJson());
    // Recognisable bytes that a premature copy from the source would overwrite.
    m_work.write("../RadarConfig/Target.json", QByteArray("target"));
    struct Case {
        const char* what;
        QString filePath, copyFrom;
    };
    const std::vector<Case> cases = {
        {"invalid file", "../RadarConfig/Broken.json", ""},
        {"missing file", "../RadarConfig/None.json", ""},
        {"a file that is not .json, even when valid", "../notes.txt", ""},
        {"invalid source is not copied", "../RadarConfig/Target.json", "../RadarConfig/Broken.json"},
        {"missing source", "../RadarConfig/Target.json", "../RadarConfig/None.json"},
    };
    const QStringList filesBefore = m_work.files();
    const QByteArray sysBefore = m_work.read(kSys);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_gui.model(0).m_received.clear();
        ConfigMgrLoadReq req(c.filePath, c.copyFrom);
        expectStatus(request<ConfigMgrLoadRsp>(m_gui, req), "FAIL", "CONFIG", "ConfigMgr");
        EXPECT_EQ(dialogs(), QStringList{kInvalidFile});
        // A count of zero says something only after events still under way have had time to
        // arrive.
        settle();
        EXPECT_EQ(indicationCount(), 0);
        EXPECT_TRUE(receivedBy(m_gui, "ConfigMgrLoadInd").empty());
        EXPECT_TRUE(sameConfig(*Config::getInstance(), before));
        EXPECT_EQ(m_work.read(kSys), sysBefore);
        EXPECT_EQ(m_work.read("../RadarConfig/Target.json"), "target");
        // No backup, copy or new file may come from a refused load.
        EXPECT_EQ(m_work.files(), filesBefore);
    }
}

TEST_F(ConfigMgrTest, LoadOfThePlaybackFileKeepsTheLivePathAndReportsInOrder) {
    const Config live = writeValidFiles();
    Config playback = live;
    playback.fpgaVersion = QStringLiteral("PLAY");
    m_work.write(kPlayback, radarJson(playback));
    init();
    const QByteArray playbackBytes = m_work.read(kPlayback);

    // The second round starts with the playback file already current. Remembering simply the
    // previous path would now store the playback path as the one to return to and lose the live
    // one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "from the live file" : "again while it is current");
        // Without this clearing, the second round would count 18 indications and the recorded
        // names would hold both rounds.
        m_gui.model(0).m_received.clear();
        for (auto& radar : m_radars) {
            radar->model(0).m_received.clear();
        }
        const Config previous = *Config::getInstance();
        ConfigMgrLoadReq req(kPlayback, QString());
        expectStatus(request<ConfigMgrLoadRsp>(m_gui, req), "SUCCESS", "NONE", "ConfigMgr");
        ASSERT_TRUE(waitFor([&] { return indicationCount() == 9; }));
        // A load announces itself and answers before the change indications go out, the reverse of
        // an update, where the answer comes last.
        EXPECT_EQ(m_gui.model(0).receivedNames(),
                  QStringList({"ConfigMgrLoadInd", "ConfigMgrLoadRsp", "ConfigMgrUpdateInd"}));
        EXPECT_TRUE(sameConfig(*updateIndications()[0].getOldConfig(), previous));

        const Config* config = Config::getInstance();
        EXPECT_EQ(config->fpgaVersion, "PLAY");
        EXPECT_EQ(config->application.radarConfigPath, kPlayback);
        // The path to go back to stays the live file in both rounds.
        EXPECT_EQ(config->application.radarConfigPathBackup, kRadar);
        // Only the system file is written.
        EXPECT_EQ(m_work.read(kPlayback), playbackBytes);
        // The system file on disk does name the playback file, so the return to the live file
        // after a restart cannot come from this key alone.
        EXPECT_EQ(m_work.readJson(kSys).value("application").toObject().value("radarConfigPath").toString(),
                  kPlayback);
    }

    // A restart during playback goes back to the live file.
    reset();
    // The singleton is not blanked here; the version check below would still catch a start that
    // kept the playback values.
    init();
    EXPECT_EQ(Config::getInstance()->fpgaVersion, live.fpgaVersion);
    EXPECT_EQ(Config::getInstance()->application.radarConfigPath, kRadar);
}

TEST_F(ConfigMgrTest, LoadWithASourceCopiesItOnlyOnceItProvedValid) {
    const Config live = writeValidFiles();
    init();
    Config recorded = live;
    recorded.fpgaVersion = QStringLiteral("REC");
    m_work.write("../rec/RadarConfig_2025-03-07T091502.json", radarJson(recorded));
    // Old content at the target, so that the byte comparison below proves a real copy.
    m_work.write(kPlayback, QByteArray("stale"));

    // The second argument names the source to copy over the first before it becomes current.
    ConfigMgrLoadReq req(kPlayback, QStringLiteral("../rec/RadarConfig_2025-03-07T091502.json"));
    expectStatus(request<ConfigMgrLoadRsp>(m_gui, req), "SUCCESS", "NONE", "ConfigMgr");
    EXPECT_EQ(m_work.read(kPlayback), m_work.read("../rec/RadarConfig_2025-03-07T091502.json"));
    EXPECT_EQ(Config::getInstance()->fpgaVersion, "REC");
    EXPECT_EQ(Config::getInstance()->application.radarConfigPath, kPlayback);
}

// A radar file loaded while the console runs is taken as one read at start: a value its field cannot hold
// reads as 0 with one ERROR line and is named to the operator, and a change the console makes of itself
// is used for the run but not written over the file; the operator's own change is.
TEST_F(ConfigMgrTest, ALoadedFileWithAValueItsFieldCannotHoldIsTakenAsAtStart) {
    struct Case {
        const char* what;
        QString filePath, copyFrom;
    };
    // The first row opens a file in place and the second copies one in first; both must be treated
    // alike from there on.
    const std::vector<Case> cases = {
        {"opened from the settings", "../RadarConfig/Geo.json", ""},
        {"copied in for playback", kPlayback, "../rec/RadarConfig_2025-03-07T091502.json"},
    };
    const Config live = writeValidFiles();
    init();
    Config geo = live;
    geo.display.map = QStringLiteral("GeoTIFFImport");
    const QByteArray geoBytes =
        QJsonDocument(withValueAt(radarJson(geo), {"outputTranslation"}, "talvexPort", 70000)).toJson();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes to the place the load reads from: the file itself, or the source when there is
        // one.
        m_work.write(c.copyFrom.isEmpty() ? c.filePath : c.copyFrom, geoBytes);
        m_gui.model(0).m_received.clear();
        const int linesBefore = m_work.logLines().size();
        ConfigMgrLoadReq load(c.filePath, c.copyFrom);
        expectStatus(request<ConfigMgrLoadRsp>(m_gui, load), "SUCCESS", "NONE", "ConfigMgr");

        EXPECT_EQ(
            dialogs(),
            QStringList{"These values in the configuration files do not fit their fields and "
                        "read as 0. The files stay as they are until you change the configuration, which "
                        "writes these fields as 0.\ntalvexPort (70000)"});
        EXPECT_EQ(m_work.logLines().mid(linesBefore).filter(QRegularExpression("^ERROR")),
                  QStringList{"ERROR: Out of range talvexPort (70000) in config: it does not fit its field "
                              "and reads as 0"});
        EXPECT_EQ(Config::getInstance()->outputTranslation.talvexPort, 0);
        // The unfitting number is still in the file. In the second row this also shows that the
        // source was copied as bytes and not rewritten from the parsed values.
        EXPECT_EQ(m_work.read(c.filePath), geoBytes);

        const QStringList filesBefore = m_work.files();
        const QByteArray sysBefore = m_work.read(kSys);
        auto corrected = std::make_shared<Config>(*Config::getInstance());
        corrected->display.map = QStringLiteral("EsriSatellite");
        ConfigMgrUpdateReq automatic(corrected, true);
        expectStatus(request<ConfigMgrUpdateRsp>(m_gui, automatic), "FAIL", "FILE", "ConfigMgr");
        EXPECT_EQ(Config::getInstance()->display.map, "EsriSatellite");
        EXPECT_EQ(m_work.read(c.filePath), geoBytes);
        EXPECT_EQ(m_work.read(kSys), sysBefore);
        // No backups either: an automatic change that is held back leaves the folder alone.
        EXPECT_EQ(m_work.files(), filesBefore);

        auto operatorChange = std::make_shared<Config>(*Config::getInstance());
        // The operator gives the field a fitting value, so the saved file no longer contains an
        // unfitting one.
        operatorChange->outputTranslation.talvexPort = 5000;
        ConfigMgrUpdateReq change(operatorChange);
        expectStatus(request<ConfigMgrUpdateRsp>(m_gui, change), "SUCCESS", "CONFIG", "(Unspecified)");
        Config back;
        ASSERT_TRUE(back.load(kSys));
        EXPECT_EQ(back.outputTranslation.talvexPort, 5000);
    }
}

// The console reloads its radar file on its own (leaving playback, the reset): a file whose values read
// as 0 is named once in a run, and again only when another file, or the same file holding other such
// values, is loaded. The guard against automatic writes holds after every load of it.
TEST_F(ConfigMgrTest, AFileWithValuesReadAsZeroIsNamedOnceInARun) {
    const QString zeroedText = QStringLiteral(
        "These values in the configuration files do not fit their fields and read as 0. The files stay as "
        "they are until you change the configuration, which writes these fields as 0.\n");
    Config files = defaultConfig();
    const QByteArray liveBytes =
        QJsonDocument(withValueAt(radarJson(files), {"outputTranslation"}, "talvexPort", 70000)).toJson();
    m_work.write(kSys, sysJson(files));
    m_work.write(kRadar, liveBytes);
    const QString other = QStringLiteral("../RadarConfig/Other.json");
    // Another file with another number, 80000 instead of 70000, so the dialog text shows which of
    // the two was meant.
    const QByteArray otherBytes =
        QJsonDocument(withValueAt(radarJson(files), {"outputTranslation"}, "talvexPort", 80000)).toJson();
    m_work.write(other, otherBytes);

    init();
    EXPECT_EQ(dialogs(), QStringList{zeroedText + "talvexPort (70000)"});

    // Loads a file, tries an automatic change on top and returns the dialogs of both steps. An
    // empty list therefore means that neither the load nor the write held back said anything.
    auto load = [&](const QString& path) {
        m_gui.model(0).m_received.clear();
        ConfigMgrLoadReq req(path, QString());
        expectStatus(request<ConfigMgrLoadRsp>(m_gui, req), "SUCCESS", "NONE", "ConfigMgr");
        // A change the console makes of itself is never written over such a file.
        auto automatic = std::make_shared<Config>(*Config::getInstance());
        automatic->display.map = QStringLiteral("EsriStreet");
        ConfigMgrUpdateReq update(automatic, true);
        expectStatus(request<ConfigMgrUpdateRsp>(m_gui, update), "FAIL", "FILE", "ConfigMgr");
        return dialogs();
    };
    const QStringList filesBefore = m_work.files();
    // Written another way, it is still the same file.
    for (const QString& same : {kRadar, QStringLiteral("../RadarConfig/../RadarConfig/RadarConfig.json")}) {
        SCOPED_TRACE(same.toStdString());
        EXPECT_EQ(load(same), QStringList());
        EXPECT_EQ(m_work.read(kRadar), liveBytes);
    }
    EXPECT_EQ(m_work.files(), filesBefore);

    EXPECT_EQ(load(other), QStringList{zeroedText + "talvexPort (80000)"});
    EXPECT_EQ(load(other), QStringList());
    // Going back to the first file stays quiet although another was named in between, so more than
    // the latest file is remembered.
    EXPECT_EQ(load(kRadar), QStringList());
    EXPECT_EQ(m_work.read(kRadar), liveBytes);
    EXPECT_EQ(m_work.read(other), otherBytes);

    // The same file holding another such value is named again, and so is the same value once the
    // operator's save has written the file without it.
    const QByteArray changed =
        QJsonDocument(withValueAt(radarJson(files), {"outputTranslation"}, "talvexPort", 90000)).toJson();
    m_work.write(kRadar, changed);
    // The path is known but the value went from 70000 to 90000, which is enough to be told again.
    EXPECT_EQ(load(kRadar), QStringList{zeroedText + "talvexPort (90000)"});
    EXPECT_EQ(m_work.read(kRadar), changed);
    // The operator's save writes the field as 0, and with that the earlier notice for this file no
    // longer counts.
    ConfigMgrUpdateReq operatorChange(std::make_shared<Config>(*Config::getInstance()));
    expectStatus(request<ConfigMgrUpdateRsp>(m_gui, operatorChange), "SUCCESS", "CONFIG", "(Unspecified)");
    EXPECT_NE(m_work.read(kRadar), changed);
    // Restores the same bytes with 90000. Without the save in between, this load would have been a
    // silent repetition.
    m_work.write(kRadar, changed);
    EXPECT_EQ(load(kRadar), QStringList{zeroedText + "talvexPort (90000)"});
}

TEST_F(ConfigMgrTest, LoadThatCannotWriteTheSystemFileChangesNothing) {
    const Config before = writeValidFiles();
    init();
    Config other = before;
    other.fpgaVersion = QStringLiteral("OTHER");
    m_work.write("../RadarConfig/Other.json", radarJson(other));
    // The system file's place is taken by a folder from here on.
    ASSERT_TRUE(QFile::remove(m_work.path(kSys)));
    ASSERT_TRUE(QDir().mkpath(kSys));

    ConfigMgrLoadReq req(QStringLiteral("../RadarConfig/Other.json"), QString());
    // The radar file is valid, so the reason is FILE and not the CONFIG given for an unusable
    // file.
    expectStatus(request<ConfigMgrLoadRsp>(m_gui, req), "FAIL", "FILE", "ConfigMgr");
    EXPECT_EQ(dialogs(), QStringList{kSaveFailed});
    // Differs from an update: there a failed save leaves the change live, whereas a load that
    // cannot be recorded is dropped entirely.
    EXPECT_TRUE(sameConfig(*Config::getInstance(), before));
    settle();
    EXPECT_EQ(indicationCount(), 0);
    EXPECT_TRUE(m_work.logLines().contains("WARN : Failed to save system config"));
}

TEST_F(ConfigMgrTest, BackupWritesTheRequestsCopyAndLeavesTheSingletonAlone) {
    const Config before = writeValidFiles();
    init();
    auto copy = std::make_shared<Config>(*Config::getInstance());
    // The folder does not exist yet, so the backup has to create it, including the level above.
    ConfigMgrBackupReq req(copy, m_work.path("../recordings/run1/"));
    const auto rsp = request<ConfigMgrBackupRsp>(m_gui, req);
    expectStatus(rsp, "SUCCESS", "NONE", "ConfigMgr");
    // The answer carries the piece of file name shared by both files, leading underscore included:
    // _2025-03-07T091502 gives SysConfig_2025-03-07T091502.json.
    const QString suffix = rsp.getTimestamp();
    EXPECT_TRUE(QRegularExpression("^_\\d{4}-\\d\\d-\\d\\dT\\d{6}$").match(suffix).hasMatch())
        << suffix.toStdString();
    EXPECT_TRUE(m_work.exists("../recordings/run1/SysConfig" + suffix + ".json"));
    EXPECT_TRUE(m_work.exists("../recordings/run1/RadarConfig" + suffix + ".json"));
    EXPECT_TRUE(sameConfig(*Config::getInstance(), before));

    // A file where the folder should be.
    m_work.write("../blocked", QByteArray("x"));
    ConfigMgrBackupReq blocked(std::make_shared<Config>(before), m_work.path("../blocked"));
    const auto failed = request<ConfigMgrBackupRsp>(m_gui, blocked);
    expectStatus(failed, "FAIL", "FILE", "ConfigMgr");
    // An empty timestamp goes with the failure, so the requester gets no file names that do not
    // exist.
    EXPECT_TRUE(failed.getTimestamp().isEmpty());
    EXPECT_EQ(dialogs(), QStringList{"Failed to backup configuration files."});
    settle();
    // Neither the successful nor the failed backup is a change of configuration, so no receiver
    // hears of one.
    EXPECT_EQ(indicationCount(), 0);
}

TEST_F(ConfigMgrTest, RequestsOutsideTheInitialisedStateAreRefused) {
    writeValidFiles();
    // Sends each kind of request with usable contents, so the state is the only ground for
    // refusal. It is run twice, before the first start and again after a reset.
    auto refusedEverything = [&] {
        auto staging = std::make_shared<Config>(defaultConfig());
        ConfigMgrUpdateReq update(staging);
        expectStatus(request<ConfigMgrUpdateRsp>(m_gui, update), "FAIL", "STATE", "ConfigMgr");
        ConfigMgrLoadReq load(kRadar, QString());
        expectStatus(request<ConfigMgrLoadRsp>(m_gui, load), "FAIL", "STATE", "ConfigMgr");
        ConfigMgrBackupReq backup(staging, m_work.path("../b"));
        expectStatus(request<ConfigMgrBackupRsp>(m_gui, backup), "FAIL", "STATE", "ConfigMgr");
        EXPECT_FALSE(m_work.exists("../b"));
        settle();
        // The records are not cleared between the two runs, so the second zero also shows that the
        // start in between sent no change indication.
        EXPECT_EQ(indicationCount(), 0);
    };
    // Before initialisation nothing is read or written.
    const QByteArray sysBefore = m_work.read(kSys);
    refusedEverything();
    // The singleton is still the blank one from the fixture, although valid files were lying
    // ready.
    EXPECT_TRUE(Config::getInstance()->radars.isEmpty());
    reset(); // a reset request in reset is answered at once

    init();
    ConfigMgrInitReq again;
    expectStatus(request<ConfigMgrInitRsp>(m_sys, again), "FAIL", "STATE", "ConfigMgr");
    // A refused second start must not throw the chart out of its state.
    EXPECT_TRUE(m_mgr.getChart().isActive(QStringLiteral("initialized")));

    reset();
    // Taken after the reset, so the comparison below covers just the refused requests.
    const Config afterInit = *Config::getInstance();
    refusedEverything();
    EXPECT_TRUE(sameConfig(*Config::getInstance(), afterInit));
    // Compared with the bytes from the very beginning, which covers both refused rounds and the
    // start between them.
    EXPECT_EQ(m_work.read(kSys), sysBefore);
}

TEST_F(ConfigMgrTest, RequestsWithoutAConfigurationAreRefusedNotFollowed) {
    const Config before = writeValidFiles();
    init();
    const QByteArray sysBefore = m_work.read(kSys);
    // The missing configuration must be noticed before anything is read through the pointer, or
    // the manager would crash instead of answering.
    ConfigMgrUpdateReq update(nullptr);
    expectStatus(request<ConfigMgrUpdateRsp>(m_gui, update), "FAIL", "PARAMETER", "ConfigMgr");
    ConfigMgrBackupReq backup(nullptr, m_work.path("../b"));
    const auto rsp = request<ConfigMgrBackupRsp>(m_gui, backup);
    // A backup without a configuration is answered with reason FILE, like one that cannot be
    // written, while an update gives PARAMETER.
    expectStatus(rsp, "FAIL", "FILE", "ConfigMgr");
    EXPECT_TRUE(rsp.getTimestamp().isEmpty());
    settle();
    EXPECT_EQ(indicationCount(), 0);
    EXPECT_TRUE(sameConfig(*Config::getInstance(), before));
    EXPECT_EQ(m_work.read(kSys), sysBefore);
    // The request is turned down before the target folder is created.
    EXPECT_FALSE(m_work.exists("../b"));
}
