#pragma once
// The bytes that uploads under way have yet to write, per volume, for the
// whole program: two shares may serve folders on one disk, and several
// uploads that each fit on their own can together fill it.

#include <cstdint>
#include <optional>
#include <string>

namespace zv_core::detail {

class SpaceBook {
public:
    // A promise of bytes still to come on one volume (none: a volume the
    // system cannot name, which is then not counted), kept while it lives.
    class Promise {
    public:
        Promise(std::optional<std::string> volume, std::uint64_t bytes);
        ~Promise();
        Promise(const Promise&) = delete;
        Promise& operator=(const Promise&) = delete;
        // Bytes that arrived: they are on the disk now.
        void settle(std::uint64_t arrived);
        // Bytes still to come, told afresh.
        void set(std::uint64_t bytes);

    private:
        const std::optional<std::string> volume_;
        std::uint64_t bytes_;
    };

    // What every upload under way still has to write on the volume.
    static std::uint64_t promised(const std::optional<std::string>& volume);
};

}  // namespace zv_core::detail
