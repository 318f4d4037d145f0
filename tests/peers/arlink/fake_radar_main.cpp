// A fake Talvex/Miraxa radar to try the console or the library against on this machine.

#include "fake_radar.h"

#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <getopt.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Written by the signal handler and polled by the wait loop in main(). volatile sig_atomic_t is
// what the standard lets a handler write without a data race.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) {
    stopRequested = 1;
}

// --help prints this to stdout and exits with 0. A bad command line prints it to stderr and exits
// with 2.
void usage(FILE* out) {
    std::fprintf(
        out, "Usage: arlink_fake_radar [options]\n"
             "A fake Talvex/Miraxa radar on a loopback address: a command port answering\n"
             "two-letter status codes and five data ports streaming packets.\n"
             "\n"
             "  --address ADDR          loopback address to listen on (127.x.x.x, default 127.0.0.1)\n"
             "  --command-port N        command port (default 29978; 0 picks a free port)\n"
             "  --alt-command-port N    also answer commands on this port (the radar's 23)\n"
             "  --status-port N         status data port (default 29979)\n"
             "  --rvmap-port N          range-velocity map data port (default 29980)\n"
             "  --detection-port N      detection data port (default 29981)\n"
             "  --track-port N          track data port (default 29982)\n"
             "  --measurement-port N    measurement data port (default 29984)\n"
             "  --serial N              serial number the radar reports (default 1234)\n"
             "  --firmware VERSION      MCU firmware version in the \"*IDN?\" reply (default 17.7.C.0.11)\n"
             "  --sysparam-password-file PATH\n"
             "                          first line of PATH: the password \"SYSPARAM?\" must carry\n"
             "  --rate HZ               packets per second on each data port (default 10)\n"
             "  --rvmap-rate HZ         range-velocity maps per second (default 1)\n"
             "  --reply CMD=TEXT        answer CMD with TEXT; '|' in TEXT ends a line, and a final\n"
             "                          \"OK\" line is added unless TEXT ends with a two-letter code\n"
             "  --help                  show this text\n"
             "\n"
             "The radar keeps a clock for \"SYS:TIME\", answers \"*IDN?\", \"SYSPARAM?\" and \"*TST?\";\n"
             "other commands without a --reply entry are answered \"OK\". Stop with Ctrl+C.\n");
}

// The whole text must be a number from 0 to 65535: "80x", an empty argument and 65536 are refused.
// strtol clamps huge input to the ends of long, so that falls outside the range too. port is left
// untouched on failure.
bool parsePort(const char* text, std::uint16_t& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool parseRate(const char* text, double& rate) {
    char* end = nullptr;
    rate = std::strtod(text, &end);
    // A NaN fails both comparisons and infinity fails the upper bound, so only finite rates from 0
    // to 10000 pass. rate has been overwritten even when the result is false.
    return end != text && *end == '\0' && rate >= 0 && rate <= 10000;
}

bool isLoopback(const std::string& address) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

// Turns the TEXT of --reply into wire form. Each '|' becomes a line end and the last line gets one
// too: "5|PE" gives "5\r\nPE\r\n", while "5" gives "5\r\nOK\r\n".
std::string replyText(const std::string& text) {
    std::string reply;
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = text.find('|', from);
        reply += text.substr(from, bar == std::string::npos ? std::string::npos : bar - from) + "\r\n";
        if (bar == std::string::npos) {
            break;
        }
        from = bar + 1;
    }
    const std::size_t n = reply.size();
    // The last line is a code when it is exactly two capitals: they sit just before the final
    // "\r\n", and before them is either the start of the reply or the previous line's '\n'.
    // "READY" ends in two capitals but has 'A' in front of them, so it still gets its "OK".
    const bool endsWithCode = n >= 4 && std::isupper(static_cast<unsigned char>(reply[n - 4])) &&
                              std::isupper(static_cast<unsigned char>(reply[n - 3])) &&
                              (n == 4 || reply[n - 5] == '\n');
    return endsWithCode ? reply : reply + "OK\r\n";
}

} // namespace

