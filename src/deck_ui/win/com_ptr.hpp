#pragma once
// Owns one reference to a COM object and releases it at the end of scope.

namespace deck_ui::win {

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    // For a call that hands out a new reference; drops the one held.
    T** put() {
        reset();
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace deck_ui::win
