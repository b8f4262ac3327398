#include <ctime>

#include "zone.hpp"

namespace zv_test {

void reload_zone() {
    ::_tzset();
}

}  // namespace zv_test
