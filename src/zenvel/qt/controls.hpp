#pragma once
// The controls of the current build that the refresh and the controller's
// partial updates reach, by their roles. Replaced at every build.

#include <QString>
#include <map>

#include "zenvel/view/view.hpp"
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace deck_ui {
class Btn;
class Dot;
class LogBox;
}  // namespace deck_ui

namespace zenvel_qt {

class AddressLabel;

struct Controls {
    QWidget* body = nullptr;
    QWidget* footer = nullptr;  // outside the scrolled page, so always in view
    std::map<int, deck_ui::Btn*> tab_btns;
    deck_ui::Btn* btn_new = nullptr;
    deck_ui::LogBox* log = nullptr;
    QWidget* qr_box = nullptr;
    QLabel* lbl_qr = nullptr;
    AddressLabel* lbl_url = nullptr;
    deck_ui::Btn* btn_copy = nullptr;
    deck_ui::Btn* btn_newurl = nullptr;
    deck_ui::Dot* dot = nullptr;
    QLabel* lbl_state = nullptr;
    deck_ui::Btn* btn_run = nullptr;
    QLabel* lbl_dev = nullptr;
    QLabel* lbl_transfers = nullptr;  // hidden while nothing moves
    QWidget* text_box = nullptr;      // the latest text with its copy button; hidden while none
    QLabel* lbl_text = nullptr;
    deck_ui::Btn* btn_copy_text = nullptr;
    QLabel* lbl_timer = nullptr;
    deck_ui::Btn* btn_timer = nullptr;  // absent while the share is locked
    QComboBox* timer_menu = nullptr;        // absent while the share is locked
    QButtonGroup* var_ch = nullptr;
    QComboBox* var_ip = nullptr;
    QWidget* iphint_box = nullptr;
    QLabel* lbl_iphint = nullptr;
    deck_ui::Btn* btn_fw = nullptr;
    QLabel* lbl_fw = nullptr;
    QWidget* wanrow_box = nullptr;
    QWidget* wanrow = nullptr;
    QLabel* lbl_wanrule = nullptr;
    QLabel* lbl_pool = nullptr;
    QLabel* lbl_sum = nullptr;
    deck_ui::Btn* btn_chpool = nullptr;
    deck_ui::Btn* btn_rspool = nullptr;
    std::map<zenvel::Option, QCheckBox*> options;
};

}  // namespace zenvel_qt
