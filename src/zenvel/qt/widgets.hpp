#pragma once
// Plain toolkit controls in the window's look: frames, labels, option
// menus, radio buttons and check boxes styled from the palette.

#include <QFont>
#include <QLabel>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QRadioButton;

namespace zenvel_qt {

QString qs(std::string_view utf8);

// A frame filled with a palette colour.
QWidget* frame(QWidget* parent, const char* background);

// A label left-aligned in a palette colour.
QLabel* label(QWidget* parent, const QString& text, const char* colour, const QFont& font);
// Sets a label's text colour.
void paint_text(QWidget* label, const QColor& colour);

// Long labels follow the width they are given: wrapped at the label's
// actual width, however the window or the zoom changes it.
void autowrap(QLabel* label);

// An option menu `chars` characters wide, bold, named by its role, holding
// `items` with `current` chosen, with its drop-down arrow drawn. Option
// menus, radio buttons and check boxes all take the keyboard and show the
// kit's focus ring.
struct MenuChoices {
    const char* name;
    int chars;
    const std::vector<std::string>& items;
    const std::string& current;
    bool enabled;
};
QComboBox* option_menu(QWidget* parent, const MenuChoices& choices);
QRadioButton* radio(QWidget* parent, const QString& text);
QCheckBox* check_box(QWidget* parent, const QString& text);

// Adds a fixed gap of design pixels to a box layout.
void gap(QBoxLayout* layout, int design_px);

}  // namespace zenvel_qt
