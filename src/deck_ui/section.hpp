#pragma once
// A section heading: the title in gold with a thin rule filling the rest of
// the row.

#include <QString>

class QWidget;

namespace deck_ui {

// The caller places the returned row.
QWidget* section(QWidget* parent, const QString& title);

}  // namespace deck_ui
