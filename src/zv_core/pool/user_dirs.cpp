/*
 * Finds the download folder set in the text of a user-dirs file. user_dirs_download takes the text
 * line by line, trims each line, and hands what follows the key to quoted. A line that fails a
 * check is skipped, so a good value from an earlier line survives it.
 */
#include "zv_core/pool/user_dirs.hpp"

#include <algorithm>

#include "zv_core/text/text.hpp"

namespace zv_core {

namespace {

constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=";

// The text between double quotes, with the shell's escapes inside them
// undone; no value for anything else.
std::optional<std::string> quoted(std::string_view value) {
    if (value.size() < 2 || value.front() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        // The closing quote must be the last character: "/a" followed by anything else gives no
        // value.
        if (c == '"') return i + 1 == value.size() ? std::optional(out) : std::nullopt;
        if (c == '\\' && i + 1 < value.size()) {
            out += value[++i];
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<std::filesystem::path> user_dirs_download(std::string_view file_text, const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    while (!file_text.empty()) {
        const auto end = file_text.find('\n');
        const std::string_view line = trimmed(file_text.substr(0, end));
        // npos + 1 would wrap to 0 and remove nothing, so a last line without a newline would keep
        // the loop running forever.
        file_text.remove_prefix(end == std::string_view::npos ? file_text.size() : end + 1);
        if (!line.starts_with(kKey)) continue;
        const auto value = quoted(line.substr(kKey.size()));
        if (!value) continue;
        std::filesystem::path path;
        // "$HOME/dl" loses six characters and leaves the relative "dl". Bare "$HOME" has only
        // five, so min keeps substr from throwing.
        if (*value == "$HOME" || value->starts_with("$HOME/"))
            path = home / utf8_path(std::string_view(*value).substr(std::min<std::size_t>(6, value->size())));
        else if (value->starts_with('/'))
            path = utf8_path(*value);
        else
            continue;
        path = path.lexically_normal();
        // "/home/me/" and "/home/me" are one folder.
        if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
        found = path;
    }
    return found;
}

}  // namespace zv_core
