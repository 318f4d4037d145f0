/*
 * Checks how RadarInfo gets its command passwords from a JSON credential file and hands them out
 * by firmware version. Each test writes that file through provision() with secrets made in
 * SetUp(), builds a RadarInfo, and compares what the accessors return with those secrets.
 * RadarInfo reads the file once, at the first accessor call, so the file must be in place before
 * that call, though not before construction. The firmware version is set straight on m_hpsVersion.
 * Tests that look at warnings or printed text run the call inside captureLog().
 */
#include "ModelsTestSupport.h"

#include "models/radarinfo/RadarInfo.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using kelda::RadarInfo;

namespace {

class RadarPasswordsTest : public kelda::test::TempWorkDirTest {
protected:
    void SetUp() override {
        TempWorkDirTest::SetUp();
        m_privileged = dummySecret("priv");
        m_output = dummySecret("out");
        m_sysNew = dummySecret("new");
        m_sysOld = dummySecret("old");
    }

    QJsonObject allPasswords() const {
        return {{QStringLiteral("privilegedCommand"), m_privileged},
                {QStringLiteral("outputCommand"), m_output},
                {QStringLiteral("sysParamNewFirmware"), m_sysNew},
                {QStringLiteral("sysParamOldFirmware"), m_sysOld}};
    }

    void provision(const QByteArray& bytes) {
        writeFile(credPath(QStringLiteral("radar-passwords.json")), bytes);
    }
    // toJson() yields a QByteArray, so this call goes to the overload above and does not recurse.
    void provision(const QJsonObject& object) { provision(QJsonDocument(object).toJson()); }

    // The secrets must not be empty: contains() is true for an empty string, so the check would
    // fail on any text. The failure message leaves the secret out as well.
    void expectNoSecretIn(const QString& text) const {
        for (const QString& secret : {m_privileged, m_output, m_sysNew, m_sysOld}) {
            EXPECT_FALSE(text.contains(secret)) << "a password reached the log";
        }
    }

    QString m_privileged;
    QString m_output;
    QString m_sysNew;
    QString m_sysOld;
};

} // namespace

// The rows pin the gate between 16.6.B.0.F and 16.6.B.1.0. An unread version "-" counts as new,
// while "16.6.B.1.00" counts as old: it equals the bound numerically but not as text. Old firmware
// takes the privileged password for output commands too.
TEST_F(RadarPasswordsTest, FirmwareGateChoosesPasswords) {
    provision(allPasswords());
    const struct {
        const char* hpsVersion;
        bool newFirmware;
    } rows[] = {
        {"-", true},           {"16.6.B.1.0", true},   {"16.6.B.1.1", true},  {"22.7.D.5.0", true},
        {"16.6.B.0.F", false}, {"16.6.B.1.00", false}, {"15.6.A.1.4", false}, {"16.6", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hpsVersion);
        RadarInfo info(false);
        info.m_hpsVersion = QString::fromLatin1(row.hpsVersion);
        EXPECT_EQ(info.defaultCommandPassword(), m_privileged);
        EXPECT_EQ(info.outputCommandPassword(), row.newFirmware ? m_output : m_privileged);
        EXPECT_EQ(info.sysParamPassword(), row.newFirmware ? m_sysNew : m_sysOld);
    }
}

