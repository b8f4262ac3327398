#pragma once
// The window's whole content for the current share, built from the
// controller's structure record. Nothing here decides anything: what
// exists and what is enabled comes from the record, what the controls do
// is the controller's.

#include <QString>
#include <functional>

#include "zenvel/qt/controls.hpp"
#include "zenvel/view/view.hpp"

class QWidget;

namespace zenvel {
class ZVApp;
}

namespace zenvel_qt {

struct Actions {
    // The controller; the controls are built while it is being made, and
    // are used only once it is.
    std::function<zenvel::ZVApp&()> app;
    // The zoom buttons.
    std::function<void(double delta)> zoom;
};

// Where the content goes; each has an empty box layout. The footer stays in
// view however far the page scrolls.
struct Places {
    QWidget* page;
    QWidget* footer;
};

// Builds the content into its places; the earlier log text is written into
// the new log in the dim colour.
Controls build_body(const Places& places, const zenvel::BodyView& b, const Actions& act, const QString& old_log);

// The parts of the body, each in its own file.
QWidget* qr_panel(QWidget* parent, const zenvel::BodyView& b, const Actions& act, Controls& c);
QWidget* status_column(QWidget* parent, const zenvel::BodyView& b, const Actions& act, Controls& c);
void pool_rows(QWidget* column, const zenvel::BodyView& b, const Actions& act, Controls& c);

}  // namespace zenvel_qt
