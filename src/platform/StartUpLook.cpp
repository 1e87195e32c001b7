/*
 * Applies Qt's Russian translation, font substitutes and a wrapped Windows style, reporting only
 * whether the translation loaded.
 */
#include "StartUpLook.h"

#include "DeferredIconsStyle.h"
#include "Fonts.h"
#include "QtTranslation.h"

#include <QApplication>
#include <QStyleFactory>

bool SetUpStartUpLook()
{
    const bool translated = InstallQtRussianTranslation();
    InstallFontSubstitutes();
    QApplication::setStyle(new DeferredIconsStyle(QStyleFactory::create(QStringLiteral("Windows"))));
    return translated;
}
