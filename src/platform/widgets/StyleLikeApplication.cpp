/*
 * Builds a new style from the name of the application's style, looking through one proxy layer to
 * its base, and wraps it in DeferredIconsStyle.
 */
#include "platform/widgets/StyleLikeApplication.h"

#include "platform/startup/DeferredIconsStyle.h"

#include <QApplication>
#include <QStyleFactory>

QStyle *CreateStyleLikeApplication()
{
    const QStyle *style = QApplication::style();
    if (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    return new DeferredIconsStyle(QStyleFactory::create(style->name()));
}
