/*
 * Accepts text only when the code page's encoder can encode all of it.
 */
#include "CodePageValidator.h"

#include <QStringEncoder>

CodePageValidator::CodePageValidator(const char *codePage, QObject *parent)
    : QValidator(parent), FCodePage(codePage)
{
}

QValidator::State CodePageValidator::validate(QString &input, int & /*pos*/) const
{
    QStringEncoder encoder(FCodePage.constData());
    (void)QByteArray(encoder.encode(input));
    // An unknown code page name leaves the encoder invalid, so every input is rejected.
    return encoder.isValid() && !encoder.hasError() ? Acceptable : Invalid;
}
