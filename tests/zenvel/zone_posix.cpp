#include <ctime>

#include "zone.hpp"

namespace zv_test {

void reload_zone() {
    ::tzset();
}

}  // namespace zv_test
