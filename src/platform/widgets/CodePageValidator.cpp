/*
 * Accepts the text only when FirstCharacterNotIn finds no character outside the stored code page;
 * the cursor position is not used.
 */
#include "platform/widgets/CodePageValidator.h"

#include "platform/core/CodePage.h"

CodePageValidator::CodePageValidator(const char *codePage, QObject *parent)
    : QValidator(parent), FCodePage(codePage)
{}

QValidator::State CodePageValidator::validate(QString &input, int & /*pos*/) const
{
    return FirstCharacterNotIn(FCodePage.constData(), input).isEmpty() ? Acceptable : Invalid;
}
