#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tray_icon/wake_posix.hpp"
#include "zenvel/platform/single_instance.hpp"
#include "zv_core/settings/settings.hpp"

namespace zenvel {

bool already_running() {
    const auto path = tray_icon::instance_dir() / (std::string(zv_core::APP_KEY) + ".lock");
    // Not inherited by the programs this one starts (the folder opener),
    // which would otherwise hold the lock past this copy's end.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Without a lock file nothing can be decided: run rather than refuse.
    if (fd < 0) return false;
    // The kernel drops the lock when the holder ends, even by SIGKILL, so a
    // file left behind never blocks a new start. The descriptor stays open.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return false;
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace zenvel
