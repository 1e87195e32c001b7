#pragma once

// `cat` as the benchmarks' yardstick for copying bytes.

#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// Runs `cat` over `inputs` with its output going to the open descriptor `output`, from its
// current position on (so that several runs write one file in turn, each after the last);
// true when cat succeeded.
inline bool catInto(const QStringList &inputs, int output)
{
    std::vector<QByteArray> arguments{QByteArray("cat")};
    for (const QString &input : inputs)
        arguments.push_back(QFile::encodeName(input));
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "cat", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
           && WEXITSTATUS(status) == 0;
}

// Runs `cat` over `inputs` with its output going to `output`, emptied first; true when cat
// succeeded.
inline bool catInto(const QStringList &inputs, const QString &output)
{
    const int descriptor = ::open(QFile::encodeName(output).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const bool done = catInto(inputs, descriptor);
    ::close(descriptor);
    return done;
}
