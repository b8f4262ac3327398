#include <sys/stat.h>
#include <unistd.h>

#include "stand_in_system.hpp"

namespace stand_in {

bool stdin_is_null() {
    struct stat in {}, null {};
    return ::fstat(STDIN_FILENO, &in) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(in.st_mode) &&
           in.st_rdev == null.st_rdev;
}

long process_id() {
    return static_cast<long>(::getpid());
}

void sleep_forever() {
    // pause returns after each handled signal, hence the loop.
    for (;;) ::pause();
}

}  // namespace stand_in
