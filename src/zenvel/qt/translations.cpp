#include "zenvel/qt/translations.hpp"

#include <QLibraryInfo>
#include <QTranslator>

namespace zenvel_qt {

bool load_toolkit_translations(QCoreApplication& app) {
    // Owned by the application, which keeps it for its whole life.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace zenvel_qt
