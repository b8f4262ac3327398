// The controller's dialogs as the window shows them: titles and texts,
// the warning icon, No as the default, and the answers reaching the
// controller; the timer button reading the timer menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "window_fixture.hpp"
#include "zenvel/qt/dialogs.hpp"
#include "deck_ui/log_box.hpp"
#include "zenvel/qt/translations.hpp"

namespace {

using namespace zv_test;

class Dialogs : public WindowTest {
protected:
    // Runs `act` in the dialog the next action opens, once it is up.
    static void when_open(std::function<void(QWidget*)> act) {
        QTimer::singleShot(0, [act] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            act(dialog);
        });
    }
    static QPushButton* button(QWidget* dialog, const QString& text) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
};

TEST_F(Dialogs, YesNoBoxWarnsAndDefaultsToNo) {
    struct Case {
        QString answer;
        bool renewed;
    };
    for (const Case& c : {Case{"否", false}, Case{"是", true}}) {
        auto& a = start();
        const std::string token = a.cur().token;
        bool seen = false;
        when_open([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "換新網址");
            EXPECT_EQ(box->text(), "換新網址後，之前掃過 QR Code 的手機都要重新掃才進得來。\n\n要換嗎？");
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->defaultButton()->text(), "否");
            seen = true;
            button(box, c.answer)->click();
        });
        press(find("btn_newurl"));
        EXPECT_TRUE(seen);
        EXPECT_EQ(a.cur().token != token, c.renewed) << c.answer.toStdString();
        shell.reset();
        settle();
    }
}

TEST_F(Dialogs, TimerButtonUsesTheChosenDuration) {
    auto& a = start();
    find<QComboBox>("var_dur")->setCurrentText("30 分鐘");
    when_open([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "設定自動停止並鎖定");
        button(dialog, "是")->click();
    });
    press(find("btn_timer"));
    ASSERT_TRUE(a.cur().locked());
    EXPECT_DOUBLE_EQ(*a.cur().expire_at, now + 30 * 60);
    EXPECT_EQ(find("btn_timer"), nullptr);
}

TEST_F(Dialogs, ClockTimeIsAskedOnOneLineAndABadOneIsWarnedAbout) {
    auto& a = start();
    find<QComboBox>("var_dur")->setCurrentText("指定時刻…");
    when_open([](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->windowTitle(), "指定時刻");
        EXPECT_EQ(input->labelText(), "幾點幾分自動停止？（例如 18:30；今天過了就是明天）");
        input->setTextValue("25:99");
        // The warning opens once the input has closed.
        QTimer::singleShot(0, [] {
            QWidget* warning = QApplication::activeModalWidget();
            ASSERT_NE(warning, nullptr);
            auto* box = qobject_cast<QMessageBox*>(warning);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "看不懂時間");
            EXPECT_EQ(box->text(), "請用「時:分」的寫法，例如 18:30。");
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            box->defaultButton()->click();
        });
        input->accept();
    });
    press(find("btn_timer"));
    EXPECT_FALSE(a.cur().locked());
}

TEST_F(Dialogs, PoolFolderDialogTakesAnExistingOrANewFolder) {
    start();
    const std::string existing = folder("pool");
    struct Case {
        QString typed;
        std::string chosen;
    };
    for (const Case& c : {Case{"pool", existing}, Case{"not-yet", folder("not-yet")}}) {
        when_open([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->windowTitle(), "選擇分享池資料夾");
            EXPECT_EQ(QDir(files->directory()).absolutePath(), QString::fromStdString(zv_core::path_utf8(home.path())));
            files->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
            QMetaObject::invokeMethod(files, "accept");
        });
        EXPECT_EQ(zenvel_qt::ask_dir(&shell->window(), zv_core::path_utf8(home.path())), c.chosen)
            << c.typed.toStdString();
    }
    when_open([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    EXPECT_EQ(zenvel_qt::ask_dir(&shell->window(), existing), "");
}

// The toolkit's own words in the folder dialog and the log's right-click
// menu come in Chinese once its translations are loaded.
TEST_F(Dialogs, TheToolkitsOwnWordsAreChinese) {
    ASSERT_TRUE(zenvel_qt::load_toolkit_translations(*QCoreApplication::instance()));
    start();
    std::unique_ptr<QMenu> menu(shell->controls().log->txt->createStandardContextMenu());
    QStringList words;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) words << action->text();
    EXPECT_TRUE(words.join(' ').contains("複製")) << words.join(' ').toStdString();

    when_open([](QWidget* dialog) {
        QStringList labels;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
        EXPECT_FALSE(labels.join(' ').contains("Look in")) << labels.join(' ').toStdString();
        EXPECT_TRUE(labels.join(' ').contains("尋找於")) << labels.join(' ').toStdString();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    zenvel_qt::ask_dir(&shell->window(), folder("pool"));
}

}  // namespace
