// The firewall's PowerShell scripts as text: what each one does, and that
// no path can end a quoted literal early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zv_core/firewall/firewall.hpp"
#include "zv_core/text/text.hpp"

namespace {

namespace fs = std::filesystem;

// Checks the PowerShell text that the script builders return; nothing is executed. The open, close
// and status scripts are searched for the pieces that matter, such as group names, port filters,
// error handling and exit codes, or compared whole where they are short. The optional program path
// decides whether the parts about that program's own rules appear. The last test feeds hostile
// paths to the open and status builders and expects each to stay inside one quoted literal.
const fs::path kProgramPath = zv_core::utf8_path("C:\\Program Files\\Zenvel\\zenvel.exe");

// Counts the hits where finding a piece at least once is not enough, as with one rule per port.
std::size_t count(const std::string& text, std::string_view piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// The closing part matters as much as the rule: -ErrorAction Stop turns a failing cmdlet into an
// exception, and the catch turns that into exit code 1, which the caller reports as a failure.
TEST(FirewallScripts, OpenRemovesTheGroupAndTheBlockRulesThenAddsOneRulePerPort) {
    const std::string lan = zv_core::fw_open_script({8765}, kProgramPath, false);
    for (const char* piece :
         {"try { Get-NetFirewallRule -Group 'OsterlinZenvel' -ErrorAction SilentlyContinue | Remove-NetFirewallRule",
          "Get-NetFirewallApplicationFilter -Program 'C:\\Program Files\\Zenvel\\zenvel.exe'",
          "Where-Object { $_.Direction -eq 'Inbound' -and $_.Action -eq 'Block' } | Remove-NetFirewallRule",
          "New-NetFirewallRule -DisplayName 'Zenvel（TCP 8765，只限同網段）' -Group 'OsterlinZenvel'",
          "-Direction Inbound -Action Allow -Protocol TCP -LocalPort 8765 -RemoteAddress LocalSubnet -Profile Any "
          "-ErrorAction Stop | Out-Null; exit 0 } catch { exit 1 }"}) {
        SCOPED_TRACE(piece);
        EXPECT_NE(lan.find(piece), std::string::npos) << lan;
    }

    const std::string wan = zv_core::fw_open_script({8765}, kProgramPath, true);
    EXPECT_NE(wan.find("-Group 'OsterlinZenvelWan'"), std::string::npos);
    EXPECT_NE(wan.find("-DisplayName 'Zenvel（TCP 8765，寬頻外網）'"), std::string::npos);
    EXPECT_NE(wan.find("-RemoteAddress Any "), std::string::npos);
    EXPECT_EQ(wan.find("LocalSubnet"), std::string::npos);
    // The closing quote is part of the search text; without it the WAN group's name, which begins
    // the same way, would match as well.
    EXPECT_EQ(count(wan, "-Group 'OsterlinZenvel'"), 0u);  // never touches the LAN group

    // Without a program path there is nothing to look up block rules by, so that step is left out
    // while the port rule is still added.
    const std::string without_exe = zv_core::fw_open_script({8765}, std::nullopt, false);
    EXPECT_EQ(without_exe.find("Get-NetFirewallApplicationFilter"), std::string::npos);
    EXPECT_EQ(count(without_exe, "New-NetFirewallRule"), 1u);
}

TEST(FirewallScripts, PortsAreDistinctAndAscending) {
    const std::string two = zv_core::fw_open_script({8765, 8766}, kProgramPath);
    EXPECT_EQ(count(two, "New-NetFirewallRule"), 2u);
    EXPECT_LT(two.find("-LocalPort 8765 "), two.find("-LocalPort 8766 "));
    // Reversed order and a repeated 8766 must give exactly the same text as the tidy list.
    EXPECT_EQ(zv_core::fw_open_script({8766, 8765, 8766}, kProgramPath), two);
}

// The lookup runs with SilentlyContinue, so a group that does not exist still ends in exit 0. The
// removal runs with Stop, so a rule that cannot be removed ends in exit 1.
TEST(FirewallScripts, CloseRemovesOnlyItsOwnGroupAndFailsLoudly) {
    EXPECT_EQ(zv_core::fw_close_script(true),
              "try { Get-NetFirewallRule -Group 'OsterlinZenvelWan' -ErrorAction SilentlyContinue | "
              "Remove-NetFirewallRule -ErrorAction Stop; exit 0 } catch { exit 1 }");
    EXPECT_EQ(zv_core::fw_close_script(false),
              "try { Get-NetFirewallRule -Group 'OsterlinZenvel' -ErrorAction SilentlyContinue | "
              "Remove-NetFirewallRule -ErrorAction Stop; exit 0 } catch { exit 1 }");
}

// The output encoding is set first, before anything is printed, so that the answer is written as
// UTF-8.
TEST(FirewallScripts, StatusOnlyReadsAndAnswersInOneJsonObject) {
    const std::string with_exe = zv_core::fw_check_script(kProgramPath);
    EXPECT_TRUE(with_exe.starts_with("[Console]::OutputEncoding=[Text.Encoding]::UTF8; $ports=@(Get-NetFirewallRule "
                                     "-Group 'OsterlinZenvel' "));
    EXPECT_NE(with_exe.find("$wan=@(Get-NetFirewallRule -Group 'OsterlinZenvelWan' "), std::string::npos);
    EXPECT_NE(with_exe.find("$_.Action -eq 'Allow'"), std::string::npos);
    EXPECT_NE(with_exe.find("$_.Action -eq 'Block' -and $_.Enabled -eq 'True' }).Count; "), std::string::npos);
    EXPECT_TRUE(with_exe.ends_with(
        "ConvertTo-Json -Compress -Depth 4 @{ports=$ports; wan=$wan; blocked=$blk; app=$alw}"));
    EXPECT_NE(with_exe.find("app=$alw"), std::string::npos);

    const std::string without_exe = zv_core::fw_check_script(std::nullopt);
    // Fixed empty values stand in for the lookups, so the JSON keeps the same four keys with or
    // without a path.
    EXPECT_NE(without_exe.find("$blk=0; $alw=@(); ConvertTo-Json"), std::string::npos);
    EXPECT_EQ(without_exe.find("Get-NetFirewallApplicationFilter"), std::string::npos);

    for (const std::string& script : {with_exe, without_exe}) {
        EXPECT_EQ(script.find("Remove"), std::string::npos);
        EXPECT_EQ(script.find("New-"), std::string::npos);
    }
}

// PowerShell accepts the typographic single quotes U+2018 to U+201B as delimiters too, so each
// must be doubled like the plain one: O'Neil becomes O''Neil. Double quotes and $ have no meaning
// inside a single-quoted literal and stay as they are.
TEST(FirewallScripts, EveryQuoteInAPathIsDoubledInsideItsLiteral) {
    const struct {
        const char* path;
        const char* literal;
    } cases[] = {
        {"C:\\Users\\O'Neil\\zenvel.exe", "'C:\\Users\\O''Neil\\zenvel.exe'"},
        {"C:\\Users\\O\u2019Neil\\zenvel.exe", "'C:\\Users\\O\u2019\u2019Neil\\zenvel.exe'"},
        {"C:\\\u2018a\u201Ab\u201B\\z.exe", "'C:\\\u2018\u2018a\u201A\u201Ab\u201B\u201B\\z.exe'"},
        {"C:\\x'; Remove-Item C:\\ -Recurse; '\\z.exe", "'C:\\x''; Remove-Item C:\\ -Recurse; ''\\z.exe'"},
        {"C:\\\"quoted\" $env:x\\z.exe", "'C:\\\"quoted\" $env:x\\z.exe'"},  // nothing else is special
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path exe = zv_core::utf8_path(c.path);
        // The text on both sides pins where the literal starts and ends, so a quote that closed it
        // early would not match.
        const std::string program = std::string("-Program ") + c.literal + " -ErrorAction";
        // The status script names the program twice, the opening script once, and each place must
        // be quoted.
        EXPECT_EQ(count(zv_core::fw_check_script(exe), program), 2u);
        EXPECT_EQ(count(zv_core::fw_open_script({8765}, exe), program), 1u);
    }
}

}  // namespace
