// Writes the seeds of the harnesses that read binary data or key files, made by the program's own code:
// recordings by the radar libraries' recorders, packets as the fake radars send them, keys generated
// for this build, the radar script the console generates. Each seed goes to <folder>/<harness>/<name>.
//
// Usage: make_seeds <folder>

#include "arlink/file_handler.h"
#include "models/playback/PlaybackFolderSearch.h"
#include "models/radarmgr/RadarProgram.h"
#include "playback/RecordingInput.h"
#include "playback/RecordingWriter.h"
#include "radarview/RadarViewInput.h"

#include "FakeOrvelDataPort.h"
#include "FakeOrvelRadar.h"
#include "fake_packets.h"

#include "config/Config.h"
#include "models/radarinfo/RadarPasswords.h"

#include <tavik.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kelda;
namespace fs = std::filesystem;

namespace {

QString g_out;
bool g_ok = true;

void fail(const QString& what) {
    std::fprintf(stderr, "make_seeds: %s\n", qUtf8Printable(what));
    g_ok = false;
}

void seed(const char* harness, const QString& name, const std::string& bytes) {
    const QString folder = g_out + QLatin1Char('/') + QLatin1String(harness);
    QFile file(folder + QLatin1Char('/') + name);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        fail(QStringLiteral("cannot write %1").arg(file.fileName()));
    }
}

std::string readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), int(raw.size())) != 1) {
        fail(QStringLiteral("no random bytes"));
    }
    std::string hex;
    for (unsigned char c : raw) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 15];
    }
    return hex;
}

// ---- Recordings: every kind of both families, a few records per file over several files.

constexpr int64_t START_MS = 1700000000000;

void recordingSeeds() {
    for (const bool brenvo : {false, true}) {
        for (const int kind : kelda_fuzz::recordedKinds(brenvo)) {
            QTemporaryDir dir;
            test::KindRecords records{kind, test::evenTimes(START_MS, 250, 6)};
            // The recorder of the Brenvo library rotates by time, so its seeds keep to one file a kind.
            records.perFile = brenvo ? 0 : 2;
            QString error;
            const bool written = brenvo ? test::writeBrenvoRecording(dir.path(), {records}, &error)
                                        : test::writeTalvexRecording(dir.path(), {records}, &error);
            if (!written) {
                fail(QStringLiteral("recording of kind %1: %2").arg(kind).arg(error));
                continue;
            }
            kelda_fuzz::RecordingInput input{brenvo, kind, {}};
            for (uint32_t number = 1;; ++number) {
                const QString path = brenvo ? test::brenvoFile(dir.path(), kind, number)
                                            : test::talvexFile(dir.path(), kind, number);
                if (!QFile::exists(path)) {
                    break;
                }
                input.files.push_back({uint8_t(number), readAll(path)});
            }
            if (input.files.empty()) {
                fail(QStringLiteral("recording of kind %1 wrote no file").arg(kind));
            }
            seed("fuzz_playback", QStringLiteral("%1_kind%2").arg(brenvo ? "brenvo" : "talvex").arg(kind),
                 kelda_fuzz::encodeRecording(input));
            if (!brenvo && kind == PLAYBACK_TRACK) {
                // The recorded-data reader of the library reads the same track files: all in its
                // first file, then cut after the first one.
                std::string whole;
                for (const auto& file : input.files) {
                    whole += file.bytes;
                }
                seed("fuzz_arlink_reader", QStringLiteral("one_file"), std::string(1, '\xff') + whole);
            }
        }
    }
    // Real track packets as the reader converts them.
    std::string tracks;
    for (uint32_t seq = 1; seq <= 4; ++seq) {
        tracks += text(arlink_fake::make_tracks(seq, seq, seq % 2 == 0));
    }
    seed("fuzz_arlink_reader", QStringLiteral("tracks"), std::string(1, '\0') + tracks);
}

// ---- Packets as the fake radars send them.

