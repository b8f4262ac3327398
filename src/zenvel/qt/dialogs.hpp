#pragma once
// The controller's dialogs, owned by the window, with Chinese buttons like
// the rest of the window.

#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace zenvel_qt {

// Warning icon, "是" and "否", with No as the default.
bool yes_no_box(QWidget* parent, const QString& title, const QString& text);
void warning_box(QWidget* parent, const QString& title, const QString& text);
// Information icon and one "確定" button.
void info_box(QWidget* parent, const QString& title, const QString& text);
// One line of text; no value when cancelled.
std::optional<QString> line_box(QWidget* parent, const QString& title, const QString& prompt);

// The folder dialog for a pool, opening at `start`; a folder that does not
// exist yet may be named (it is made when it is used). Empty text when
// cancelled.
std::string ask_dir(QWidget* parent, const std::string& start);

}  // namespace zenvel_qt
