/*
 * Has the library write its version texts into two 32-byte buffers, each passed with its size, and
 * prints them if an unconnected count query answers -1.
 */
#include <arlink/arlink_plus.h>

#include <cstdio>

int main() {
    arlink::arlink_plus radar;
    char version[32] = {};
    char built[32] = {};
    radar.version(version, sizeof version, built, sizeof built);
    // Not connected yet: a count query answers -1.
    if (radar.get_n_buffered(arlink::KELDA_STATUS) != -1) {
        return 1;
    }
    std::printf("libarlinkplus %s (%s)\n", version, built);
    return 0;
}
