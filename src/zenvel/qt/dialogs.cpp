/*
 * Shows modal dialogs and hands back the user's answer. Each one lives on the stack and exec()
 * blocks until it closes, so the answer is read before the dialog is destroyed. For folders,
 * PoolDialog's accept() stores the choice in chosen, and ask_dir returns it once the dialog was
 * accepted.
 */
#include "zenvel/qt/dialogs.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "zenvel/qt/widgets.hpp"

namespace zenvel_qt {

bool yes_no_box(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box.setObjectName("yes_no_box");
    QPushButton* yes = box.addButton("是", QMessageBox::YesRole);
    QPushButton* no = box.addButton("否", QMessageBox::NoRole);
    // Enter and Escape both lead to No by default, so true needs a deliberate choice of the other
    // button.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void warning_box(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box.setObjectName("warning_box");
    box.setDefaultButton(box.addButton("確定", QMessageBox::AcceptRole));
    box.exec();
}

void info_box(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    box.setObjectName("info_box");
    box.setDefaultButton(box.addButton("確定", QMessageBox::AcceptRole));
    box.exec();
}

std::optional<QString> line_box(QWidget* parent, const QString& title, const QString& prompt) {
    QInputDialog dialog(parent);
    dialog.setObjectName("line_box");
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setOkButtonText("確定");
    dialog.setCancelButtonText("取消");
    // Accepting an empty line returns an empty string, which stays distinct from the missing value
    // of a cancel.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

namespace {

// The toolkit's folder dialog refuses a name that does not exist; a pool
// may be a new folder, which the program makes when it takes it.
class PoolDialog : public QFileDialog {
public:
    PoolDialog(QWidget* parent, const QString& start) : QFileDialog(parent, "選擇分享池資料夾", start) {
        setObjectName("pool_dialog");
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
        // accept() below relies on the toolkit's own dialog; a native one applies its own checks
        // to a typed name.
        setOption(QFileDialog::DontUseNativeDialog);
    }

    QString chosen;

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !QFileInfo::exists(files.front())) {
            chosen = files.front();
            // Calls QDialog directly to pass over QFileDialog's existence check, which would keep
            // the dialog open.
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
        // QFileDialog::accept() can return with the dialog still open, so the choice is stored
        // only once the result says it was accepted.
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty()) chosen = selectedFiles().front();
    }
};

}  // namespace

std::string ask_dir(QWidget* parent, const std::string& start) {
    PoolDialog dialog(parent, qs(start));
    if (dialog.exec() != QDialog::Accepted) return {};
    // Qt writes paths with "/", so they are turned into this system's separators here.
    return QDir::toNativeSeparators(dialog.chosen).toStdString();
}

}  // namespace zenvel_qt
