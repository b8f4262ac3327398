#pragma once
// How a second copy of the program reaches the first on a system without
// the Win32 shell: a per-user local socket, listened on by the first copy's
// icon, that carries "show".

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace tray_icon {

// The folder for this user's lock and socket: $XDG_RUNTIME_DIR, else the
// program's settings folder. Created for the user alone when missing; the
// settings folder is also closed to others when it exists.
std::filesystem::path instance_dir();
std::filesystem::path wake_socket_path();

// Listens on the wake socket on a thread of its own and calls `on_show`
// there for every "show" received; `on_show` must only hand it on. A socket file left by a killed copy is
// replaced; only the copy that holds the single-instance lock starts one.
class WakeListener {
public:
    explicit WakeListener(std::function<void()> on_show);
    // Ends the thread (after a "show" it is handling) and removes the
    // socket file.
    ~WakeListener();
    WakeListener(const WakeListener&) = delete;
    WakeListener& operator=(const WakeListener&) = delete;

    // False when the socket could not be made; nothing then listens.
    bool listening() const;

    struct State;

private:
    std::shared_ptr<State> st_;
    std::thread thread_;
};

}  // namespace tray_icon
