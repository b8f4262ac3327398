#include <windows.h>

#include "stand_in_system.hpp"

namespace stand_in {

bool stdin_is_null() {
    // The NUL device is a character device that is not a console.
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD console_mode = 0;
    return in != INVALID_HANDLE_VALUE && in != nullptr && ::GetFileType(in) == FILE_TYPE_CHAR &&
           !::GetConsoleMode(in, &console_mode);
}

long process_id() {
    return static_cast<long>(::GetCurrentProcessId());
}

void sleep_forever() {
    for (;;) ::Sleep(INFINITE);
}

}  // namespace stand_in
