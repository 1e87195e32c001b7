#pragma once

#include <QSpinBox>

// A spin box that behaves like the spin edit the program's layouts were made for: while it is
// typed, any whole number is taken, also one outside the range; when the spin box loses the
// focus, such a number is set to the nearer bound and shown so. A text that is not a whole
// number (an emptied spin box, a sign alone) counts as 0, brought into the range.
class SpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit SpinEdit(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
};
