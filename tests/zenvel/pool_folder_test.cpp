// Pool folders through the controller: choosing, refusing, resetting,
// opening and summarising, with a running server that follows the change.
#include <gtest/gtest.h>

#include "zenvel/pool/pool_folders.hpp"
#include "app_fixture.hpp"
#include "http_client.hpp"
#include "test_system.hpp"
#include "zv_core/pool/pool.hpp"

namespace {

using namespace zv_test;
using zenvel::LogTag;

// Hands folders to the controller, through scripted answers to the folder dialog or straight
// through set_pool(), and checks that the share, the saved settings, the disk and the messages
// agree afterwards. A refused or unchanged folder must leave the pool as it was. The summary tests
// call each_five_seconds() by hand in place of a running timer.
class PoolFolder : public AppTest {};

TEST_F(PoolFolder, ANewFolderIsCreatedStoredAndServedAtOnce) {
    auto& a = start();
    auto& sh = a.cur();
    const std::string code = sh.token;
    // The sub/.. pair cancels out and the doubled separators go, so new/sub/../inner// is stored
    // as new/inner.
    const std::string chosen = folder("new") + (ON_WINDOWS ? "\\sub\\..\\inner\\\\" : "/sub/../inner//");
    const std::string normal = folder("new") + (ON_WINDOWS ? "\\inner" : "/inner");
    ops->dir_answers = {chosen};
    a.change_pool();
    // The dialog opens at the pool in use.
    EXPECT_EQ(ops->dir_starts, std::vector<std::string>{stored.pool});
    EXPECT_EQ(sh.pool, normal);
    EXPECT_EQ(saved().pool, normal);
    EXPECT_TRUE(fs::is_directory(u8(normal)));
    EXPECT_EQ(ui.view().pool_path, normal);
    EXPECT_EQ(ui.lines.back(), (LogLine{"分享池改成：" + normal + "（手機按「重新整理」就看得到）", LogTag::ok}));
    EXPECT_EQ(sh.token, code);  // no new pass code, no restart
    // Written after the switch and fetched with the old cookie from the running server, so the
    // listing can only come from the new folder.
    write_file(u8(normal) / "there.txt", "x");
    const Response r = request(sh.server.port(), "GET", "/api/list", {{"Cookie", "zv=" + code}});
    EXPECT_NE(r.body.find("there.txt"), std::string::npos) << r.body;
}

TEST_F(PoolFolder, TheSameFolderAgainDoesNothing) {
    auto& a = start();
    const auto count = ui.lines.size();
    // A trailing separator, or other letter case on Windows, is the same folder spelled
    // differently. The unchanged line count shows that nothing was even logged.
    a.set_pool(stored.pool + (ON_WINDOWS ? "\\" : "/"));
    if (ON_WINDOWS) a.set_pool(zv_core::lower_text(stored.pool));
    EXPECT_EQ(ui.lines.size(), count);
    EXPECT_EQ(a.cur().pool, stored.pool);
}

TEST_F(PoolFolder, ResetGoesToTheDefaultPoolOnceOnly) {
    // Set before the controller starts, so that a default pool derived from HOME lies inside the
    // test's own folder.
    ScopedEnv home_var("HOME", zv_core::path_utf8(home.path() / "home"));
    auto& a = start();
    a.reset_pool();
    const std::string pool = zenvel::normal_path(zv_core::path_utf8(zv_core::default_pool()));
    EXPECT_EQ(a.cur().pool, pool);
    EXPECT_EQ(saved().pool, pool);
    EXPECT_TRUE(fs::is_directory(u8(pool)));
    const auto count = ui.lines.size();
    // The pool is already the default one, so the second reset must stay silent.
    a.reset_pool();
    EXPECT_EQ(ui.lines.size(), count);
}

TEST_F(PoolFolder, RefusedFoldersLeaveThePoolAlone) {
    auto& a = start();
    // A drive or file system root and a system folder, in the form each platform has them.
    const std::vector<std::string> bad = ON_WINDOWS
                                             ? std::vector<std::string>{"C:\\", get_env("SystemRoot").value_or("C:\\Windows")}
                                             : std::vector<std::string>{"/", "/etc"};
    for (const std::string& folder : bad) {
        ops->dir_answers = {folder};
        a.change_pool();
    }
    ASSERT_EQ(ui.warnings.size(), 2u);
    EXPECT_EQ(ui.warnings[0].title, "不能用這個資料夾");
    EXPECT_EQ(ui.warnings[1].title, "不能用這個資料夾");
    EXPECT_EQ(a.cur().pool, stored.pool);
    EXPECT_EQ(saved().pool, stored.pool);
}

TEST_F(PoolFolder, OpeningCreatesAMissingFolderFirstAndReportsAFailure) {
    auto& a = start();
    a.stop_server();
    // With the share stopped and its folder gone, open_pool() has to create the folder itself
    // before opening it.
    fs::remove_all(u8(stored.pool));
    a.open_pool();
    EXPECT_EQ(ops->opened_folders, std::vector<std::string>{stored.pool});
    EXPECT_TRUE(fs::is_directory(u8(stored.pool)));
    ops->open_error = "沒有檔案總管";
    a.open_pool();
    EXPECT_EQ(ui.lines.back(), (LogLine{"打不開資料夾：沒有檔案總管", LogTag::err}));
}

TEST_F(PoolFolder, AFolderThatCannotBeMadeIsReportedAndTheShareStaysStopped) {
    stored.autostart = false;
    // A plain file as the parent makes creating the folder fail whatever rights the test runs
    // with.
    write_file(home.path() / "a file", "not a folder");
    stored.pool = zv_core::path_utf8(home.path() / "a file" / "pool");
    auto& a = start();
    EXPECT_FALSE(a.start_server());
    EXPECT_FALSE(a.cur().running());
    const auto line = ui.line_with("分享池資料夾建不起來：");
    ASSERT_TRUE(line);
    // Only the text up to the bracket is compared, since the reason inside it comes from the
    // system and varies.
    EXPECT_EQ(line->text.rfind("分享池資料夾建不起來：" + stored.pool + "（", 0), 0u);
    EXPECT_EQ(line->tag, LogTag::err);
    EXPECT_EQ(ui.view().summary, (zenvel::SummaryView{"⚠ 這個資料夾不存在（被刪掉或隨身碟拔掉了？）", "ERR"}));
}

TEST_F(PoolFolder, TheSummaryCountsVisibleFilesOfTheFirstLevel) {
    auto& a = start();
    a.stop_server();
    const fs::path pool = u8(stored.pool);
    // 1000 + 2000 + 72 = 3072 bytes, exactly 3.0 KB at 1024 bytes each. Counting the hidden file
    // would make it four files, and counting sub/d.txt would add 5000 bytes.
    write_file(pool / "a.txt", std::string(1000, 'a'));
    write_file(pool / "b.txt", std::string(2000, 'b'));
    write_file(pool / "c.txt", std::string(72, 'c'));
    write_file(pool / ".hidden", "secret");
    write_file(pool / "sub" / "d.txt", std::string(5000, 'd'));
    a.each_five_seconds();
    EXPECT_EQ(ui.summary, (zenvel::SummaryView{"目前 3 個檔案，共 3.0 KB（只算第一層）", "TEXT_DIM"}));
    // The folder vanishes without the controller's doing; the next pass must report it and not
    // show the old count.
    fs::remove_all(pool);
    a.each_five_seconds();
    EXPECT_EQ(ui.summary, (zenvel::SummaryView{"⚠ 這個資料夾不存在（被刪掉或隨身碟拔掉了？）", "ERR"}));
}

}  // namespace
