// The Downloads folder as the desktop's user-dirs file names it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "zv_core/pool/user_dirs.hpp"
#include "zv_core/text/text.hpp"

namespace {

// The parser takes the file's text and the home folder as arguments, so the table needs no real
// user-dirs file. A value counts only when it is quoted and is either an absolute path or $HOME,
// alone or followed by a slash: $HOMEWORK/x gives nothing. A line that is refused leaves an
// earlier good one standing, which is why $HOME/a survives a later "relative".
TEST(UserDirs, DownloadFolderAsTheFileSetsIt) {
    const std::filesystem::path home = "/home/mei";
    const struct {
        const char* text;
        std::optional<std::string> folder;
    } cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/mei/Downloads"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/下載\"\n",
         "/home/mei/下載"},
        {"XDG_DOWNLOAD_DIR=\"/data/incoming/\"", "/data/incoming"},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"", "/home/mei"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/my \\\"files\\\"\"", "/home/mei/my \"files\""},
        {"  XDG_DOWNLOAD_DIR=\"$HOME/a\"\r\n", "/home/mei/a"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"", "/home/mei/b"},  // the last one wins
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"relative\"", "/home/mei/a"},
        {"", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", std::nullopt},
        {"# XDG_DOWNLOAD_DIR=\"$HOME/x\"", std::nullopt},
        {"XDG_DOWNLOAD_DIR=$HOME/Downloads", std::nullopt},     // unquoted
        {"XDG_DOWNLOAD_DIR=\"Downloads\"", std::nullopt},       // neither form
        {"XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOME/x\" # note", std::nullopt},  // text after the quotes
        {"XDG_DOWNLOAD_DIR=\"$HOME/x", std::nullopt},           // no closing quote
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = zv_core::user_dirs_download(c.text, home);
        // The folder is kept as UTF-8 text in the table and turned into a path here, so 下載 is
        // compared as a path with what the parser returns.
        if (c.folder)
            EXPECT_EQ(found, zv_core::utf8_path(*c.folder));
        else
            EXPECT_EQ(found, std::nullopt);
    }
}

}  // namespace
