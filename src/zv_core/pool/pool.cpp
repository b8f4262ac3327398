#include "zv_core/pool/pool.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <system_error>

#include "zv_core/pool/platform.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core {

namespace {

constexpr std::size_t kNameLimit = 200;     // code points
constexpr std::size_t kExtensionKept = 20;  // code points, dot included
// By the file system's own measure (platform::name_length): its limit of
// 255 less room for a collision number.
constexpr std::size_t kStoredNameLimit = 240;

bool is_bad_char(char32_t c) {
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' ||
           c == '|' || c == '?' || c == '*';
}

bool is_reserved_stem(const std::string& upper_stem) {
    static constexpr std::array<std::string_view, 4> kFixed{"AUX", "CON", "NUL", "PRN"};
    if (std::find(kFixed.begin(), kFixed.end(), upper_stem) != kFixed.end()) return true;
    return upper_stem.size() == 4 && (upper_stem.starts_with("COM") || upper_stem.starts_with("LPT")) &&
           upper_stem[3] >= '1' && upper_stem[3] <= '9';
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool has_part_suffix(std::string_view name) {
    return ascii_iends_with(name, PART);
}

std::size_t split_point(std::u32string_view name) {
    const std::size_t dot = name.rfind(U'.');
    if (dot == std::u32string_view::npos) return name.size();
    const bool something_before = name.substr(0, dot).find_first_not_of(U'.') != std::u32string_view::npos;
    return something_before ? dot : name.size();
}

// Cuts the base so that base + extension fits both limits, keeping at most
// kExtensionKept characters of the extension.
std::u32string shorten(const std::u32string& name) {
    const bool too_long = name.size() > kNameLimit;
    const bool too_big_to_store = platform::name_length(name) > kStoredNameLimit;
    if (!too_long && !too_big_to_store) return name;
    const std::size_t at = split_point(name);
    std::u32string base = name.substr(0, at);
    std::u32string ext = name.substr(at).substr(0, kExtensionKept);
    if (base.size() + ext.size() > kNameLimit) base.resize(kNameLimit - ext.size());
    const std::size_t ext_length = platform::name_length(ext);
    while (!base.empty() && platform::name_length(base) + ext_length > kStoredNameLimit) base.pop_back();
    return base + ext;
}

// Names the pool hides whatever they hold: dot files, Office's lock files
// and the folder settings Windows writes; part files come on top.
bool hidden_look(std::string_view name) {
    return name.starts_with(".") || name.starts_with("~$") || ascii_iequals(name, "desktop.ini") ||
           ascii_iequals(name, "thumbs.db");
}

bool hidden_by_name(std::string_view name) {
    return hidden_look(name) || has_part_suffix(name);
}

// The components of `full` below `base`, which it lies in.
std::vector<fs::path> below(const fs::path& base, const fs::path& full) {
    std::vector<fs::path> parts;
    for (auto part = std::next(full.begin(), std::distance(base.begin(), base.end())); part != full.end(); ++part)
        if (!part->empty()) parts.push_back(*part);
    return parts;
}

void drop_trailing_dots_and_blanks(std::u32string& name) {
    while (!name.empty() && (name.back() == U'.' || name.back() == U' ')) name.pop_back();
}

// Sorts by a key worked out once per entry, entries with equal keys in the
// folder's order. The keys are sorted with their places, and each entry is
// moved once: in a listing of thousands, working out a key at every
// comparison and moving entries at every step cost more than reading the
// folder.
template <typename Entry, typename KeyOf, typename Before>
void sort_by_key(std::vector<Entry>& entries, KeyOf key_of, Before before) {
    using Key = decltype(key_of(entries.front()));
    std::vector<std::pair<Key, std::size_t>> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) order.emplace_back(key_of(entries[i]), i);
    std::sort(order.begin(), order.end(), [&before](const auto& a, const auto& b) {
        if (before(a.first, b.first)) return true;
        if (before(b.first, a.first)) return false;
        return a.second < b.second;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const auto& [key, place] : order) sorted.push_back(std::move(entries[place]));
    entries = std::move(sorted);
}

}  // namespace

std::string fmt_size(std::optional<double> value) {
    static constexpr std::array<const char*, 4> kUnits{"B", "KB", "MB", "GB"};
    double n = value.value_or(0.0);
    std::size_t unit = 0;
    while (!(n < 1024) && unit + 1 < kUnits.size()) {
        n /= 1024;
        ++unit;
    }
    char buf[64];
    if (unit == 0)
        std::snprintf(buf, sizeof buf, "%lld %s", static_cast<long long>(n), kUnits[unit]);
    else
        std::snprintf(buf, sizeof buf, "%.1f %s", n, kUnits[unit]);
    return buf;
}

std::pair<std::string, std::string> split_ext(std::string_view name) {
    const std::u32string cps = utf8_decode(name);
    const std::size_t at = split_point(cps);
    return {utf8_encode(std::u32string_view(cps).substr(0, at)), utf8_encode(std::u32string_view(cps).substr(at))};
}

std::string clean_name(std::string_view raw) {
    std::u32string name = utf8_decode(raw);
    std::replace(name.begin(), name.end(), U'\\', U'/');
    if (const auto slash = name.rfind(U'/'); slash != std::u32string::npos) name.erase(0, slash + 1);
    for (char32_t& c : name)
        if (is_bad_char(c)) c = U'_';

    std::size_t first = 0;
    while (first < name.size() && is_unicode_space(name[first])) ++first;
    std::size_t last = name.size();
    while (last > first && is_unicode_space(name[last - 1])) --last;
    name = name.substr(first, last - first);
    drop_trailing_dots_and_blanks(name);
    if (name.empty() || name == U"." || name == U"..") return {};

    std::string text = utf8_encode(name);
    if (is_reserved_stem(ascii_upper(text.substr(0, text.find('.'))))) text.insert(0, "_");
    // A name the pool hides would be stored and then never seen again by
    // the phone that sent it.
    if (hidden_look(text)) text.insert(0, "_");
    if (has_part_suffix(text)) text.push_back('_');
    // A cut can end the name in a blank or a dot again, which Windows
    // would drop, storing the file under another name than the one given;
    // and what is left may then end in the part-file suffix. Either way at
    // least one character went, so the "_" still fits the limits.
    std::u32string cut = shorten(utf8_decode(text));
    drop_trailing_dots_and_blanks(cut);
    std::string result = utf8_encode(cut);
    if (has_part_suffix(result)) result.push_back('_');
    return result;
}

fs::path unique_path(const fs::path& folder, std::string_view name) {
    fs::path candidate = folder / utf8_path(name);
    if (!platform::entry_exists(candidate)) return candidate;
    const auto [base, ext] = split_ext(name);
    for (unsigned long long n = 1;; ++n) {
        candidate = folder / utf8_path(base + " (" + std::to_string(n) + ")" + ext);
        if (!platform::entry_exists(candidate)) return candidate;
    }
}

bool inside(const fs::path& root, const fs::path& path) {
    const bool fold = platform::paths_ignore_case();
    // The system that folds case (Windows) also takes "/" and "\" alike, so
    // a root directory written either way is the same.
    auto folded = [](const fs::path& part) { return lower_text(path_utf8(fs::path(part).make_preferred())); };
    auto same = [fold, folded](const fs::path& a, const fs::path& b) {
        return fold ? folded(a) == folded(b) : a == b;
    };
    auto p = path.begin();
    for (const fs::path& r : root) {
        if (r.empty()) continue;  // a trailing separator on the root
        if (p == path.end() || !same(r, *p)) return false;
        ++p;  // never past the end: "/x/pool/" against "/x/pool" would step beyond it
    }
    return true;
}

std::optional<fs::path> resolve(const fs::path& root, std::string_view rel) {
    const auto base = platform::final_path(root);
    if (!base) return std::nullopt;

    std::string text(rel);
    std::replace(text.begin(), text.end(), '\\', '/');
    fs::path joined = *base;
    bool any = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view part = std::string_view(text).substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        // ":" would name a drive or an alternate data stream; a NUL would cut
        // the name short where the system reads it.
        if (part == "." || part == ".." || part.find(':') != std::string_view::npos ||
            part.find('\0') != std::string_view::npos)
            return std::nullopt;
        joined /= utf8_path(part);
        any = true;
    }
    if (!any) return base;
    const auto full = platform::final_path(joined);
    if (!full || !inside(*base, *full)) return std::nullopt;
    return full;
}

