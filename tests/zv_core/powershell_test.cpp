// Running a script without elevation, through a stand-in program in
// PowerShell's place that reports what it was given.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "process_facts.hpp"
#include "temp_dir.hpp"
#include "zv_core/firewall/powershell.hpp"
#include "zv_core/text/utf16.hpp"

namespace {

using namespace zv_test;
using namespace std::chrono_literals;

// Absolute in the system's own terms: on Windows that adds the drive.
const fs::path kStandIn = fs::absolute(ZV_PS_STAND_IN);

zv_core::PsResult run(std::string_view script, std::chrono::milliseconds limit = 60s) {
    return zv_core::ps_run(script, limit, kStandIn);
}

TEST(FirewallPsRun, ArgumentsEncodedScriptAndEmptyStandardInput) {
    // "#" starts a comment for the stand-in; the rest only has to arrive.
    const zv_core::PsResult result = run("report # 分享 \u2019😀");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto report = nlohmann::json::parse(result.out);
    const std::vector<std::string> args = report["args"];
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1),
              (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                        "-EncodedCommand"}));
    // UTF-16LE, with the emoji as a surrogate pair.
    EXPECT_EQ(report["command_hex"],
              "7200650070006f00720074002000230020000652ab4e200019203dd800de");
    EXPECT_EQ(args.back(), zv_core::encoded_command("report # 分享 \u2019😀"));
    EXPECT_EQ(report["stdin"], "null");
}

TEST(FirewallPsRun, ExitCodeAndBothStreamsDecodedAsUtf8) {
    const struct {
        const char* script;
        int code;
        std::string out;
        std::string err;
    } cases[] = {
        {"out {\"ports\":[]}", 0, "{\"ports\":[]}", ""},
        {"err access denied; exit 1", 1, "", "access denied"},
        {"out partial; err broken; exit 3", 3, "partial", "broken"},
        {"outhex 68c3a9ff41", 0, "h\u00e9\uFFFDA", ""},  // an undecodable byte is replaced
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const zv_core::PsResult result = run(c.script);
        EXPECT_EQ(result.exit_code, c.code);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(FirewallPsRun, AProgramThatHangsIsKilledAtTheLimit) {
    TempDir dir;
    const fs::path pid_file = dir / "pid";
    const zv_core::PsResult result = run("out early; hang " + pid_file.string(), 1500ms);
    EXPECT_EQ(result.exit_code, -1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("1.5 秒"), std::string::npos) << result.err;
    EXPECT_TRUE(process_ended(std::stol(read_file(pid_file))));
}

TEST(FirewallPsRun, AProgramThatCannotStartGivesTheReason) {
    TempDir dir;
    const struct {
        fs::path exe;
        const char* reason;
    } cases[] = {
        {dir / "missing.exe", "無法啟動 PowerShell："},
        {"powershell.exe", "不是完整路徑"},  // never whatever sits in the current folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe.string());
        const zv_core::PsResult result = zv_core::ps_run("report", 60s, c.exe);
        EXPECT_EQ(result.exit_code, -1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
}

TEST(FirewallUtf16, ConversionsReplaceWhatCannotBeEncoded) {
    EXPECT_EQ(zv_core::utf8_to_utf16("a分😀"), (std::u16string{u'a', 0x5206, 0xD83D, 0xDE00}));
    EXPECT_EQ(zv_core::utf8_to_utf16("a\xff"), (std::u16string{u'a', 0xFFFD}));
    EXPECT_EQ(zv_core::utf16_to_utf8(std::u16string{u'a', 0x5206, 0xD83D, 0xDE00}), "a分😀");
    EXPECT_EQ(zv_core::utf16_to_utf8(std::u16string{0xDE00, u'b', 0xD83D}), "\uFFFDb\uFFFD");
    EXPECT_EQ(zv_core::utf16le_bytes("A分"), std::string("A\0\x06\x52", 4));
}

}  // namespace