void framerSeeds() {
    for (int kind = 0; kind < arlink_fake::data_kind_count; ++kind) {
        std::string input{char(kind), char(kind == 1 ? 255 : 31)};
        for (uint32_t seq = 1; seq <= (kind == 1 ? 1u : 3u); ++seq) {
            input += text(arlink_fake::make_packet(arlink_fake::data_kind(kind), seq));
        }
        seed("fuzz_arlink_framer", QString::fromLatin1(arlink_fake::kind_name(arlink_fake::data_kind(kind))),
             input);
    }
    // The same packets from a socket that is asked for what it already holds, with a header of
    // believable length between the first two whose claimed end cuts the second's header, as the fake
    // radar sends one: the rest of that header is asked of the socket. All of the stream has arrived
    // for the status seed; for the others it arrives a few bytes at a time and the queued reads take
    // all, one byte, half or fail in turn. The range-velocity map is left out: its one packet is half
    // a megabyte and frames through the same code.
    for (const auto kind : {arlink_fake::data_kind::status, arlink_fake::data_kind::detection,
                            arlink_fake::data_kind::track, arlink_fake::data_kind::measurement}) {
        const std::string schedule = kind == arlink_fake::data_kind::status
                                         ? std::string("\x1f")
                                         : std::string("\x06\xa9\xcc\xe4\x10");
        std::string input{char(int(kind) + arlink_fake::data_kind_count * int(schedule.size())), char(31)};
        input += schedule;
        const std::string& tag = arlink_fake::kind_tag(kind);
        arlink_fake::bytes lone(tag.begin(), tag.end());
        lone.resize(tag.size() + 4);
        arlink_fake::put_u32(lone, tag.size(), uint32_t(lone.size() + 5));
        input += text(arlink_fake::make_packet(kind, 1)) + text(lone);
        for (uint32_t seq = 2; seq <= 3; ++seq) {
            input += text(arlink_fake::make_packet(kind, seq));
        }
        seed("fuzz_arlink_framer",
             QString::fromLatin1(arlink_fake::kind_name(kind)) + QStringLiteral("_queued"), input);
    }
    // The tavik harness's kinds in its order; a big kind is sent cut short, as its header allows.
    const int kinds[] = {TAVIK_TRACKS,  TAVIK_DETECTIONS, TAVIK_BEAMS,     TAVIK_MEASUREMENTS,
                         TAVIK_COOKIES, TAVIK_STATUS,     TAVIK_KINEMATICS};
    for (int i = 0; i < 7; ++i) {
        const fakeorvel::DataKindInfo& info = fakeorvel::dataKind(kinds[i]);
        std::string stream;
        for (uint64_t seq = 1; seq <= 3; ++seq) {
            stream += fakeorvel::makePacket(kinds[i], seq, START_MS * 1000000, info.size > 8192 ? 2048 : 0);
        }
        // Chunks of up to 127 bytes; the stored packets are taken after every fourth.
        std::string input(1, char(i | 1 << 3));
        for (size_t at = 0, n = 0; at < stream.size(); at += 127, ++n) {
            const size_t len = std::min<size_t>(127, stream.size() - at);
            input += char(len | (n % 4 == 3 ? 0x80 : 0));
            input += stream.substr(at, len);
        }
        seed("tavik_framer_fuzz", QString::fromLatin1(info.name), input);
    }
}

void viewSeeds() {
    using namespace kelda_fuzz;
    const int64_t ns = START_MS * 1000000;
    auto orv = [&](int kind, uint64_t seq, size_t length = 0) {
        return fakeorvel::makePacket(kind, seq, ns + int64_t(seq) * 100000000, length);
    };
    ViewInput talvex{VIEW_ENGINEERING, {}};
    ViewInput orvel{VIEW_ENGINEERING | VIEW_CLASS_SCORES | 1 << 6, {}};
    for (uint32_t seq = 1; seq <= 3; ++seq) {
        talvex.packets.push_back({ARLINK_TRACK, text(arlink_fake::make_tracks(seq, 2, true))});
        talvex.packets.push_back({ARLINK_MEAS, text(arlink_fake::make_measurements(seq, 3))});
        talvex.packets.push_back({ARLINK_DET, text(arlink_fake::make_detections(seq, 3))});
        orvel.packets.push_back({ORV_KINEM, orv(TAVIK_KINEMATICS, seq)});
        orvel.packets.push_back({ORV_TRACK, orv(TAVIK_TRACKS, seq)});
        orvel.packets.push_back({ORV_MEAS, orv(TAVIK_MEASUREMENTS, seq)});
        orvel.packets.push_back({ORV_DET, orv(TAVIK_DETECTIONS, seq, 40 + 176 * 4)});
    }
    ViewInput recorded = talvex;
    recorded.options = VIEW_PLAYING_BACK | 2 << 6;
    seed("fuzz_radar_view_packets", QStringLiteral("talvex"), encodeView(talvex));
    seed("fuzz_radar_view_packets", QStringLiteral("talvex_recorded"), encodeView(recorded));
    seed("fuzz_radar_view_packets", QStringLiteral("orvel"), encodeView(orvel));

    ViewInput status{VIEW_ENGINEERING | VIEW_CBIT_SELECTED, {}};
    for (uint32_t seq = 1; seq <= 2; ++seq) {
        status.packets.push_back({ARLINK_STATUS, text(arlink_fake::make_status(seq, 1234))});
        status.packets.push_back({ORV_STATUS, orv(TAVIK_STATUS, seq)});
    }
    seed("fuzz_radar_status", QStringLiteral("both"), encodeView(status));
    status.options = 3 << 6;
    seed("fuzz_radar_status", QStringLiteral("product_slot4"), encodeView(status));
}

