#include "platform/widgets/SpinEdit.h"

#include <algorithm>

namespace {

// An optional sign and ASCII digits; each part may be missing while the number is typed.
bool isTypedNumber(const QString &text)
{
    const bool hasSign = text.startsWith(u'+') || text.startsWith(u'-');
    const QStringView digits = QStringView(text).mid(hasSign ? 1 : 0);
    return std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

SpinEdit::SpinEdit(QWidget *parent) : QSpinBox(parent) {}

QValidator::State SpinEdit::validate(QString &input, int & /*pos*/) const
{
    return isTypedNumber(input) ? QValidator::Acceptable : QValidator::Invalid;
}

int SpinEdit::valueFromText(const QString &text) const
{
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber);
    if (isNumber)
        return int(std::clamp<qlonglong>(number, minimum(), maximum()));
    // Digits too many for 64 bits still make a number beyond either bound.
    const QString digits = text.startsWith(u'+') || text.startsWith(u'-') ? text.mid(1) : text;
    if (!digits.isEmpty() && isTypedNumber(text))
        return text.startsWith(u'-') ? minimum() : maximum();
    return std::clamp(0, minimum(), maximum());
}
