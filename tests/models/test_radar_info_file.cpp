/*
 * Saves RadarInfo objects to a JSON file and loads them back, checking the layout of the file, the
 * values that survive and the ways a file can be refused. The file holds an array "radarInfo" with
 * four entries, one per radar slot, and an empty object stands for a slot without a radar. Loading
 * picks one entry by slot number and derives waveform and options anew. A refused load must leave
 * the object as it was, which the tests check by filling it with marker values first. Paths are
 * relative to the temporary working folder that the base fixture makes current.
 */
#include "ModelsTestSupport.h"

#include "common/StalledPipe.h"
#include "common/Utilities.h"
#include "models/radarinfo/RadarInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <array>
#include <memory>

using kelda::RadarInfo;

namespace {

// saveRadarInfoFile puts this between "RadarInfo" and ".json" to form the file name.
const char* const SUFFIX = "_2024-05-06T142233";

// Provides sample radars, a marked object with its matching check, and a minimal valid entry that
// tests alter one key at a time.
class RadarInfoFileTest : public kelda::test::TempWorkDirTest {
protected:
    void SetUp() override {
        // Must come first: it makes the temporary folder current, and the relative path created
        // next has to land there.
        TempWorkDirTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("rec/vidara_data")));
        m_folder = QStringLiteral("rec/vidara_data");
        m_path = m_folder + QStringLiteral("/RadarInfo") + QLatin1String(SUFFIX) + QStringLiteral(".json");
    }

    // A Talvex radar filled through the parsers, so the raw reply and the derived values are set
    // as well. Firmware 17.6.C.0.A is exactly the gate of the global mask scan and still below
    // that of the CBIT status, which gives the round trip one option that is on and one that is
    // off.
    static std::shared_ptr<RadarInfo> talvex() {
        auto info = std::make_shared<RadarInfo>(false);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(info->parseIdn(QStringLiteral("CORVANE Corp. Talvex\r\nSerial Number: \"SN-01\"\r\n"
                                                  "MCU Firmware version: 17.6.C.0.A\r\n"
                                                  "FPGA Firmware version: 8.2\r\nFPGA ID: A3\r\n")));
        EXPECT_TRUE(info->parseSysParams(
            QStringLiteral("dV 0.4543\r\nnVelocities 0x80\r\nMAC 00:11:22:33:44:55\r\n")));
        return info;
    }

    // A Brenvo radar with its fields set directly, without a reply. Bundle 7.6.1 turns the zone
    // mask program on but leaves the class scores off.
    static std::shared_ptr<RadarInfo> brenvo() {
        auto info = std::make_shared<RadarInfo>(true);
        info->m_productMode = QStringLiteral("Brenvo");
        info->m_serialNumber = QStringLiteral("BR-7");
        info->m_hpsVersion = QStringLiteral("7.6.1");
        info->m_mac = QStringLiteral("66:77:88:99:AA:BB");
        info->m_accelCalibrated = true;
        return info;
    }

    // Marker values in every field a load may touch, so "changes nothing" is visible.
    static RadarInfo marked() {
        // The versions are set without deriving anything from them. FPGA 8.0 would give zero range
        // bin 64 and firmware 15.0 would turn the class scores off, so the constructor's 128 and
        // true would change if a refused load derived values after all.
        RadarInfo info(false);
        info.m_serialNumber = QStringLiteral("keep-serial");
        info.m_hpsVersion = QStringLiteral("15.0");
        info.m_fpgaVersion = QStringLiteral("8.0");
        info.m_dV = 2.5f;
        info.m_nVelocities = 77;
        info.m_idn = QStringLiteral("keep-idn");
        info.m_mac = QStringLiteral("keep-mac");
        info.m_productMode = QStringLiteral("Miraxa");
        info.m_accelCalibrated = true;
        return info;
    }

    // Counterpart of marked(): a field added to one needs its line in the other, or a change to it
    // goes unseen.
    static void expectMarked(const RadarInfo& info) {
        EXPECT_EQ(info.m_serialNumber, QStringLiteral("keep-serial"));
        EXPECT_EQ(info.m_hpsVersion, QStringLiteral("15.0"));
        EXPECT_EQ(info.m_fpgaVersion, QStringLiteral("8.0"));
        EXPECT_EQ(info.m_dV, 2.5f);
        EXPECT_EQ(info.m_nVelocities, 77u);
        EXPECT_EQ(info.m_idn, QStringLiteral("keep-idn"));
        EXPECT_EQ(info.m_mac, QStringLiteral("keep-mac"));
        EXPECT_EQ(info.m_productMode, QStringLiteral("Miraxa"));
        EXPECT_TRUE(info.m_accelCalibrated);
        // Derived values stay those of the constructor.
        EXPECT_EQ(info.m_waveform.m_zeroRangeBin, 128u);
        // Together with the zero range bin above, this catches a load that fails but has already
        // derived values from the version texts.
        EXPECT_TRUE(info.m_capabilityOption.m_classScoresOption);
    }

    // Holds just the six required keys; mac, productMode and accelCalibrated are optional and left
    // out. It returns a new object, so a test can change its copy freely.
    static QJsonObject validEntry() {
        return {{QStringLiteral("serialNumber"), QStringLiteral("S")},
                {QStringLiteral("hpsVersion"), QStringLiteral("16.0")},
                {QStringLiteral("fpgaVersion"), QStringLiteral("8.1")},
                {QStringLiteral("dV"), 0.5},
                {QStringLiteral("nVelocities"), 64},
                {QStringLiteral("idn"), QStringLiteral("I")}};
    }

    // Wraps the entries in the layout of a saved file. Each call overwrites the same file, so one
    // path must not be used for two contents at once.
    QString writeEntries(const QJsonArray& entries) {
        const QString path = workPath(QStringLiteral("entries.json"));
        writeFile(path, QJsonDocument(QJsonObject{{QStringLiteral("radarInfo"), entries}}).toJson());
        return path;
    }

    QString m_folder;
    QString m_path;
};

} // namespace