// ---- Recording folders as the recorders name them, for the folder search.

void folderSeeds() {
    QTemporaryDir dir;
    const arlink::file_handler talvex((fs::path(dir.path().toStdString()) / "rec").string(), "KELDA-001234");
    arlink::file_handler recording = talvex;
    recording.newTimestampDirectory();
    const std::string stamp = recording.getDataDirectory().filename().string();
    std::string lines = "cfg/RadarConfig_" + stamp + ".json\n1234,unknown\n";
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(dir.path().toStdString()))) {
        if (entry.is_directory()) {
            lines += fs::relative(entry.path(), dir.path().toStdString()).string() + "\n";
        }
    }
    seed("fuzz_playback_folders", QStringLiteral("talvex"), lines);

    const Timestamp time(START_MS);
    const QString utc = time.toString(true);
    const std::string brenvo = "cfg/RadarConfig_" + time.toString(false).toStdString() +
                               ".json\n*B100,*B200\n" + utc.toStdString() + "/Brenvo-B100\n" +
                               utc.toStdString() + "/Brenvo-B200\ncfg\n";
    seed("fuzz_playback_folders", QStringLiteral("brenvo"), brenvo);
}

// ---- Key files: the map token and the Brenvo role key, with keys generated for this build.

std::string encrypt(const std::string& privatePem, const std::string& plain) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(privatePem.data(), int(privatePem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                    &EVP_PKEY_CTX_free);
    size_t len = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
    if (!key || !ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &len, in, plain.size()) <= 0) {
        fail(QStringLiteral("cannot encrypt"));
        return {};
    }
    std::string out(len, '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in, plain.size()) <=
        0) {
        fail(QStringLiteral("cannot encrypt"));
    }
    out.resize(len);
    return out;
}

void keySeeds() {
    for (const int bits : {1024, 2048}) {
        const fakeorvel::RsaKeyPair pair = fakeorvel::generateRsaKeyPair(bits);
        const std::string token = encrypt(pair.privatePem, "pk." + randomHex(24) + "\n");
        const std::string input =
            std::string{char(token.size() & 0xff), char(token.size() >> 8)} + token + pair.privatePem;
        seed("fuzz_map_token", QStringLiteral("rsa%1").arg(bits), input);
        const std::string session = randomHex(32);
        seed("tavik_session_key_fuzz", QStringLiteral("rsa%1").arg(bits),
             std::string(1, '\0') + session + "\n" + pair.publicPem);
        seed("tavik_session_key_fuzz", QStringLiteral("rsa%1_small").arg(bits),
             std::string(1, char(200)) + session + "\n" + pair.publicPem);
    }
}

// ---- The radar script the console generates, as a terminal script.

void scriptSeeds() {
    Config config;
    config.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
    RadarPasswords passwords;
    passwords.m_privilegedCommand = QString::fromStdString(randomHex(6));
    QString error;
    const QString script =
        RadarProgram(config, 0, nullptr, passwords.m_privilegedCommand, QString()).script(&error);
    if (script.isEmpty()) {
        fail(QStringLiteral("no radar script: %1").arg(error));
    }
    const std::string password = passwords.m_privilegedCommand.toStdString();
    seed("fuzz_terminal_script", QStringLiteral("generated"),
         password + "\n" + script.toStdString() + "## typed by the operator\nSYS:UNLOCK " + password + "\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: make_seeds <folder>\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    recordingSeeds();
    framerSeeds();
    viewSeeds();
    folderSeeds();
    keySeeds();
    scriptSeeds();
    return g_ok ? 0 : 1;
}
