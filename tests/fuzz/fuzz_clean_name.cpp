// Name cleaning and collision naming: a cleaned name is empty or a safe,
// short, single-component name, and the path picked for it is a fresh entry
// directly in the target folder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "scratch_dir.hpp"
#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const ScratchDir dir("names");
    static const bool filled = [] {
        for (const char* taken : {"a.txt", "a (1).txt", ".env", "x", "CON", "_CON.txt"})
            std::ofstream(dir.path() / taken) << "x";
        return true;
    }();
    (void)filled;
    return dir.path();
}

bool reserved_stem(std::string stem) {
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (stem == "AUX" || stem == "CON" || stem == "NUL" || stem == "PRN") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::string name = zv_core::clean_name(raw);
    if (name.empty()) return 0;

    const std::u32string cps = zv_core::utf8_decode(name);
    FUZZ_CHECK(zv_core::utf8_encode(cps) == name);
    FUZZ_CHECK(cps.size() <= 200);
    FUZZ_CHECK(zv_core::platform::name_length(cps) <= 240);  // bytes on Linux, UTF-16 units on Windows
    FUZZ_CHECK(name != "." && name != "..");
    FUZZ_CHECK(name.back() != '.' && name.back() != ' ');
    FUZZ_CHECK(!zv_core::is_unicode_space(cps.front()));
    for (const char32_t c : cps) FUZZ_CHECK(c >= 0x20 && std::u32string_view(U"<>:\"/\\|?*").find(c) == std::u32string_view::npos);
    FUZZ_CHECK(!reserved_stem(name.substr(0, name.find('.'))));
    FUZZ_CHECK(!zv_core::ascii_lower(name).ends_with(".zvpart"));
    // A stored name is one the pool shows, or the phone never sees its file.
    FUZZ_CHECK(!zv_core::hidden(fs::path(), name));

    const fs::path picked = zv_core::unique_path(folder(), name);
    FUZZ_CHECK(picked.parent_path() == folder());
    FUZZ_CHECK(!fs::exists(fs::symlink_status(picked)));
    return 0;
}
