/*
 * Holds what is known about one radar and derives from it the waveform constants, the optional
 * features and the passwords to use. The identity comes either from a radar's replies, through
 * parseIdn() and parseSysParams(), or from a recording, through loadRadarInfoFile(), which reads
 * what saveRadarInfoFile() wrote. The FPGA version selects the waveform and the firmware version
 * the options, so both are derived again once a complete identity has been taken in; code that
 * changes either version must do the same. Passwords are loaded on first use, and printLines()
 * masks them in radar text.
 */
#include "models/radarinfo/RadarInfo.h"

#include "common/Log.h"
#include "common/Utilities.h"
#include "models/radarinfo/Version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cfloat>
#include <cmath>

namespace kelda {

namespace {

// Stands for a version no reply or file has supplied yet; fpgaBuild() tests for it, so the text
// must not be one a radar could report.
const QString UNREAD_VERSION = QStringLiteral("-");
// From this firmware on the radar expects the newer output-command and system-parameter passwords.
const QString NEW_PASSWORD_GATE = QStringLiteral("16.6.B.1.0");
const QString MASKED = QStringLiteral("****");

constexpr float DEFAULT_DV = 0.908617f;
constexpr uint32_t DEFAULT_N_VELOCITIES = 32;

const RadarInfo::Waveform WAVEFORM_A1A{3.252474f, 128, 2047, 134, 1969, 0.908617f, 16, 31};
const RadarInfo::Waveform WAVEFORM_B1B{3.252474f, 64, 1023, 70, 986, 0.908617f, 64, 127};

// The key is a pattern on purpose: "CORVANE Corp." must also match the maker's name with any
// character in place of the dot. The value is the first word after the key on its line.
bool matchValue(const QString& text, const QString& key, QString& target) {
    // Multiline mode lets the key match at the start of any line, and the first such line wins. At
    // least one blank must follow the key, so "dV" does not match a line that starts with "dVmax",
    // and a value on the next line is not picked up. Any regular-expression character in a new key
    // acts as a pattern.
    const QRegularExpression re(QStringLiteral("^[ \t]*") + key + QStringLiteral("[ \t]+([^ \t\n\r]+)"),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    // Written only after a match, so a missing key leaves the caller's earlier value in place.
    target = match.captured(1);
    Log& log = Log::getInstance();
    log.print(DEBUG, RADAR, "Matched = %s", qUtf8Printable(match.captured(0)));
    log.print(DEBUG, RADAR, "%s = %s", qUtf8Printable(key), qUtf8Printable(target));
    return true;
}

// A value that matched but does not convert leaves 0 behind, so stale data never passes as parsed.
bool matchUnsigned(const QString& text, const QString& key, uint32_t& target) {
    QString value;
    if (!matchValue(text, key, value)) {
        return false;
    }
    bool ok = false;
    // Base 0 lets the prefix choose the base: "32" and "0x20" both give 32, and a leading 0 means
    // octal. A negative or too large number does not convert.
    const uint converted = value.toUInt(&ok, 0);
    target = ok ? converted : 0;
    return ok;
}

bool matchFloat(const QString& text, const QString& key, float& target) {
    QString value;
    if (!matchValue(text, key, value)) {
        return false;
    }
    bool ok = false;
    const float converted = value.toFloat(&ok);
    // "nan" and "inf" convert but are no velocity resolution.
    if (!ok || !std::isfinite(converted)) {
        target = 0.0f;
        return false;
    }
    target = converted;
    return true;
}

} // namespace

// Divides the range by the bin width and adds the bin of range zero. With m_dR 3.252474, zero bin
// 128 and last bin 2047, a range of 1000 gives 307.46 + 128 = 435.46, so bin 435, while 7000 gives
// about 2280 and is held at 2047.
uint32_t RadarInfo::Waveform::rangeToBin(uint32_t range) const {
    const float v = static_cast<float>(range) / m_dR + static_cast<float>(m_zeroRangeBin);
    // Clamp before truncating so the conversion to an integer never sees an out-of-range value.
    if (!(v >= static_cast<float>(m_zeroRangeBin))) {
        // The negated comparison is also true for NaN, which 0 divided by a zero m_dR would give;
        // a plain "less than" would let it through to the conversion.
        return m_zeroRangeBin;
    }
    if (v >= static_cast<float>(m_maxRangeBin)) {
        return m_maxRangeBin;
    }
    return static_cast<uint32_t>(v);
}

// The waveform is computed from m_fpgaVersion, and members are initialised in the order of their
// declaration, so m_fpgaVersion must stay declared before m_waveform. The unread version counts as
// build 0, so a new object starts with WAVEFORM_A1A.
RadarInfo::RadarInfo(bool isOrvel)
    : m_hpsVersion(UNREAD_VERSION), m_fpgaVersion(UNREAD_VERSION), m_dV(DEFAULT_DV),
      m_nVelocities(DEFAULT_N_VELOCITIES), m_productionMode(false), m_accelCalibrated(false),
      m_waveform(waveformForBuild(fpgaBuild())) {
    initCapabilityOptions(m_capabilityOption, m_hpsVersion, isOrvel);
}

bool RadarInfo::parseIdn(const QString& reply) {
    m_idn = reply;
    // The chain stops at the first key it cannot find: fields before it already hold the new
    // values, those after it keep their old ones.
    const bool ok = matchValue(reply, QStringLiteral("CORVANE Corp."), m_productMode) &&
                    matchValue(reply, QStringLiteral("Serial Number:"), m_serialNumber) &&
                    matchValue(reply, QStringLiteral("MCU Firmware version:"), m_hpsVersion) &&
                    matchValue(reply, QStringLiteral("FPGA Firmware version:"), m_fpgaVersion) &&
                    matchValue(reply, QStringLiteral("FPGA ID:"), m_fpgaId);

    // Strips the quotes only when they enclose the whole value, so "A12" in quotes becomes A12 and
    // a bare A12 stays as it is.
    static const QRegularExpression quoted(QStringLiteral("^[\"](.*?)[\"]$"));
    const QRegularExpressionMatch match = quoted.match(m_serialNumber);
    if (match.hasMatch()) {
        m_serialNumber = match.captured(1);
    }

    // Only a complete identity changes the derived data. Passing false selects the
    // firmware-version rules for the options.
    if (ok) {
        m_waveform = waveformForBuild(fpgaBuild());
        initCapabilityOptions(m_capabilityOption, m_hpsVersion, false);
    }
    return ok;
}

// The order matters on failure, since a dV that is missing or does not convert leaves nVelocities
// and the MAC untouched. A missing key keeps the old number, whereas a value that does not convert
// sets it to 0.
bool RadarInfo::parseSysParams(const QString& reply) {
    m_sysParams = reply;
    return matchFloat(reply, QStringLiteral("dV"), m_dV) &&
           matchUnsigned(reply, QStringLiteral("nVelocities"), m_nVelocities) &&
           matchValue(reply, QStringLiteral("MAC"), m_mac);
}

// The first character decides: unread, '6' or '9' gives 0, '8' gives 1, and anything else, an
// empty version included, gives 2.
int RadarInfo::fpgaBuild() const {
    if (m_fpgaVersion == UNREAD_VERSION || m_fpgaVersion.startsWith(QLatin1Char('6')) ||
        m_fpgaVersion.startsWith(QLatin1Char('9'))) {
        return 0;
    }
    if (m_fpgaVersion.startsWith(QLatin1Char('8'))) {
        return 1;
    }
    return 2;
}

// Uses the same numbering as fpgaBuild(), but compares whole names and is case-sensitive, so "a1a"
// gives 2.
int RadarInfo::fpgaBuildFromConfig(const QString& fpgaVersion) {
    if (fpgaVersion == QLatin1String("A1a")) {
        return 0;
    }
    if (fpgaVersion == QLatin1String("B1b")) {
        return 1;
    }
    return 2;
}

// Build 1 alone has a waveform of its own; 0, 2 and any other number share WAVEFORM_A1A. The
// reference is to a constant that lives as long as the program.
const RadarInfo::Waveform& RadarInfo::waveformForBuild(int build) {
    return build == 1 ? WAVEFORM_B1B : WAVEFORM_A1A;
}

// Each branch assigns only the options it names and leaves the others at the value they had.
void RadarInfo::initCapabilityOptions(CapabilityOption& options, const QString& version, bool isOrvel) {
    if (!isOrvel) {
        const Version firmware(version);
        // The gates rise from line to line, so firmware that reaches one also has the options
        // above it: 16.6.B.1.3 gets the first three and none of the later ones.
        options.m_zoneMask = firmware >= Version(QStringLiteral("15.6.A.1.4"));
        options.m_zoneMaskHardOption = firmware >= Version(QStringLiteral("16.6.B.0.2"));
        options.m_tcmStateOption = firmware >= Version(QStringLiteral("16.6.B.1.3"));
        options.m_globalMaskScanOption = firmware >= Version(QStringLiteral("17.6.C.0.A"));
        options.m_cbitStatusOption = firmware >= Version(QStringLiteral("17.7.C.0.11"));
        options.m_classScoresOption = firmware >= Version(QStringLiteral("22.7.D.5.0"));
    } else {
        options.m_zoneMask = true;
        options.m_zoneMaskHardOption = true;
        // Brenvo features follow the bundle version: the first two sections of the version.
        const Version bundle(version.section(QLatin1Char('.'), 0, 1));
        // Version 7.7.3 is cut to 7.7, which lies below 7.8 but above 7.6: no class scores, but
        // the zone mask program option.
        options.m_classScoresOption = bundle >= Version(QStringLiteral("7.8"));
        options.m_zoneMaskProgramOption = bundle >= Version(QStringLiteral("7.6"));
    }
    Log::getInstance().print(DEBUG, RADAR,
                             "----- initialized CapabilityOption. m_zoneMask %d. m_zoneMaskHardOption %d.",
                             options.m_zoneMask, options.m_zoneMaskHardOption);
}

// loadRadarInfoFile() relies on 2 to choose the option rules, so the numbers cannot be changed
// here alone. An unknown or empty mode gives 3.
int RadarInfo::productModeId() const {
    if (m_productMode == QLatin1String("Talvex")) {
        return 0;
    }
    if (m_productMode == QLatin1String("Miraxa")) {
        return 1;
    }
    if (m_productMode == QLatin1String("Brenvo")) {
        return 2;
    }
    return 3;
}

// The result is kept for the life of this object, so load() runs at most once per RadarInfo and
// passwords provisioned later are not seen by it. The returned reference must not outlive the
// object.
const RadarPasswords& RadarInfo::passwords() const {
    // Read lazily: Brenvo radars and playback never need them, and should not warn when none are provisioned.
    if (!m_passwords) {
        m_passwords = RadarPasswords::load();
    }
    return *m_passwords;
}

QString RadarInfo::defaultCommandPassword() const {
    return passwords().m_privilegedCommand;
}

// The gate is inclusive: firmware 16.6.B.1.0 itself already takes the separate output password,
// and anything older takes the privileged-command one.
QString RadarInfo::outputCommandPassword() const {
    const RadarPasswords& all = passwords();
    return Version(m_hpsVersion) >= Version(NEW_PASSWORD_GATE) ? all.m_outputCommand
                                                               : all.m_privilegedCommand;
}

// Shares its gate with outputCommandPassword(), so both switch at the same firmware.
QString RadarInfo::sysParamPassword() const {
    const RadarPasswords& all = passwords();
    return Version(m_hpsVersion) >= Version(NEW_PASSWORD_GATE) ? all.m_sysParamNewFirmware
                                                               : all.m_sysParamOldFirmware;
}

void RadarInfo::printLines(int32_t level, const QString& text) const {
    // A run of breaks counts as one, so "\r\n" does not produce an empty line between two lines of
    // text.
    static const QRegularExpression lineBreaks(QStringLiteral("(\n|\r)+"));
    const QStringList lines = text.split(lineBreaks, Qt::SkipEmptyParts);
    for (QString line : lines) {
        // A radar may echo the command that carried a password; never let it reach the log.
        if (m_passwords) {
            for (const QString* secret :
                 {&m_passwords->m_privilegedCommand, &m_passwords->m_outputCommand,
                  &m_passwords->m_sysParamNewFirmware, &m_passwords->m_sysParamOldFirmware}) {
                // Replacing an empty string would insert the mask between all characters of the
                // line, so a password that is not set is skipped.
                if (!secret->isEmpty()) {
                    line.replace(*secret, MASKED);
                }
            }
        }
        // The text goes in as an argument and not as the format, because a percent sign from the
        // radar would otherwise be taken for a conversion.
        Log::getInstance().print(level, RADAR, "%s", qUtf8Printable(line));
    }
}

void RadarInfo::print(int32_t level) const {
    Log& log = Log::getInstance();
    // Leaves early when the level is off, which spares the conversions and the splitting of both
    // replies.
    if (!log.isEnabled(level, RADAR)) {
        return;
    }
    log.print(level, RADAR, "RadarInfo parsed fields:");
    log.print(level, RADAR, "productMode = %s", qUtf8Printable(m_productMode));
    log.print(level, RADAR, "fpgaVersion = %s", qUtf8Printable(m_fpgaVersion));
    log.print(level, RADAR, "fpgaId = %s", qUtf8Printable(m_fpgaId));
    log.print(level, RADAR, "serialNumber = %s", qUtf8Printable(m_serialNumber));
    log.print(level, RADAR, "dV = %g", static_cast<double>(m_dV));
    log.print(level, RADAR, "nVelocities = %u", m_nVelocities);
    log.print(level, RADAR, "MAC = %s", qUtf8Printable(m_mac));
    log.print(level, RADAR, "Production mode = %d", m_productionMode);
    log.print(level, RADAR, "Accelerometer calibrated = %d", m_accelCalibrated);
    log.print(level, RADAR, "RadarInfo IDN:");
    // Raw replies must go through printLines(), where passwords are masked; printing m_idn or
    // m_sysParams directly would bypass that.
    printLines(level, m_idn);
    log.print(level, RADAR, "RadarInfo SYSPARAM:");
    printLines(level, m_sysParams);
    log.print(level, RADAR, "RadarInfo waveform:");
    log.print(level, RADAR, "dR = %f", static_cast<double>(m_waveform.m_dR));
    log.print(level, RADAR, "zeroRangeBin = %u", m_waveform.m_zeroRangeBin);
    log.print(level, RADAR, "maxRangeBin = %u", m_waveform.m_maxRangeBin);
    log.print(level, RADAR, "lowerToneMaskBin = %u", m_waveform.m_lowerToneMaskBin);
    log.print(level, RADAR, "upperToneMaskBin = %u", m_waveform.m_upperToneMaskBin);
    log.print(level, RADAR, "dV = %f", static_cast<double>(m_waveform.m_dV));
    log.print(level, RADAR, "zeroVelocityBin = %u", m_waveform.m_zeroVelocityBin);
    log.print(level, RADAR, "maxVelocityBin = %u", m_waveform.m_maxVelocityBin);
    log.print(level, RADAR, "RadarInfo CapabilityOption:");
    log.print(level, RADAR, "zoneMask = %d", m_capabilityOption.m_zoneMask);
    log.print(level, RADAR, "zoneMaskHardOption = %d", m_capabilityOption.m_zoneMaskHardOption);
}

// The position in the array is the slot number that loadRadarInfoFile() looks up. A slot without
// information therefore still gets an entry, an empty object, so that later slots do not move up;
// loading that entry is refused because its required fields are missing.
bool RadarInfo::saveRadarInfoFile(const std::array<std::shared_ptr<RadarInfo>, NUM_SLOTS>& infos,
                                  const QString& folder, const QString& suffix) {
    const QString path = folder + QStringLiteral("/RadarInfo") + suffix + QStringLiteral(".json");
    Log& log = Log::getInstance();
    // Written whole: a recording never keeps a half-written radar-information file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        log.print(WARN, CONFIG, "Failed to open RadarInfo file %s to save", qUtf8Printable(path));
        return false;
    }
    QJsonArray entries;
    for (const std::shared_ptr<RadarInfo>& info : infos) {
        QJsonObject entry;
        if (info) {
            entry.insert(QStringLiteral("serialNumber"), info->m_serialNumber);
            entry.insert(QStringLiteral("hpsVersion"), info->m_hpsVersion);
            entry.insert(QStringLiteral("fpgaVersion"), info->m_fpgaVersion);
            entry.insert(QStringLiteral("dV"), static_cast<double>(info->m_dV));
            entry.insert(QStringLiteral("nVelocities"), static_cast<qint64>(info->m_nVelocities));
            entry.insert(QStringLiteral("idn"), info->m_idn);
            entry.insert(QStringLiteral("mac"), info->m_mac);
            entry.insert(QStringLiteral("productMode"), info->m_productMode);
            // Stored as text because the loader compares with the string "true"; a JSON boolean
            // would be read back as false.
            entry.insert(QStringLiteral("accelCalibrated"),
                         info->m_accelCalibrated ? QStringLiteral("true") : QStringLiteral("false"));
            info->print(TRACE);
        }
        entries.append(entry);
    }
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("radarInfo"), entries}}).toJson(QJsonDocument::Indented);
    // The data goes to a temporary file that replaces the target only in commit(). After a short
    // write commit() is not reached, and an existing file under that name stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        log.print(WARN, CONFIG, "Failed to write RadarInfo file %s", qUtf8Printable(path));
        return false;
    }
    return true;
}

