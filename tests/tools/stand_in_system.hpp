#pragma once
// What the PowerShell stand-in asks of the system it runs on.

namespace stand_in {

// Whether standard input is the null device.
bool stdin_is_null();
long process_id();
[[noreturn]] void sleep_forever();

}  // namespace stand_in
