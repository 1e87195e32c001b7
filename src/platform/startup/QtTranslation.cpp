/*
 * Loads qtbase_ru from Qt's installed translations folder and installs it into the application
 * once per process.
 */
#include "platform/startup/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

bool InstallQtRussianTranslation()
{
    // Set only after a successful load, so a failed attempt can be tried again by a later call;
    // once installed, the translator lives until the process ends.
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    auto loaded = std::make_unique<QTranslator>();
    if (!loaded->load(QStringLiteral("qtbase_ru"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator = loaded.release();
    QCoreApplication::installTranslator(translator);
    return true;
}