// Returns false, with every field unchanged, when the file, the slot's entry or a required value
// cannot be used.
bool RadarInfo::loadRadarInfoFile(const QString& path, uint32_t radarIdx) {
    // Read at every playback start on the GUI thread: a pipe in the file's place or a file far larger
    // than any of ours is refused, and the playback goes on with the defaults.
    QByteArray bytes;
    bool opened = false;
    QString why;
    if (!Utilities::readBoundedFile(path, Utilities::MAX_FILE_BYTES, bytes, opened, why)) {
        Log& log = Log::getInstance();
        // The two warnings are independent: one reports a file that could not be opened, the other
        // any reason the reader gave.
        if (!opened) {
            log.print(WARN, CONFIG, "Failed to open RadarInfo file to load: %s", qUtf8Printable(path));
        }
        if (!why.isEmpty()) {
            log.print(WARN, CONFIG, "RadarInfo file %s is unusable: %s", qUtf8Printable(path),
                      qUtf8Printable(why));
        }
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Text that does not parse gives a document that is no object, so the root stays empty and the
    // missing array is caught by the test below.
    const QJsonObject root = doc.isObject() ? doc.object() : QJsonObject();
    const QJsonValue list = root.value(QStringLiteral("radarInfo"));
    if (!list.isArray()) {
        return false;
    }
    const QJsonArray entries = list.toArray();
    // The index is checked against this file's own entry count, which may be smaller than the
    // number of slots.
    if (radarIdx >= static_cast<uint32_t>(entries.size())) {
        return false;
    }
    // Everything required is checked before anything is assigned: a bad entry changes nothing.
    const QJsonObject entry = entries.at(static_cast<int>(radarIdx)).toObject();
    // A missing key gives an undefined value, which is neither string nor number, so the type test
    // below catches absent fields and wrong types alike.
    const QJsonValue serialNumber = entry.value(QStringLiteral("serialNumber"));
    const QJsonValue hpsVersion = entry.value(QStringLiteral("hpsVersion"));
    const QJsonValue fpgaVersion = entry.value(QStringLiteral("fpgaVersion"));
    const QJsonValue dV = entry.value(QStringLiteral("dV"));
    const QJsonValue nVelocities = entry.value(QStringLiteral("nVelocities"));
    const QJsonValue idn = entry.value(QStringLiteral("idn"));
    if (!serialNumber.isString() || !hpsVersion.isString() || !fpgaVersion.isString() || !dV.isDouble() ||
        !nVelocities.isDouble() || !idn.isString()) {
        return false;
    }
    // Narrowing a double outside the float range is undefined, so such a file is refused.
    const double velocityResolution = dV.toDouble();
    if (!std::isfinite(velocityResolution) || std::fabs(velocityResolution) > static_cast<double>(FLT_MAX)) {
        return false;
    }
    // Only a whole number that fits the field is taken; anything else, negatives included, reads as 0.
    const double count = nVelocities.toDouble();
    // 32 is taken as 32, while 32.5, -1 and 4294967296 (one above the largest 32-bit value) all
    // read as 0. The range must be tested before the cast, since converting a double that does not
    // fit is undefined.
    const bool countFits =
        count >= 0.0 && count <= static_cast<double>(UINT32_MAX) && std::floor(count) == count;

    m_serialNumber = serialNumber.toString();
    m_hpsVersion = hpsVersion.toString();
    m_fpgaVersion = fpgaVersion.toString();
    m_dV = static_cast<float>(velocityResolution);
    m_nVelocities = countFits ? static_cast<uint32_t>(count) : 0;
    m_idn = idn.toString();
    // This field and the next two are optional: without them the MAC and product mode become empty
    // and the accelerometer counts as not calibrated, so nothing from an earlier load remains.
    m_mac = entry.value(QStringLiteral("mac")).toString();
    m_productMode = entry.value(QStringLiteral("productMode")).toString();
    m_accelCalibrated = entry.value(QStringLiteral("accelCalibrated")).toString() == QLatin1String("true");

    // Must follow the assignments above, since the waveform depends on the FPGA version and the
    // options on the firmware version and product mode. Only "Brenvo" has mode 2 and takes the
    // bundle-version rules; a file without a product mode gets the firmware rules.
    m_waveform = waveformForBuild(fpgaBuild());
    initCapabilityOptions(m_capabilityOption, m_hpsVersion, productModeId() == 2);
    print(TRACE);
    return true;
}

} // namespace kelda
