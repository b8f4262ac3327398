#include "zenvel/qt/program_icon.hpp"

#include <QDirIterator>

namespace zenvel_qt {

QIcon program_icon() {
    // The sizes are the folder names of the hicolor layout they came in;
    // QIcon picks the nearest one for each use, so none is listed here.
    QIcon icon;
    QDirIterator it(":/zenvel/hicolor", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) icon.addFile(it.next());
    return icon;
}

const char* desktop_file_name() {
    return ZENVEL_APP_ID;
}

}  // namespace zenvel_qt