TEST_F(RadarPasswordsTest, NotProvisionedLeavesPasswordsEmptyWithWarning) {
    enum Kind { Absent, Bytes, Folder };
    // Valid passwords behind a blank padding that takes the file beyond any credential file's size.
    const QByteArray padded = QByteArray(70 * 1024, ' ') + QJsonDocument(allPasswords()).toJson();
    const struct {
        const char* name;
        Kind kind;
        QByteArray contents;
    } rows[] = {
        {"missing file", Absent, {}},        {"not JSON", Bytes, "privilegedCommand=x"},
        {"JSON array", Bytes, "[\"x\"]"},    {"far too large", Bytes, padded},
        {"folder in its place", Folder, {}},
    };
    const QString path = credPath(QStringLiteral("radar-passwords.json"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left. remove() deletes a file and rmdir() an empty folder,
        // so one of them fails on each pass and the results are ignored.
        QFile::remove(path);
        QDir().rmdir(path);
        if (row.kind == Bytes) {
            provision(row.contents);
        } else if (row.kind == Folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        RadarInfo info(false);
        QString output;
        QString sysParam;
        // Both calls sit inside one capture so that a second read would show up as a second
        // warning.
        const QString log = captureLog([&] {
            output = info.outputCommandPassword();
            sysParam = info.sysParamPassword();
        });
        EXPECT_TRUE(info.defaultCommandPassword().isEmpty());
        EXPECT_TRUE(output.isEmpty());
        EXPECT_TRUE(sysParam.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("WARN : Radar command passwords not provisioned")))
            << log.toStdString();
        // Read once per instance: one warning, not one per accessor.
        EXPECT_EQ(log.count(QStringLiteral("WARN ")), 1);
    }
}

TEST_F(RadarPasswordsTest, MissingKeyLeavesOnlyThatPasswordEmpty) {
    QJsonObject passwords = allPasswords();
    passwords.remove(QStringLiteral("sysParamNewFirmware"));
    // A value that is not a string is treated like a missing key.
    passwords.insert(QStringLiteral("outputCommand"), 42);
    provision(passwords);
    RadarInfo info(false);
    // Asking for one password loads them all, so this log already holds the warnings for the other
    // two keys.
    QString log = captureLog([&] { EXPECT_EQ(info.defaultCommandPassword(), m_privileged); });
    // Stays empty instead of falling back to the privileged password.
    EXPECT_TRUE(info.outputCommandPassword().isEmpty());
    EXPECT_TRUE(info.sysParamPassword().isEmpty());
    // Below the gate, since A < B in the third part. The version is looked at on each call, so the
    // same instance now returns the old-firmware password.
    info.m_hpsVersion = QStringLiteral("16.6.A.0.0");
    EXPECT_EQ(info.sysParamPassword(), m_sysOld);
    EXPECT_TRUE(log.contains(QStringLiteral("Radar command password \"sysParamNewFirmware\" missing")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radar command password \"outputCommand\" missing")));
    expectNoSecretIn(log);
}

TEST_F(RadarPasswordsTest, ReadOnFirstUseNotAtConstruction) {
    // Brenvo radars and playback never ask for passwords, so they must not warn about missing ones.
    RadarInfo info(false);
    // No file exists yet, so a read in the constructor would log the not-provisioned warning.
    const QString constructionLog = captureLog([] { RadarInfo other(true); });
    EXPECT_FALSE(constructionLog.contains(QStringLiteral("password")));
    // Written after info was built, so the password below can only come from a later read.
    provision(allPasswords());
    EXPECT_EQ(info.defaultCommandPassword(), m_privileged);
}

TEST_F(RadarPasswordsTest, PrintNeverLogsAPassword) {
    provision(allPasswords());
    RadarInfo info(false);
    // Above the gate at the first part, so the new-firmware password is the one echoed.
    info.m_hpsVersion = QStringLiteral("17.0");
    const QString sysParamPassword = info.sysParamPassword();
    // A radar that echoes the query puts the password into the reply text.
    info.parseSysParams(QStringLiteral("SYSPARAM? ") + sysParamPassword + QStringLiteral("\r\ndV 0.9\r\n") +
                        QStringLiteral("nVelocities 32\r\nMAC m\r\n"));
    info.m_idn = QStringLiteral("echo ") + info.defaultCommandPassword() + QStringLiteral("\n");
    const QString log = captureLog([&] { info.print(kelda::INFO); });
    EXPECT_TRUE(log.contains(QStringLiteral("INFO : SYSPARAM? ****"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("INFO : echo ****")));
    expectNoSecretIn(log);
}
