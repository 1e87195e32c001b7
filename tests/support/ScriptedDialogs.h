#pragma once

#include "platform/app/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

// A Dialogs service for tests: records every message box and file dialog it is asked for and
// answers from queues the test fills (IDOK and "cancelled" when a queue is empty).
class ScriptedDialogs : public Dialogs
{
public:
    // Makes a fresh scripted service the current one and returns it.
    static ScriptedDialogs *install()
    {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        ScriptedDialogs *installed = dialogs.get();
        Dialogs::install(std::move(dialogs));
        return installed;
    }

    struct MessageBoxCall
    {
        QString text;
        QString caption;
        unsigned flags;
    };

    int messageBox(QWidget *, const QString &text, const QString &caption, unsigned flags) override
    {
        messageBoxes.append({text, caption, flags});
        if (messageBoxAnswers.empty())
            return MessageBox::IDOK;
        const int answer = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
        return answer;
    }

    QStringList chooseFiles(QWidget *, const FileDialogSettings &settings) override
    {
        fileDialogs.append(settings);
        if (fileAnswers.empty())
            return {};
        const QStringList answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }

    QList<MessageBoxCall> messageBoxes;
    QList<FileDialogSettings> fileDialogs;
    std::deque<int> messageBoxAnswers;
    std::deque<QStringList> fileAnswers;
};
