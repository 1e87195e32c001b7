#pragma once

#include <QByteArray>
#include <QValidator>

// Refuses, as it is typed or pasted, any text with a character that the given code page
// (a name that QStringEncoder knows, such as "windows-1251") cannot hold, as CodePage.h
// decides. Nothing is replaced or dropped silently: the edit keeps its text as it was before
// the refused input.
class CodePageValidator : public QValidator
{
    Q_OBJECT

public:
    CodePageValidator(const char *codePage, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    QByteArray FCodePage;
};