bool hidden(const fs::path& full, std::string_view name) {
    return hidden_by_name(name) || platform::has_hidden_attr(full);
}

std::optional<std::string> servable_name(NativeText name) {
    std::optional<std::string> text = exact_utf8(name);
    const auto separator = [](char c) { return c == ':' || c == '\\' || c == '/'; };
    if (!text || text->empty() || *text == "." || *text == ".." || std::any_of(text->begin(), text->end(), separator))
        return std::nullopt;
    return text;
}

std::optional<fs::path> resolve_visible(const fs::path& root, std::string_view rel) {
    std::string text(rel);
    std::replace(text.begin(), text.end(), '\\', '/');
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        if (end > start && hidden_by_name(std::string_view(text).substr(start, end - start))) return std::nullopt;
        start = end + 1;
    }
    const auto base = platform::final_path(root);
    const auto full = resolve(root, rel);
    if (!base || !full) return std::nullopt;
    // What a link led to counts as much as the names the phone gave.
    fs::path at = *base;
    for (const fs::path& part : below(*base, *full)) {
        at /= part;
        if (hidden(at, path_utf8(part))) return std::nullopt;
    }
    return full;
}

Listing list_dir(const fs::path& root, std::string_view rel) {
    const auto base = platform::final_path(root);
    const auto full = resolve_visible(root, rel);
    const auto info = full ? platform::stat_follow(*full) : std::nullopt;
    if (!base || !info || info->kind != platform::FileInfo::Kind::directory)
        throw NotFound("找不到這個資料夾：" + std::string(rel));

    Listing out;
    for (const fs::path& part : below(*base, *full)) {
        if (!out.path.empty()) out.path += '/';
        out.path += path_utf8(part);
    }

    const std::error_code ec = platform::read_folder(*full, [&](const platform::FolderEntry& entry) {
        std::optional<std::string> name = servable_name(entry.name);
        if (!name || hidden_by_name(*name) || entry.hidden_attr) return;
        // A link is shown only where it leads to something the other routes
        // serve: a hidden or outside target would otherwise give away its
        // size and time. A plain entry needs no such look, as the folder it
        // sits in has passed it already.
        if (entry.link && !resolve_visible(root, out.path + '/' + *name)) return;
        if (entry.info.kind == platform::FileInfo::Kind::directory)
            out.dirs.push_back({std::move(*name)});
        else if (entry.info.kind == platform::FileInfo::Kind::regular)
            out.files.push_back({std::move(*name), entry.info.size, entry.info.mtime});
    });
    if (ec) throw std::system_error(ec);

    sort_by_key(out.dirs, [](const DirEntry& d) { return lower_text(d.name); }, std::less<>());
    sort_by_key(out.files, [](const FileEntry& f) { return f.mtime; }, std::greater<>());
    return out;
}

std::pair<std::uint64_t, std::uint64_t> pool_summary(const fs::path& root) {
    std::uint64_t count = 0, bytes = 0;
    // A folder that cannot be read counts what was seen of it.
    platform::read_folder(root, [&](const platform::FolderEntry& entry) {
        if (entry.hidden_attr || hidden_by_name(native_utf8(entry.name))) return;
        if (entry.info.kind == platform::FileInfo::Kind::regular) {
            ++count;
            bytes += entry.info.size;
        }
    });
    return {count, bytes};
}

bool to_recycle_bin(const fs::path& path) {
    return platform::move_to_trash(path) && !platform::entry_exists(path);
}

fs::path default_pool() {
    return downloads_dir() / "Zenvel";
}

}  // namespace zv_core