// Slots 0 and 2 are filled and 1 and 3 are null, so that an entry stored at the wrong position
// would be noticed.
TEST_F(RadarInfoFileTest, SaveAndLoadRoundTrip) {
    const std::shared_ptr<RadarInfo> slot0 = talvex();
    const std::shared_ptr<RadarInfo> slot2 = brenvo();
    ASSERT_TRUE(
        RadarInfo::saveRadarInfoFile({slot0, nullptr, slot2, nullptr}, m_folder, QLatin1String(SUFFIX)));

    RadarInfo loaded(false);
    ASSERT_TRUE(loaded.loadRadarInfoFile(m_path, 0));
    EXPECT_EQ(loaded.m_serialNumber, QStringLiteral("SN-01"));
    EXPECT_EQ(loaded.m_hpsVersion, slot0->m_hpsVersion);
    EXPECT_EQ(loaded.m_fpgaVersion, slot0->m_fpgaVersion);
    EXPECT_EQ(loaded.m_dV, slot0->m_dV); // the float survives widening and narrowing exactly
    // The reply gave this count as 0x80; the file carries the number, not the text.
    EXPECT_EQ(loaded.m_nVelocities, 128u);
    EXPECT_EQ(loaded.m_idn, slot0->m_idn); // line breaks included
    EXPECT_EQ(loaded.m_mac, slot0->m_mac);
    EXPECT_EQ(loaded.m_productMode, QStringLiteral("Talvex"));
    EXPECT_FALSE(loaded.m_accelCalibrated);
    EXPECT_EQ(loaded.m_waveform.m_zeroRangeBin, 64u); // derived again from the FPGA version
    // Version 17.6.C.0.A sits exactly on this gate, while the CBIT gate at 17.7.C.0.11 is still
    // out of reach.
    EXPECT_TRUE(loaded.m_capabilityOption.m_globalMaskScanOption);
    EXPECT_FALSE(loaded.m_capabilityOption.m_cbitStatusOption);

    // A Brenvo entry derives its options as a Brenvo radar, whatever the instance was made for.
    RadarInfo loadedBrenvo(false);
    ASSERT_TRUE(loadedBrenvo.loadRadarInfoFile(m_path, 2));
    EXPECT_EQ(loadedBrenvo.m_serialNumber, QStringLiteral("BR-7"));
    EXPECT_EQ(loadedBrenvo.productModeId(), 2);
    EXPECT_TRUE(loadedBrenvo.m_accelCalibrated);
    EXPECT_TRUE(loadedBrenvo.m_capabilityOption.m_zoneMaskProgramOption);
    EXPECT_FALSE(loadedBrenvo.m_capabilityOption.m_classScoresOption);

    // The slots saved as null hold an empty object. Loading one fails for lack of the required
    // keys and must not touch the target.
    for (uint32_t empty : {1u, 3u}) {
        RadarInfo info = marked();
        EXPECT_FALSE(info.loadRadarInfoFile(m_path, empty));
        expectMarked(info);
    }
}

