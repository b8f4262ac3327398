#include <windows.h>

#include "zenvel/platform/single_instance.hpp"

namespace zenvel {

bool already_running() {
    // "Local\": the namespace of the signed-in user's session. The handle
    // stays open until the process ends.
    CreateMutexW(nullptr, FALSE, L"Local\\OsterlinZenvelPC");
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace zenvel
