// Firewall changes through a runner that stands in for the UAC prompt.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base64_decode.hpp"
#include "zv_core/firewall/firewall.hpp"
#include "zv_core/text/utf16.hpp"

namespace {

namespace fs = std::filesystem;

// Checks how a firewall change turns the answer of an elevated run into a result, without raising
// a prompt. Each test passes a FakeRunner's callable to ps_fw_open or ps_fw_close; the callable
// stores the parameter string in the same object and returns a preset exit code. The tests then
// compare the returned ok flag and message, or decode the stored string and compare the script
// inside it.
const fs::path kExe = "C:\\Program Files\\Zenvel\\zenvel.exe";
// The trailing space belongs to this head: the second test cuts off exactly this many characters
// and takes the rest as Base64.
constexpr char kParamsHead[] = "-NoProfile -NonInteractive -WindowStyle Hidden -ExecutionPolicy Bypass -EncodedCommand ";

// Records the parameter string and answers as a UAC prompt would have.
struct FakeRunner {
    std::optional<int> answer;
    std::vector<std::string> params;
    // The callable keeps a pointer to this object, so the FakeRunner must outlive it. An empty
    // answer plays a prompt that was turned down.
    zv_core::Runner runner() {
        return [this](const std::string& p) {
            params.push_back(p);
            return answer;
        };
    }
};

TEST(FirewallChange, ExitCodesBecomeTheMessagesTheWindowShows) {
    // The extra port 8765 comes after 8766 in the arguments, yet the message must name 8765 first.
    const auto open_two = [](const zv_core::Runner& r) { return zv_core::ps_fw_open(8766, kExe, false, r, {8765}); };
    const auto open_wan = [](const zv_core::Runner& r) { return zv_core::ps_fw_open(8765, kExe, true, r); };
    const auto close_wan = [](const zv_core::Runner& r) { return zv_core::ps_fw_close(true, r); };
    const auto close_lan = [](const zv_core::Runner& r) { return zv_core::ps_fw_close(false, r); };
    const struct {
        std::function<zv_core::FwResult(const zv_core::Runner&)> change;
        std::optional<int> code;
        bool ok;
        const char* message;
    } cases[] = {
        {open_two, 0, true, "已在防火牆開放 TCP 8765、8766（只限同網段）"},
        {open_two, 1, false, "在防火牆開放 TCP 8765、8766（只限同網段）失敗（結束碼 1）"},
        {open_two, std::nullopt, false, "已取消（UAC 沒有按「是」）"},
        {open_wan, 0, true, "已在防火牆開放 TCP 8765（寬頻外網）"},
        {open_wan, 259, false, "在防火牆開放 TCP 8765（寬頻外網）失敗（結束碼 259）"},
        {open_wan, -1, false, "在防火牆開放 TCP 8765（寬頻外網）失敗（結束碼 -1）"},
        {close_wan, 0, true, "已關閉防火牆的寬頻外網開放"},
        {close_wan, std::nullopt, false, "已取消（UAC 沒有按「是」）"},
        {close_lan, 0, true, "已關閉防火牆的區網開放"},
        {close_lan, 1, false, "關閉防火牆的區網開放失敗（結束碼 1）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FakeRunner fake{c.code, {}};
        const zv_core::FwResult result = c.change(fake.runner());
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.message, c.message);
        // One run per change, even after a failure or a cancel: nothing is retried.
        EXPECT_EQ(fake.params.size(), 1u);
    }
}

TEST(FirewallChange, TheRunnerGetsAHiddenPowerShellWithTheEncodedScript) {
    FakeRunner fake{0, {}};
    ASSERT_TRUE(zv_core::ps_fw_open(8765, kExe, false, fake.runner(), {8766, 8765}).ok);
    ASSERT_EQ(fake.params.size(), 1u);
    const std::string& params = fake.params[0];
    ASSERT_TRUE(params.starts_with(kParamsHead)) << params;
    EXPECT_NE(params.find("-WindowStyle Hidden"), std::string::npos);
    const auto script = zv_test::base64_decode(params.substr(std::string(kParamsHead).size()));
    ASSERT_TRUE(script);
    // 8765 is passed twice, as the main and as an extra port, and must give the same script as
    // {8765, 8766}. The comparison is on UTF-16LE bytes because that is what -EncodedCommand
    // carries.
    EXPECT_EQ(*script, zv_core::utf16le_bytes(zv_core::fw_open_script({8765, 8766}, kExe, false)));
}

}  // namespace