int main(int argc, char** argv) {
    arlink_fake::fake_radar::options settings;
    // The options struct defaults to port 0, any free port. This program starts from fixed ports
    // instead, so a client can find it without being told.
    settings.command_port = 29978;
    for (int i = 0; i < arlink_fake::data_kind_count; ++i) {
        settings.data_ports[i] = arlink_fake::kind_default_port(static_cast<arlink_fake::data_kind>(i));
    }
    double rate = 10;
    double rvmapRate = 1;
    // Collected while parsing and applied later, because the radar that takes them is built only
    // once all options are known.
    std::vector<std::pair<std::string, std::string>> replies;

    // The digit codes double as indexes into data_ports, so they must follow the numbering of
    // data_kind. The all-zero last entry is what ends the table for getopt_long.
    const option longOptions[] = {{"address", required_argument, nullptr, 'a'},
                                  {"command-port", required_argument, nullptr, 'c'},
                                  {"status-port", required_argument, nullptr, '0'},
                                  {"rvmap-port", required_argument, nullptr, '1'},
                                  {"detection-port", required_argument, nullptr, '2'},
                                  {"track-port", required_argument, nullptr, '3'},
                                  {"measurement-port", required_argument, nullptr, '4'},
                                  {"serial", required_argument, nullptr, 's'},
                                  {"alt-command-port", required_argument, nullptr, 'A'},
                                  {"firmware", required_argument, nullptr, 'f'},
                                  {"sysparam-password-file", required_argument, nullptr, 'P'},
                                  {"rate", required_argument, nullptr, 'r'},
                                  {"rvmap-rate", required_argument, nullptr, 'm'},
                                  {"reply", required_argument, nullptr, 'p'},
                                  {"help", no_argument, nullptr, 'h'},
                                  {nullptr, 0, nullptr, 0}};
    int choice;
    // getopt_long stores here which long option matched, and the error message below takes the
    // name from it. The one short option, -h, returns before that message can be reached.
    int index = 0;
    while ((choice = getopt_long(argc, argv, "h", longOptions, &index)) != -1) {
        bool ok = true;
        switch (choice) {
        case 'a':
            settings.address = optarg;
            ok = isLoopback(settings.address);
            break;
        case 'c':
            ok = parsePort(optarg, settings.command_port);
            break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
            // '3' - '0' is 3, so --track-port sets data_ports[3].
            ok = parsePort(optarg, settings.data_ports[choice - '0']);
            break;
        case 's': {
            char* end = nullptr;
            const long serial = std::strtol(optarg, &end, 10);
            // The range check keeps accepted serials to at most eight digits, which fits an int. A
            // value outside it ends the program below before settings are used.
            ok = end != optarg && *end == '\0' && serial >= 0 && serial <= 99999999;
            settings.serial = static_cast<int>(serial);
            break;
        }
        case 'A': {
            // parsePort() needs a 16-bit target, while alt_command_port is a wider int so that -1
            // can mean no alternate port. Giving 0 here does open one, on any free port.
            std::uint16_t port = 0;
            ok = parsePort(optarg, port);
            settings.alt_command_port = port;
            break;
        }
        case 'f':
            settings.mcu_firmware = optarg;
            // The version must be a single word: blanks, tabs and line ends are refused, as is an
            // empty value.
            ok = !settings.mcu_firmware.empty() &&
                 settings.mcu_firmware.find_first_of(" \t\r\n") == std::string::npos;
            break;
        case 'P': {
            std::ifstream file(optarg);
            // getline fails when the file can't be opened or holds nothing, and either counts as a
            // bad option value. Lines after the first are ignored.
            ok = static_cast<bool>(std::getline(file, settings.sysparam_password));
            break;
        }
        case 'r':
            ok = parseRate(optarg, rate);
            break;
        case 'm':
            ok = parseRate(optarg, rvmapRate);
            break;
        case 'p': {
            const std::string entry = optarg;
            const std::size_t equals = entry.find('=');
            // Splits at the first '=', so "A=B=C" answers command "A" with "B=C". An empty command
            // is refused, and so are raw line ends, since replyText() puts those in itself.
            ok =
                equals != std::string::npos && equals > 0 && entry.find_first_of("\r\n") == std::string::npos;
            if (ok) {
                replies.emplace_back(entry.substr(0, equals), replyText(entry.substr(equals + 1)));
            }
            break;
        }
        case 'h':
            usage(stdout);
            return 0;
        // An unknown option or a missing argument lands here. getopt_long has already printed its
        // own message about it.
        default:
            usage(stderr);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "arlink_fake_radar: bad value for --%s: %s\n", longOptions[index].name,
                         optarg ? optarg : "");
            usage(stderr);
            return 2;
        }
    }
    // Words left over after the options are an error, since the program takes no positional
    // arguments.
    if (optind < argc) {
        usage(stderr);
        return 2;
    }

    // Standard exceptions thrown while the radar is set up or running are reported with exit code
    // 1, apart from the 2 used for a bad command line.
    try {
        arlink_fake::fake_radar radar(settings);
        for (const auto& [command, text] : replies) {
            radar.command().set_reply(command, arlink_fake::reply_script::whole(text));
        }
        radar.start_streams(rate);
        // The map port gets its own rate after the common start, so this must stay below
        // start_streams(). A map rate of 0 stops that one stream and leaves the others alone.
        if (rvmapRate > 0) {
            radar.data(arlink_fake::data_kind::rvmap).start_stream(rvmapRate);
        } else {
            radar.data(arlink_fake::data_kind::rvmap).stop_stream();
        }
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        // The ports are asked of the radar rather than read from settings, because a setting of 0
        // only says that any free port will do.
        std::printf("fake radar %s serial %d: command port %u", settings.address.c_str(), settings.serial,
                    radar.command().port());
        for (int i = 0; i < arlink_fake::data_kind_count; ++i) {
            const auto kind = static_cast<arlink_fake::data_kind>(i);
            std::printf(", %s %u", arlink_fake::kind_name(kind), radar.data_port(kind));
        }
        if (radar.alt_command() != nullptr) {
            std::printf(", alternate command port %u", radar.alt_command()->port());
        }
        std::printf("\n");
        // Into a pipe or file stdout is normally block buffered, so without the flush a script
        // waiting for the port numbers would see nothing while the loop below runs.
        std::fflush(stdout);
        // A signal only sets the flag, so stopping can take up to about 100 ms. Leaving the loop
        // ends the try block, which destroys the radar in the ordinary way.
        while (!stopRequested) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "arlink_fake_radar: %s\n", e.what());
        return 1;
    }
    return 0;
}
