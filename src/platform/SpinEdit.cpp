#include "SpinEdit.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// An optional sign and ASCII digits; each part may be missing while the number is typed.
const QRegularExpression &typedNumber()
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]*")));
    return form;
}

} // namespace

SpinEdit::SpinEdit(QWidget *parent) : QSpinBox(parent) {}

QValidator::State SpinEdit::validate(QString &input, int & /*pos*/) const
{
    return typedNumber().match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

int SpinEdit::valueFromText(const QString &text) const
{
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber);
    if (isNumber)
        return int(std::clamp<qlonglong>(number, minimum(), maximum()));
    // Digits too many for 64 bits still make a number beyond either bound.
    const QString digits = text.startsWith(u'+') || text.startsWith(u'-') ? text.mid(1) : text;
    if (!digits.isEmpty() && typedNumber().match(text).hasMatch())
        return text.startsWith(u'-') ? minimum() : maximum();
    return std::clamp(0, minimum(), maximum());
}
