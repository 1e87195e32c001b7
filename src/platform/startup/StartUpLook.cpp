/*
 * Runs the start-up settings in order (Qt's Russian texts, font substitutes, then the Windows
 * style wrapped in DeferredIconsStyle) and reports only whether the translation loaded.
 */
#include "platform/startup/StartUpLook.h"

#include "platform/startup/DeferredIconsStyle.h"
#include "platform/startup/Fonts.h"
#include "platform/startup/QtTranslation.h"

#include <QApplication>
#include <QStyleFactory>

bool SetUpStartUpLook()
{
    const bool translated = InstallQtRussianTranslation();
    InstallFontSubstitutes();
    QApplication::setStyle(
        new DeferredIconsStyle(QStyleFactory::create(QStringLiteral("Windows"))));
    return translated;
}
