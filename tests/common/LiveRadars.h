#pragma once

// Fake radars on loopback and the credentials the console needs to reach them, for the tests that run
// the real radar managers end to end. The including target needs the fake radars' folders on its
// include path.

#include "config/Config.h"
#include "models/orvmgr/RadarOrvMgrModel.h"
#include "models/radarmgr/RadarMgrModel.h"
#include "radarpackets/PacketBuilder.h"

#include "FakeOrvelDataPort.h"
#include "FakeOrvelRadar.h"
#include "TestLoopback.h"
#include "fake_radar.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace kelda::test {

inline QString slotAddress(int slot) {
    return QString::fromStdString(radarHost(static_cast<unsigned>(slot)));
}

// The slots of the tests that run both families, and where their Brenvo radar stands: its packets place
// their targets around it.
constexpr int TALVEX_SLOT = 0;
constexpr int BRENVO_SLOT = 2;
constexpr double BRENVO_LAT = 47.5;
constexpr double BRENVO_LON = 10.5;
constexpr double BRENVO_ALT = 500.0;

// Every slot at its loopback address, and the Brenvo slot as a Brenvo radar where it stands.
inline void placeRadars(Config& config) {
    for (int i = 0; i < config.radars.size(); ++i) {
        config.radars[i].general.ipAddress = slotAddress(i);
    }
    RadarConfig& brenvo = config.radars[BRENVO_SLOT];
    brenvo.general.productMode = ProductModeId::BRENVO;
    brenvo.physical.latitude = static_cast<float>(BRENVO_LAT);
    brenvo.physical.longitude = static_cast<float>(BRENVO_LON);
    brenvo.physical.altitudeMeter = static_cast<float>(BRENVO_ALT);
}

// A radar password made for one run, so no test depends on a known one.
inline QString freshRadarPassword() {
    return QStringLiteral("pw") + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Role keys made at run time: the console holds the public one, a fake Brenvo radar the private one.
inline const fakeorvel::RsaKeyPair& roleKeys() {
    static const fakeorvel::RsaKeyPair keys = fakeorvel::generateRsaKeyPair(2048);
    return keys;
}

// The radar passwords file for `password` (each entry told apart by a suffix) and the public role keys,
// in the credential folder `credStore`, made if missing.
inline bool writeRadarCredentials(const QString& credStore, const QString& password) {
    const QDir dir(credStore);
    if (!dir.mkpath(QStringLiteral("."))) {
        return false;
    }
    QFile passwords(dir.filePath(QStringLiteral("radar-passwords.json")));
    if (!passwords.open(QIODevice::WriteOnly) ||
        passwords.write(QStringLiteral("{\"privilegedCommand\": \"%1\", \"outputCommand\": \"%1o\", "
                                       "\"sysParamNewFirmware\": \"%1n\", \"sysParamOldFirmware\": \"%1d\"}")
                            .arg(password)
                            .toUtf8()) < 0) {
        return false;
    }
    for (const char* role : {"super_user", "corvane_only"}) {
        QFile key(dir.filePath(QStringLiteral("authorize-%1-v1-pub.pem").arg(QLatin1String(role))));
        if (!key.open(QIODevice::WriteOnly) ||
            key.write(QByteArray::fromStdString(roleKeys().publicPem)) < 0) {
            return false;
        }
    }
    return true;
}

// A fake Talvex radar's options: `address`, the usual command port and the fixed data ports the library
// dials, and `password` for "SYSPARAM?".
inline arlink_fake::fake_radar::options talvexOptions(const QString& address, const QString& password) {
    arlink_fake::fake_radar::options options;
    options.address = address.toStdString();
    options.command_port = 29978;
    options.sysparam_password = password.toStdString();
    for (int i = 0; i < arlink_fake::data_kind_count; ++i) {
        options.data_ports[static_cast<size_t>(i)] =
            arlink_fake::kind_default_port(static_cast<arlink_fake::data_kind>(i));
    }
    return options;
}

// Arlink radar manager periods for a test: quick connection steps, and no keepalive within it. The waits
// for a radar's answers stay far above a loopback reply on a loaded machine.
inline RadarMgrModel::Periods quickRadarMgrPeriods() {
    RadarMgrModel::Periods periods;
    periods.connect = 10000;
    periods.disconnect = 10000;
    periods.reconnect = 150;
    periods.cmd = 10000;
    periods.keepalive = 60000;
    periods.pollRsp = 10000;
    periods.libConnect = 1000;
    return periods;
}

// Orvel radar manager periods that keep its keepalive, INS poll and health checks out of a test.
inline RadarOrvMgrModel::Periods quietOrvMgrPeriods() {
    RadarOrvMgrModel::Periods periods;
    periods.keepalive = 600000;
    periods.insPoll = 600000;
    periods.health = 600000;
    return periods;
}

// The bytes of a packet as a fake radar's data port sends them.
inline std::string wire(const PacketBuilder& packet) {
    return std::string(reinterpret_cast<const char*>(packet.data()), packet.size());
}

// A Brenvo track update `north` metres north of the Brenvo radar and 100 m above it, level, moving north,
// stamped `ms` since the epoch.
inline PacketBuilder brenvoTrack(uint64_t id, double north, int64_t ms = 1700000000000) {
    const double lat = BRENVO_LAT + north / 111200.0;
    const auto e = geodeticToEcef(lat, BRENVO_LON, BRENVO_ALT + 100.0);
    PacketBuilder p(656);
    p.tag("<tracks>").u32(8, 656).u32(20, 2).f32(28, 90.0f);
    p.f32(32, 0.0f).f32(36, 100.0f).f32(40, float(north));
    p.f64(56, e[0]).f64(64, e[1]).f64(72, e[2]);
    p.f32(80, 0.0f).f32(84, 0.0f).f32(88, 4.0f).f32(100, 100.0f).f32(116, -12.0f).f32(128, 0.97f);
    p.u64(176, id).i64(184, ms * 1000000);
    return p;
}

// A fake Brenvo radar that knows the role keys, with every data port its manager subscribes to; tracks
// come first.
struct FakeBrenvo {
    std::unique_ptr<fakeorvel::FakeOrvelRadar> radar;
    std::vector<std::unique_ptr<fakeorvel::FakeDataPort>> ports;

    bool start(const QString& address, std::string* error) {
        fakeorvel::Options options;
        options.host = address.toStdString();
        options.port = RadarOrvMgrModel::CONTROL_PORT;
        radar = std::make_unique<fakeorvel::FakeOrvelRadar>(options);
        radar->setRoleKey("SUPER_USER", roleKeys().privatePem);
        radar->setRoleKey("CORVANE_ONLY", roleKeys().privatePem);
        if (!radar->start(error)) {
            return false;
        }
        for (int kind :
             {TAVIK_TRACKS, TAVIK_DETECTIONS, TAVIK_MEASUREMENTS, TAVIK_STATUS, TAVIK_KINEMATICS}) {
            ports.push_back(std::make_unique<fakeorvel::FakeDataPort>(kind, options.host,
                                                                      fakeorvel::dataKind(kind).radarPort));
            if (!ports.back()->start(error)) {
                return false;
            }
        }
        return true;
    }
    fakeorvel::FakeDataPort& tracks() { return *ports.front(); }
};

} // namespace kelda::test
