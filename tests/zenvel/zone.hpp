#pragma once

namespace zv_test {

// Makes the C library read TZ again.
void reload_zone();

}  // namespace zv_test
