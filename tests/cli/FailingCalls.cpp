// A library preloaded into a program under test (LD_PRELOAD) that makes one chosen system call
// go wrong as a disk, a signal or a killed process would make it: the N-th call of a given
// name that concerns the folder under test fails with an error number instead of being made,
// is interrupted (EINTR), moves fewer bytes than asked, or kills the process.
//
// ZMR_FAIL_FOLDER  the folder under test, as getcwd() names it; a call concerns it when it
//                  names a file in it (relative names count as in it) or uses a descriptor
//                  opened on such a file; writes to standard output count too
// ZMR_FAIL         rules "CALL N WHAT", separated by commas: CALL a name below or "*" for
//                  any, N the occurrence from 1 or "*" for every one, WHAT an error number,
//                  "short" (read, pread, write, copy_file_range, sendfile), "kill" or "hold"
// ZMR_FAIL_HOLD    a FIFO: a call to "hold" waits, before it is made, until a writer has opened
//                  the FIFO and closed it again, so that a test can change the folder at that
//                  very moment
// ZMR_FAIL_TRACE   a file that receives, at exit, the names of the calls that concerned the
//                  folder, one a line, in order
//
// Only calls made through the C library's entry points are seen: the program's own and Qt's.

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class What { Nothing, Error, Short, Kill, Hold };

struct Rule
{
    std::string call;    // "*" for any
    long occurrence = 0; // 0 for every one
    What what = What::Nothing;
    int error = 0;
    long seen = 0;
};

struct State
{
    std::string folder;
    std::vector<Rule> rules;
    std::string trace;
    std::bitset<65536> tracked; // descriptors opened on files in the folder
};

Rule parseRule(const std::string &text)
{
    Rule rule;
    char call[64] = {};
    char occurrence[32] = {};
    char what[32] = {};
    if (std::sscanf(text.c_str(), "%63s %31s %31s", call, occurrence, what) != 3)
        return rule;
    rule.call = call;
    rule.occurrence = std::strcmp(occurrence, "*") == 0 ? 0 : std::atol(occurrence);
    if (std::strcmp(what, "short") == 0) {
        rule.what = What::Short;
    } else if (std::strcmp(what, "kill") == 0) {
        rule.what = What::Kill;
    } else if (std::strcmp(what, "hold") == 0) {
        rule.what = What::Hold;
    } else {
        rule.what = What::Error;
        rule.error = std::atoi(what);
    }
    return rule;
}

State &state()
{
    static State *instance = [] {
        auto *created = new State;
        if (const char *folder = std::getenv("ZMR_FAIL_FOLDER"))
            created->folder = folder;
        std::string rules = std::getenv("ZMR_FAIL") ? std::getenv("ZMR_FAIL") : "";
        for (std::size_t start = 0; start < rules.size();) {
            const std::size_t end = std::min(rules.find(',', start), rules.size());
            created->rules.push_back(parseRule(rules.substr(start, end - start)));
            start = end + 1;
        }
        return created;
    }();
    return *instance;
}

// The C library's own function of that name.
template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

#define REAL(type, name) static const auto real_##name = real<type>(#name)

bool inFolder(const char *path)
{
    const State &s = state();
    if (path == nullptr || s.folder.empty())
        return false;
    if (path[0] != '/')
        return true;
    const std::size_t length = s.folder.size();
    return std::strncmp(path, s.folder.c_str(), length) == 0
           && (path[length] == '/' || path[length] == '\0');
}

bool tracked(int fd)
{
    return fd >= 0 && std::size_t(fd) < state().tracked.size() && state().tracked[fd];
}

void track(int fd, bool on)
{
    if (fd >= 0 && std::size_t(fd) < state().tracked.size())
        state().tracked[fd] = on;
}

// Waits until the test has opened the FIFO for writing and closed it again.
void hold()
{
    const char *fifo = std::getenv("ZMR_FAIL_HOLD");
    if (fifo == nullptr)
        return;
    REAL(int (*)(const char *, int, ...), open);
    REAL(ssize_t(*)(int, void *, size_t), read);
    REAL(int (*)(int), close);
    const int error = errno;
    const int fd = real_open(fifo, O_RDONLY | O_CLOEXEC);
    char byte;
    for (ssize_t got = 1; fd >= 0 && got != 0;) {
        got = real_read(fd, &byte, 1);
        if (got < 0 && errno != EINTR)
            break;
    }
    if (fd >= 0)
        real_close(fd);
    errno = error;
}

