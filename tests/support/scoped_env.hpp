#pragma once
// Points one environment variable elsewhere (or removes it) for the life of
// a test and puts the old value back, so the next test sees the machine as
// it was.

#include <cstdlib>
#include <optional>
#include <string>

namespace zv_test {

class ScopedEnv {
public:
    // No value removes the variable.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnv() { set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace zv_test
