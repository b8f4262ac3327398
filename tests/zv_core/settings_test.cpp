// The settings file: where it lives, the strict reading with its
// normalisation, and the exact, atomic, private writing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "file_setup.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/settings/settings.hpp"
#include "zv_core/text/text.hpp"

namespace {

using namespace zv_test;
using zv_core::Settings;

// Every test gets its own config folder, so nothing touches the user's.
// Each system takes it from its own variable and ignores the other.
class SettingsFile : public ::testing::Test {
protected:
    TempDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", path_utf8(home.path() / "config")};
    ScopedEnv app_data{"APPDATA", path_utf8(home.path() / "config")};

    static std::string path_utf8(const fs::path& p) { return zv_core::path_utf8(p); }
    static fs::path file() { return zv_core::settings_path(); }
    static void store(std::string_view bytes) { write_file(file(), bytes); }
};

// What a load gives when nothing in the file counts: the defaults with the
// default pool (the pass code is checked on its own).
Settings normalised_defaults() {
    Settings s = zv_core::DEFAULTS;
    s.pool = zv_core::path_utf8(zv_core::default_pool());
    return s;
}

bool token_shape(const std::string& token) {
    return token.size() == 12 && token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                         "0123456789_-") == std::string::npos;
}

TEST_F(SettingsFile, WithoutAFileLoadingGivesTheDefaultsAFreshPassCodeAndTheDefaultPool) {
    const Settings first = zv_core::load_settings();
    EXPECT_TRUE(token_shape(first.token)) << first.token;
    Settings without_token = first;
    without_token.token.clear();
    EXPECT_EQ(without_token, normalised_defaults());
    EXPECT_EQ(first.port, 8765);
    EXPECT_EQ(first.channel, "lan");
    EXPECT_TRUE(first.autostart);
    EXPECT_TRUE(first.close_to_tray);
    EXPECT_FALSE(first.allow_delete);
    EXPECT_EQ(first.zoom, 1.0);
    EXPECT_NE(zv_core::load_settings().token, first.token);  // each load without a file makes a new one
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsFile, EachValueIsTakenOnlyWithExactlyTheRightTypeThenNormalised) {
    const std::string kept8 = "Ab_-0123";
    const std::string kept40 = std::string(38, 'x') + "_-";
    const struct {
        std::string content;
        std::function<void(Settings&)> expect;  // changes from the normalised defaults
        bool new_token;
    } cases[] = {
        {R"({"port": 1024})", [](Settings& s) { s.port = 1024; }, true},
        {R"({"port": 65000})", [](Settings& s) { s.port = 65000; }, true},
        {R"({"port": 18800})", [](Settings& s) { s.port = 18800; }, true},
        {R"({"port": 1023})", [](Settings&) {}, true},
        {R"({"port": 65001})", [](Settings&) {}, true},
        {R"({"port": 80})", [](Settings&) {}, true},
        {R"({"port": -9000})", [](Settings&) {}, true},
        {R"({"port": 18446744073709551615})", [](Settings&) {}, true},
        {R"({"port": "9000"})", [](Settings&) {}, true},
        {R"({"port": 9000.0})", [](Settings&) {}, true},
        {R"({"port": true})", [](Settings&) {}, true},
        {R"({"zoom": 1})", [](Settings&) {}, true},
        {R"({"zoom": 1.3})", [](Settings& s) { s.zoom = 1.3; }, true},
        {R"({"zoom": 13e-1})", [](Settings& s) { s.zoom = 1.3; }, true},
        {R"({"zoom": "1.3"})", [](Settings&) {}, true},
        {R"({"zoom": 3.5})", [](Settings& s) { s.zoom = 3.5; }, true},  // the UI kit clamps it, not the file
        {R"({"allow_delete": 1})", [](Settings&) {}, true},
        {R"({"allow_delete": true})", [](Settings& s) { s.allow_delete = true; }, true},
        {R"({"autostart": false, "close_to_tray": false})",
         [](Settings& s) { s.autostart = s.close_to_tray = false; }, true},
        {R"({"close_to_tray": "false"})", [](Settings&) {}, true},
        {R"({"token": "Ab_-0123"})", [&](Settings& s) { s.token = kept8; }, false},
        {R"({"token": ")" + kept40 + R"("})", [&](Settings& s) { s.token = kept40; }, false},
        {R"({"token": "Ab_-012"})", [](Settings&) {}, true},
        {R"({"token": ")" + std::string(41, 'x') + R"("})", [](Settings&) {}, true},
        {R"({"token": "AbCdEfGh+123"})", [](Settings&) {}, true},
        {R"({"token": "AbCdEfGh=123"})", [](Settings&) {}, true},
        {R"({"token": "AbCdEfGh/123"})", [](Settings&) {}, true},
        {R"({"token": "AbCdEfGh 123"})", [](Settings&) {}, true},
        {R"({"token": "AbCdEfGh123\n"})", [](Settings&) {}, true},
        {R"({"token": 123456789})", [](Settings&) {}, true},
        {R"({"channel": "wan"})", [](Settings&) {}, true},
        {R"({"channel": "PPP"})", [](Settings&) {}, true},
        {R"({"channel": "ppp"})", [](Settings& s) { s.channel = "ppp"; }, true},
        {R"({"pool": ""})", [](Settings&) {}, true},
        {R"({"pool": 5})", [](Settings&) {}, true},
        {R"({"pool": "/no/such/folder"})", [](Settings& s) { s.pool = "/no/such/folder"; }, true},
        {R"({"ip": "10.0.0.5", "ip_ppp": "118.166.1.1"})",
         [](Settings& s) {
             s.ip = "10.0.0.5";
             s.ip_ppp = "118.166.1.1";
         },
         true},
        {R"({"ip": 10})", [](Settings&) {}, true},
        {R"({"port": 9000, "unknown": [1, 2]})", [](Settings& s) { s.port = 9000; }, true},
        // The whole file counts for nothing when it is not one JSON object
        // of valid UTF-8.
        {R"([{"port": 9000}])", [](Settings&) {}, true},
        {R"("port")", [](Settings&) {}, true},
        {"9000", [](Settings&) {}, true},
        {"", [](Settings&) {}, true},
        {R"({"port": 9000)", [](Settings&) {}, true},
        {"{\"port\": 9000, \"pool\": \"\xff\xfe\"}", [](Settings&) {}, true},
        // A byte-order mark, as some editors add it, does not lose the file.
        {"\xEF\xBB\xBF{\"port\": 9000}", [](Settings& s) { s.port = 9000; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        store(c.content);
        Settings expected = normalised_defaults();
        c.expect(expected);
        Settings loaded = zv_core::load_settings();
        if (c.new_token) {
            EXPECT_TRUE(token_shape(loaded.token)) << loaded.token;
            loaded.token.clear();
        }
        EXPECT_EQ(loaded, expected);
    }
}

TEST_F(SettingsFile, SavedBytesAreExactlyTheFileFormat) {
    Settings s;
    s.pool = "C:\\Users\\小明\\下載\\Zenvel";
    s.port = 18800;
    s.token = "AbCdEfGh_-12";
    s.ip = "192.168.1.20";
    s.channel = "ppp";
    s.allow_delete = true;
    s.autostart = false;
    ASSERT_FALSE(zv_core::save_settings(s));
    const std::string expected =
        "{\r\n"
        " \"pool\": \"C:\\\\Users\\\\小明\\\\下載\\\\Zenvel\",\r\n"
        " \"port\": 18800,\r\n"
        " \"token\": \"AbCdEfGh_-12\",\r\n"
        " \"ip\": \"192.168.1.20\",\r\n"
        " \"ip_ppp\": \"\",\r\n"
        " \"channel\": \"ppp\",\r\n"
        " \"allow_delete\": true,\r\n"
        " \"autostart\": false,\r\n"
        " \"close_to_tray\": true,\r\n"
        " \"zoom\": 1.0\r\n"
        "}";
    EXPECT_EQ(read_file(file()), expected);
    EXPECT_EQ(zv_core::load_settings(), s);
}

TEST_F(SettingsFile, ASaveLeavesNoTemporaryFileAndReadsBackTheSameRecord) {
    Settings s = zv_core::load_settings();
    s.allow_delete = true;
    s.close_to_tray = false;
    s.zoom = 1.25;
    s.ip_ppp = "118.166.10.20";
    ASSERT_FALSE(zv_core::save_settings(s));
    EXPECT_EQ(entries(file().parent_path()), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(zv_core::load_settings(), s);

    s.token = "NewPassCode1";  // a new address for share 1, saved at once
    ASSERT_FALSE(zv_core::save_settings(s));
    EXPECT_EQ(zv_core::load_settings().token, "NewPassCode1");
}

// The shares that were running besides share 1 come back on the next run;
// each entry is read by share 1's rules, and one without a pool is no share.
TEST_F(SettingsFile, SavedSharesAreReadStrictlyAndWrittenBack) {
    store(R"({"shares": [
        {"pool": "/data/photos", "port": 8766, "token": "AbCdEfGh_-13", "channel": "ppp",
         "allow_delete": true, "ip": "192.168.1.20", "ip_ppp": "118.1.2.3"},
        {"port": 8767},
        "not a share",
        {"pool": "/data/docs", "port": "8768", "token": "short", "channel": "wan", "allow_delete": 1},
        {"pool": "/3"}, {"pool": "/4"}, {"pool": "/5"}
    ]})");
    const Settings loaded = zv_core::load_settings();
    ASSERT_EQ(loaded.shares.size(), zv_core::MAX_SAVED_SHARES);
    EXPECT_EQ(loaded.shares[0], (zv_core::SavedShare{"/data/photos", 8766, "AbCdEfGh_-13", "ppp", true,
                                                      "192.168.1.20", "118.1.2.3"}));
    const zv_core::SavedShare& docs = loaded.shares[1];
    EXPECT_EQ(docs.pool, "/data/docs");
    EXPECT_EQ(docs.port, zv_core::DEFAULT_PORT);
    EXPECT_TRUE(token_shape(docs.token)) << docs.token;
    EXPECT_EQ(docs.channel, "lan");
    EXPECT_FALSE(docs.allow_delete);
    EXPECT_EQ(loaded.shares[3].pool, "/4");

    ASSERT_FALSE(zv_core::save_settings(loaded));
    EXPECT_EQ(zv_core::load_settings(), loaded);
}

TEST_F(SettingsFile, KeysTheProgramDoesNotKnowAreGoneAfterTheNextSave) {
    store(R"({"port": 9000, "theme": "dark", "token": "AbCdEfGh_-12"})");
    ASSERT_FALSE(zv_core::save_settings(zv_core::load_settings()));
    const std::string text = read_file(file());
    EXPECT_EQ(text.find("theme"), std::string::npos);
    EXPECT_NE(text.find("\"port\": 9000,"), std::string::npos);
}

TEST_F(SettingsFile, AnOldTemporaryFileIsReplaced) {
    fs::path temp = file();
    temp += ".tmp";
    write_file(temp, "half a file from a crash");
    ASSERT_FALSE(zv_core::save_settings(zv_core::load_settings()));
    EXPECT_EQ(entries(file().parent_path()), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsFile, ALinkAtTheTemporaryNameIsReplacedNotWrittenThrough) {
    fs::path temp = file();
    temp += ".tmp";
    const fs::path victim = home / "victim.txt";
    write_file(victim, "keep me");
    fs::create_directories(temp.parent_path());
    if (!make_file_link(victim, temp)) GTEST_SKIP() << "this system makes no links here";
    ASSERT_FALSE(zv_core::save_settings(zv_core::load_settings()));
    EXPECT_EQ(read_file(victim), "keep me");
    EXPECT_EQ(entries(file().parent_path()), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsFile, AFolderThatCannotBeMadeIsReportedToTheCaller) {
    write_file(home / "config", "a file where the folder should be");
    const std::error_code ec = zv_core::save_settings(zv_core::DEFAULTS);
    EXPECT_TRUE(ec);
    EXPECT_FALSE(ec.message().empty());
    EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