TEST_F(RadarInfoFileTest, FileLayoutAndNoSecrets) {
    const QString privileged = dummySecret("priv");
    const QString sysOld = dummySecret("old");
    // The password file lies in the credential folder beside the working folder, where the object
    // looks for it. Its contents are made up for each run.
    writeFile(credPath(QStringLiteral("radar-passwords.json")),
              QJsonDocument(QJsonObject{{QStringLiteral("privilegedCommand"), privileged},
                                        {QStringLiteral("sysParamOldFirmware"), sysOld}})
                  .toJson());
    const std::shared_ptr<RadarInfo> slot1 = brenvo();
    slot1->m_dV = 0.908617f;
    slot1->m_idn = QStringLiteral("line one\r\nline two");
    // Passwords that were used stay out of the file.
    ASSERT_EQ(slot1->defaultCommandPassword(), privileged);
    // Both passwords have to be read before saving; if they had not been loaded, their absence
    // from the file would prove nothing.
    ASSERT_EQ(slot1->sysParamPassword(), sysOld);

    // Numbers are written the same way under a comma-decimal locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bool saved =
        RadarInfo::saveRadarInfoFile({nullptr, slot1, nullptr, nullptr}, m_folder, QLatin1String(SUFFIX));
    // Restored before the ASSERT, which would leave the test at once on failure and keep the
    // German default for the tests that follow.
    QLocale::setDefault(previous);
    ASSERT_TRUE(saved);

    const QByteArray bytes = readFile(m_path);
    EXPECT_TRUE(bytes.contains("\n    \"radarInfo\": [")) << "written indented";
    // The float 0.908617 becomes a double before it is written, so its nearest binary value shows
    // up in full digits. Reading it back and narrowing it gives the same float.
    EXPECT_TRUE(bytes.contains("\"dV\": 0.9086170196533203"));
    // Stored as a string, not as a JSON bool. The loader accepts exactly this form and reads a
    // bool as false.
    EXPECT_TRUE(bytes.contains("\"accelCalibrated\": \"true\""));
    EXPECT_FALSE(bytes.contains(privileged.toUtf8()));
    EXPECT_FALSE(bytes.contains(sysOld.toUtf8()));

    const QJsonArray entries =
        QJsonDocument::fromJson(bytes).object().value(QStringLiteral("radarInfo")).toArray();
    // Four entries even with a single radar, because the position in the array is the slot number.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries.at(0).toObject().isEmpty());
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the order
    // of insertion. A key added to the file has to be added here too.
    EXPECT_EQ(entries.at(1).toObject().keys(),
              (QStringList{"accelCalibrated", "dV", "fpgaVersion", "hpsVersion", "idn", "mac", "nVelocities",
                           "productMode", "serialNumber"}));
    EXPECT_EQ(entries.at(1).toObject().value(QStringLiteral("idn")).toString(), slot1->m_idn);
    EXPECT_TRUE(entries.at(2).toObject().isEmpty());
    EXPECT_TRUE(entries.at(3).toObject().isEmpty());
}

// Saving without a connected radar still succeeds and writes a file of the usual shape, but no
// slot of it can be loaded.
TEST_F(RadarInfoFileTest, NoConnectedSlotWritesFourEmptyEntries) {
    ASSERT_TRUE(RadarInfo::saveRadarInfoFile({}, m_folder, QLatin1String(SUFFIX)));
    const QJsonArray entries =
        QJsonDocument::fromJson(readFile(m_path)).object().value(QStringLiteral("radarInfo")).toArray();
    ASSERT_EQ(entries.size(), 4);
    for (uint32_t slot = 0; slot < 4; ++slot) {
        EXPECT_TRUE(entries.at(static_cast<int>(slot)).toObject().isEmpty());
        RadarInfo info = marked();
        EXPECT_FALSE(info.loadRadarInfoFile(m_path, slot));
        expectMarked(info);
    }
}

TEST_F(RadarInfoFileTest, SaveReplacesOldFileWhole) {
    // Much longer than the JSON to come, so writing over the old bytes without cutting the file
    // would leave a tail of "x" behind.
    writeFile(m_path, QByteArray(4096, 'x'));
    ASSERT_TRUE(
        RadarInfo::saveRadarInfoFile({talvex(), nullptr, nullptr, nullptr}, m_folder, QLatin1String(SUFFIX)));
    const QByteArray bytes = readFile(m_path);
    EXPECT_FALSE(bytes.contains("xxxx"));
    RadarInfo info(false);
    // The new contents must also load, which a leftover tail after the closing brace would
    // prevent.
    EXPECT_TRUE(info.loadRadarInfoFile(m_path, 0));
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("RadarInfo") + QLatin1String(SUFFIX) + QStringLiteral(".json")});
}

