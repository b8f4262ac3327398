// A second copy of the program, as far as single-instance goes, for tests
// that need two processes:
//   instance_probe wake     exit 0 when wake_existing reached a first copy
//   instance_probe running  exit 0 when another copy holds the guard
//   instance_probe hold     takes the guard, prints "held" and waits to be
//                           killed (exit 3 when it was already held)
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tray_icon/tray.hpp"
#include "zenvel/platform/single_instance.hpp"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "wake") return tray_icon::wake_existing() ? 0 : 1;
    if (mode == "running") return zenvel::already_running() ? 0 : 1;
    if (mode == "hold") {
        if (zenvel::already_running()) return 3;
        std::puts("held");
        std::fflush(stdout);
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return 2;
}