// Counts a call that concerns the folder and tells what to do with it; the first rule that
// applies decides.
What decide(const char *call, bool concerns)
{
    State &s = state();
    if (!concerns)
        return What::Nothing;
    s.trace += call;
    s.trace += '\n';
    const Rule *applying = nullptr;
    for (Rule &rule : s.rules) {
        if (rule.call != "*" && rule.call != call)
            continue;
        ++rule.seen;
        if (!applying && (rule.occurrence == 0 || rule.seen == rule.occurrence))
            applying = &rule;
    }
    if (!applying)
        return What::Nothing;
    if (applying->what == What::Kill)
        kill(getpid(), SIGKILL);
    if (applying->what == What::Hold) {
        hold();
        return What::Nothing;
    }
    if (applying->what == What::Error)
        errno = applying->error;
    return applying->what;
}

// Tells whether the call is to fail, errno set, without being made.
bool fails(What what)
{
    return what == What::Error;
}

std::size_t shortened(What what, std::size_t count)
{
    return what == What::Short && count > 1 ? count / 2 : count;
}

void writeTrace()
{
    const char *name = std::getenv("ZMR_FAIL_TRACE");
    if (name == nullptr)
        return;
    REAL(int (*)(const char *, int, ...), open);
    REAL(ssize_t(*)(int, const void *, size_t), write);
    REAL(int (*)(int), close);
    const int fd = real_open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string &trace = state().trace;
    (void)real_write(fd, trace.data(), trace.size());
    real_close(fd);
}

struct TraceAtExit
{
    ~TraceAtExit() { writeTrace(); }
} traceAtExit;

// An open of a file in the folder is counted, and its descriptor tracked. An open of an
// unnamed file (O_TMPFILE) counts as a "tmpfile" call first, so that a rule can take unnamed
// files away as a file system without them does.
template <typename Open>
int openTracked(int dirfd, const char *path, int flags, Open open)
{
    const bool concerns = dirfd == AT_FDCWD || path[0] == '/' ? inFolder(path) : tracked(dirfd);
    if ((flags & O_TMPFILE) == O_TMPFILE && fails(decide("tmpfile", concerns)))
        return -1;
    if (fails(decide("open", concerns)))
        return -1;
    const int fd = open();
    if (concerns)
        track(fd, true);
    return fd;
}

mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    REAL(int (*)(const char *, int, ...), open);
    return openTracked(AT_FDCWD, path, flags, [&] { return real_open(path, flags, mode); });
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    REAL(int (*)(const char *, int, ...), open64);
    return openTracked(AT_FDCWD, path, flags, [&] { return real_open64(path, flags, mode); });
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    REAL(int (*)(int, const char *, int, ...), openat);
    return openTracked(dirfd, path, flags, [&] { return real_openat(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    REAL(int (*)(int, const char *, int, ...), openat64);
    return openTracked(dirfd, path, flags, [&] { return real_openat64(dirfd, path, flags, mode); });
}

// Linux releases the descriptor also when close fails.
int close(int fd)
{
    REAL(int (*)(int), close);
    const bool concerns = tracked(fd);
    const What what = decide("close", concerns);
    const int error = errno;
    track(fd, false);
    const int result = real_close(fd);
    errno = fails(what) ? error : errno;
    return fails(what) ? -1 : result;
}

ssize_t read(int fd, void *buffer, size_t count)
{
    REAL(ssize_t(*)(int, void *, size_t), read);
    const What what = decide("read", tracked(fd));
    return fails(what) ? -1 : real_read(fd, buffer, shortened(what, count));
}

ssize_t pread64(int fd, void *buffer, size_t count, off_t offset)
{
    REAL(ssize_t(*)(int, void *, size_t, off_t), pread64);
    const What what = decide("pread", tracked(fd));
    return fails(what) ? -1 : real_pread64(fd, buffer, shortened(what, count), offset);
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    return pread64(fd, buffer, count, offset);
}

ssize_t write(int fd, const void *buffer, size_t count)
{
    REAL(ssize_t(*)(int, const void *, size_t), write);
    const What what = decide("write", tracked(fd) || fd == STDOUT_FILENO);
    return fails(what) ? -1 : real_write(fd, buffer, shortened(what, count));
}

ssize_t copy_file_range(int in, off_t *inOffset, int out, off_t *outOffset, size_t count,
                        unsigned flags)
{
    REAL(ssize_t(*)(int, off_t *, int, off_t *, size_t, unsigned), copy_file_range);
    const What what = decide("copy_file_range", tracked(in) || tracked(out));
    if (fails(what))
        return -1;
    return real_copy_file_range(in, inOffset, out, outOffset, shortened(what, count), flags);
}

ssize_t sendfile(int out, int in, off_t *offset, size_t count)
{
    REAL(ssize_t(*)(int, int, off_t *, size_t), sendfile);
    const What what = decide("sendfile", tracked(in) || tracked(out));
    return fails(what) ? -1 : real_sendfile(out, in, offset, shortened(what, count));
}

ssize_t sendfile64(int out, int in, off_t *offset, size_t count)
{
    return sendfile(out, in, offset, count);
}

off_t lseek(int fd, off_t offset, int whence)
{
    REAL(off_t(*)(int, off_t, int), lseek);
    return fails(decide("lseek", tracked(fd))) ? -1 : real_lseek(fd, offset, whence);
}

off_t lseek64(int fd, off_t offset, int whence)
{
    return lseek(fd, offset, whence);
}

int fdatasync(int fd)
{
    REAL(int (*)(int), fdatasync);
    return fails(decide("fdatasync", tracked(fd))) ? -1 : real_fdatasync(fd);
}

int fsync(int fd)
{
    REAL(int (*)(int), fsync);
    return fails(decide("fsync", tracked(fd))) ? -1 : real_fsync(fd);
}

int syncfs(int fd)
{
    REAL(int (*)(int), syncfs);
    return fails(decide("syncfs", tracked(fd))) ? -1 : real_syncfs(fd);
}

int fchmod(int fd, mode_t mode)
{
    REAL(int (*)(int, mode_t), fchmod);
    return fails(decide("fchmod", tracked(fd))) ? -1 : real_fchmod(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    REAL(int (*)(int, uid_t, gid_t), fchown);
    return fails(decide("fchown", tracked(fd))) ? -1 : real_fchown(fd, owner, group);
}

int linkat(int oldDirfd, const char *oldPath, int newDirfd, const char *newPath, int flags)
{
    REAL(int (*)(int, const char *, int, const char *, int), linkat);
    if (fails(decide("linkat", inFolder(newPath))))
        return -1;
    return real_linkat(oldDirfd, oldPath, newDirfd, newPath, flags);
}

int rename(const char *oldPath, const char *newPath)
{
    REAL(int (*)(const char *, const char *), rename);
    return fails(decide("rename", inFolder(newPath))) ? -1 : real_rename(oldPath, newPath);
}

int renameat2(int oldDirfd, const char *oldPath, int newDirfd, const char *newPath, unsigned flags)
{
    REAL(int (*)(int, const char *, int, const char *, unsigned), renameat2);
    if (fails(decide("rename", inFolder(newPath))))
        return -1;
    return real_renameat2(oldDirfd, oldPath, newDirfd, newPath, flags);
}

int unlinkat(int dirfd, const char *path, int flags)
{
    REAL(int (*)(int, const char *, int), unlinkat);
    const bool concerns = dirfd == AT_FDCWD || path[0] == '/' ? inFolder(path) : tracked(dirfd);
    return fails(decide("unlink", concerns)) ? -1 : real_unlinkat(dirfd, path, flags);
}

int unlink(const char *path)
{
    REAL(int (*)(const char *), unlink);
    return fails(decide("unlink", inFolder(path))) ? -1 : real_unlink(path);
}

} // extern "C"