TEST_F(RadarInfoFileTest, SaveIntoMissingFolderFailsWithWarning) {
    // Starts as true, so the false below must come from the call itself. The load tests set their
    // result the same way.
    bool saved = true;
    const QString log = captureLog([&] {
        saved = RadarInfo::saveRadarInfoFile({talvex(), nullptr, nullptr, nullptr},
                                             QStringLiteral("no/such/folder"), QLatin1String(SUFFIX));
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.contains(QStringLiteral("WARN : Failed to open RadarInfo file no/such/folder/RadarInfo") +
                             QLatin1String(SUFFIX) + QStringLiteral(".json to save")))
        << log.toStdString();
    // Saving does not create the folder it is given, not even the first part of the path.
    EXPECT_FALSE(QDir(QStringLiteral("no")).exists());
}

TEST_F(RadarInfoFileTest, UnopenableFileIsRefusedWithWarning) {
    // An empty path and a path to a file that is not there take the same route: a warning naming
    // the path, and no change to the object.
    for (const QString& path : {QString(), workPath(QStringLiteral("missing.json"))}) {
        RadarInfo info = marked();
        bool loaded = true;
        const QString log = captureLog([&] { loaded = info.loadRadarInfoFile(path, 0); });
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(log.contains(QStringLiteral("WARN : Failed to open RadarInfo file to load: ") + path));
        expectMarked(info);
    }
}

// Read on the GUI thread at every playback start: what is not a plain file of a sane size is refused
// unread, with a warning, however valid the bytes behind it.
TEST_F(RadarInfoFileTest, PipeOrFarTooLargeFileIsRefusedWithWarning) {
    // Contents that would load from an ordinary file, so the refusal can only come from the kind
    // or the size of the file.
    const QByteArray valid =
        QJsonDocument(QJsonObject{{QStringLiteral("radarInfo"), QJsonArray{validEntry()}}}).toJson();
    const QString pipe = workPath(QStringLiteral("pipe.json"));
    const QString huge = workPath(QStringLiteral("huge.json"));
    // Puts a named pipe at this path, where a plain blocking read would wait for data. It stays in
    // scope for the loop, which asks it afterwards whether it had to step in.
    const kelda::test::StalledPipe stalled(pipe);
    ASSERT_TRUE(stalled.made());
    // JSON allows blanks after the closing brace, so the padded text would still parse. With the
    // entry in front, the file is larger than the limit by the size of that entry.
    writeFile(huge, valid + QByteArray(kelda::Utilities::MAX_FILE_BYTES, ' '));
    const struct {
        const char* name;
        QString path;
        QString warning;
    } rows[] = {
        {"named pipe", pipe, QStringLiteral("is unusable: not a regular file")},
        {"far too large", huge, QStringLiteral("is unusable: larger than 4194304 bytes")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RadarInfo info = marked();
        bool loaded = true;
        const QString log = captureLog([&] { loaded = info.loadRadarInfoFile(row.path, 0); });
        EXPECT_FALSE(stalled.rescued()) << "the load waited on the pipe";
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(log.contains(QStringLiteral("WARN : RadarInfo file ") + row.path + QLatin1Char(' ') +
                                 row.warning))
            << log.toStdString();
        expectMarked(info);
    }
}

// Broken contents in three groups: a wrong overall shape, a slot or entry that cannot be used, and
// single required keys that are absent, of the wrong type or out of range. The load returns false
// without a warning in each case, unlike a file that cannot be opened or is too large.
TEST_F(RadarInfoFileTest, UnusableContentIsRefusedWhole) {
    struct Row {
        std::string name;
        QByteArray contents;
        uint32_t slot;
    };
    // Builds file contents of the right shape, so a row using it fails because of its entries or
    // its slot alone.
    auto file = [](const QJsonArray& entries) {
        return QJsonDocument(QJsonObject{{QStringLiteral("radarInfo"), entries}}).toJson();
    };
    // Slot 3 of three entries is the first index past the end. Slot 0xFFFFFFFF would turn into -1
    // if it were narrowed to int before the bounds check.
    std::vector<Row> rows = {
        {"not JSON", "radarInfo", 0},
        {"top level array", "[{}]", 0},
        {"no radarInfo key", "{\"radar\": []}", 0},
        {"radarInfo not an array", "{\"radarInfo\": {}}", 0},
        {"slot 3 of three entries", file({validEntry(), validEntry(), validEntry()}), 3},
        {"slot beyond any array", file({validEntry()}), 0xFFFFFFFFu},
        {"entry not an object", file({QStringLiteral("entry")}), 0},
    };
    const char* required[] = {"serialNumber", "hpsVersion", "fpgaVersion", "dV", "nVelocities", "idn"};
    // Adds two rows per required key, one without the key and one with the wrong type, and leaves
    // the other five keys valid.
    for (const char* key : required) {
        QJsonObject missing = validEntry();
        missing.remove(QLatin1String(key));
        rows.push_back({std::string("missing ") + key, file({missing}), 0});
        QJsonObject wrongType = validEntry();
        const bool isNumber = wrongType.value(QLatin1String(key)).isDouble();
        // A number key gets the string "1" and a string key the number 1, so a loader that
        // converts between types would accept the row and fail the test.
        wrongType.insert(QLatin1String(key), isNumber ? QJsonValue(QStringLiteral("1")) : QJsonValue(1));
        rows.push_back({std::string("wrong type ") + key, file({wrongType}), 0});
    }
    QJsonObject hugeDv = validEntry();
    // A valid JSON number that fits a double, but lies far above the largest float, about 3.4e38.
    hugeDv.insert(QStringLiteral("dV"), 1e300);
    rows.push_back({"dV beyond float range", file({hugeDv}), 0});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = workPath(QStringLiteral("bad.json"));
        writeFile(path, row.contents);
        RadarInfo info = marked();
        bool loaded = true;
        const QString log = captureLog([&] { loaded = info.loadRadarInfoFile(path, row.slot); });
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(log.contains(QStringLiteral("WARN"))) << "the caller reports it";
        // The other keys of the entry are good, so this also shows that nothing is stored before
        // the whole entry has been checked.
        expectMarked(info);
    }
}

// What a load does with keys it can do without, and with counts that are numbers but not usable
// ones. Neither makes the load fail.
TEST_F(RadarInfoFileTest, OptionalKeysAndNumberReading) {
    // Each row changes one key of the valid entry, and the first row changes none. A missing or
    // wrongly typed optional key gives an empty string or false. A count that is negative, not
    // whole or above 4294967295 is read as 0.
    const struct {
        const char* name;
        const char* key;
        QJsonValue value;
        const char* mac;
        const char* productMode;
        bool accelCalibrated;
        uint32_t nVelocities;
    } rows[] = {
        {"all optional keys missing", nullptr, {}, "", "", false, 64},
        {"accelCalibrated true", "accelCalibrated", QStringLiteral("true"), "", "", true, 64},
        {"accelCalibrated with capital T", "accelCalibrated", QStringLiteral("True"), "", "", false, 64},
        {"accelCalibrated as JSON bool", "accelCalibrated", true, "", "", false, 64},
        {"mac not a string", "mac", 5, "", "", false, 64},
        {"productMode set", "productMode", QStringLiteral("Miraxa"), "", "Miraxa", false, 64},
        {"nVelocities not whole", "nVelocities", 2.5, "", "", false, 0},
        {"nVelocities negative", "nVelocities", -5, "", "", false, 0},
        {"nVelocities above 32 bits", "nVelocities", 4294967296.0, "", "", false, 0},
        {"nVelocities full 32 bits", "nVelocities", 4294967295.0, "", "", false, 4294967295u},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject entry = validEntry();
        if (row.key) {
            // Adds an optional key, or replaces the 64 that the valid entry has for nVelocities.
            entry.insert(QLatin1String(row.key), row.value);
        }
        const QString path = writeEntries({entry});
        // The marked object has a mac, a product mode and a true calibration flag, so the empty
        // and false results show that a successful load resets optional fields and does not keep
        // old values.
        RadarInfo info = marked();
        ASSERT_TRUE(info.loadRadarInfoFile(path, 0));
        EXPECT_EQ(info.m_mac, QString::fromLatin1(row.mac));
        EXPECT_EQ(info.m_productMode, QString::fromLatin1(row.productMode));
        EXPECT_EQ(info.m_accelCalibrated, row.accelCalibrated);
        EXPECT_EQ(info.m_nVelocities, row.nVelocities);
        EXPECT_EQ(info.m_dV, 0.5f);
    }
}
