#pragma once

// How zmrpack fails. Every failure is a Failure: the exit status that says what kind of failure
// it was, the message of the step that failed and the contexts that the callers on the way up
// put in front of it (the manifest, the key, the file), as in
// "m.json: pictures[3].patch: Cannot open file a.wlt: No such file or directory". It is
// formatted once, where zmrpack exits (Zmrpack.cpp).
//
// The status belongs to the fault, not to the route it came by: an author that does not fit
// is wrong input whether --author or a manifest gave it.

#include <QString>
#include <QStringList>

#include <exception>
#include <string>
#include <utility>

enum ExitStatus : int {
    ExitDone = 0,
    ExitFailed = 1,     // a file or the system failed
    ExitWrongInput = 2, // the input was wrong: the command line, an option's value, a manifest
};

class Failure : public std::exception
{
public:
    Failure(ExitStatus status, QString message);

    // A file or the system failed.
    static Failure failed(QString message) { return {ExitFailed, std::move(message)}; }
    // The input was wrong: a command line that cannot be understood, an option's value or a
    // manifest's that is malformed or does not fit.
    static Failure wrongInput(QString message) { return {ExitWrongInput, std::move(message)}; }

    // The failure of the exception being handled; call it in a catch block only. A Failure
    // comes back as it is. The exceptions of the libraries zmrpack shares with the window (the
    // package's errors, the platform's file and stream errors) and running out of memory are
    // a file or the system failing; a stream error names its file, and ends with the system's
    // reason, as in "OUT.zmr: Stream write error: No space left on device". Any other exception
    // goes on up as it is. This is the one place that knows the libraries' exception classes.
    static Failure current();

    // Puts a context in front of the message and the contexts given so far.
    Failure &within(const QString &context);
    // Names the file the failure concerns in front of the message, unless it names one already.
    Failure &inFile(const QString &fileName);
    // The failure names this file in its message already: inFile() adds nothing.
    Failure &naming(const QString &fileName);
    // The usage shown after the message of a wrong command line.
    Failure &withUsage(const QString &usage);

    ExitStatus status() const { return FStatus; }
    // The file the failure concerns; empty when it names none.
    const QString &file() const { return FFile; }
    const QString &usage() const { return FUsage; }
    // The contexts, outermost first, and the message, each followed by ": " but the last.
    QString text() const;
    const char *what() const noexcept override { return FWhat.c_str(); }

private:
    void update();

    ExitStatus FStatus;
    QString FMessage;
    QStringList FContexts; // outermost first
    QString FFile;
    QString FUsage;
    std::string FWhat;
};

// Runs `step` and hands back its result. A failure it raises, or an exception that
// Failure::current() turns into one, goes on up with `addContext` applied to it.
template <typename Step, typename AddContext>
decltype(auto) WithContext(Step &&step, AddContext &&addContext)
{
    try {
        return std::forward<Step>(step)();
    } catch (...) {
        Failure failure = Failure::current();
        std::forward<AddContext>(addContext)(failure);
        throw failure;
    }
}

// Runs a step on one file: a failure that names no file is that file's.
template <typename Step>
decltype(auto) OnFile(const QString &fileName, Step &&step)
{
    return WithContext(std::forward<Step>(step),
                       [&fileName](Failure &failure) { failure.inFile(fileName); });
}

// Runs a step that reads one key: its failure names the key, as in "pictures[3].activity".
template <typename Step>
decltype(auto) AtKey(const QString &key, Step &&step)
{
    return WithContext(std::forward<Step>(step), [&key](Failure &failure) { failure.within(key); });
}
