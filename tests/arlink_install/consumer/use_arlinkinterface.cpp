/*
 * Prints the library's version texts as a consumer program, and exits with 1 if a new object
 * already claims a connection.
 */
#include <arlink/arlink_interface.h>

#include <cstdio>

int main() {
    arlink::arlink_interface radar;
    const auto [version, built] = radar.version();
    if (radar.is_connected()) {
        return 1;
    }
    std::printf("libarlinkinterface %s (%s)\n", version.c_str(), built.c_str());
    return 0;
}
