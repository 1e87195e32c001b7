#include "StartUpLook.h"

#include "Fonts.h"
#include "QtTranslation.h"

#include <QApplication>
#include <QStyleFactory>

bool SetUpStartUpLook()
{
    const bool translated = InstallQtRussianTranslation();
    InstallFontSubstitutes();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    return translated;
}
