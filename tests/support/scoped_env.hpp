#pragma once
// Points one environment variable elsewhere (or removes it) for the life of
// a test and puts the old value back, so the next test sees the machine as
// it was.

#include <optional>
#include <string>

namespace zv_test {

// The variable's value as UTF-8; no value when it is not set.
std::optional<std::string> get_env(const char* name);
// Sets the variable to UTF-8 text; no value removes it.
void set_env(const char* name, const std::optional<std::string>& value);

class ScopedEnv {
public:
    // No value removes the variable.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name), old_(get_env(name)) {
        set_env(name_, value);
    }
    ~ScopedEnv() { set_env(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace zv_test
