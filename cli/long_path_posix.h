// SPDX-License-Identifier: MIT
// Paths of any length on POSIX: a path the system cannot take in one call
// (PATH_MAX bytes or more) is reached through the folders on its way, a
// stretch at a time, and the last name is taken relative to the folder that
// holds it. Only the folder of one stretch is open at a time.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace cli {

// The folder that holds the path's last name, with `name` set to it:
// AT_FDCWD and the path itself for a path the system takes whole; -1 with
// errno set when a folder on the way cannot be opened. Close any other
// descriptor returned.
inline int ParentAt(const std::string &path, std::string &name) {
    if (path.size() < PATH_MAX) {
        name = path;
        return AT_FDCWD;
    }
    size_t last = path.find_last_not_of('/');
    last = last == std::string::npos ? 0 : path.rfind('/', last);
    name = path.substr(last + 1);
    while (!name.empty() && name.back() == '/') name.pop_back();
    // assign, not = ".": at -O3 g++ 12 warns of an overlap that cannot happen.
    if (name.empty()) name.assign(1, '.');
    int dir = AT_FDCWD;
    size_t at = 0;
    if (path[0] == '/') {
        dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        at = 1;
    }
    while (dir != -1 && at < last) {
        // The longest stretch of whole names that the system takes.
        size_t end = last;
        if (end - at >= PATH_MAX) end = path.rfind('/', at + PATH_MAX - 1);
        if (end == std::string::npos || end <= at) {
            errno = ENAMETOOLONG;
            if (dir != AT_FDCWD) ::close(dir);
            return -1;
        }
        const int next = ::openat(dir, path.substr(at, end - at).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        if (dir != AT_FDCWD) ::close(dir);
        errno = error;
        dir = next;
        at = end + 1;
    }
    return dir;
}

// What follows runs one call relative to the folder ParentAt gave.
template <class Call>
auto AtPath(const std::string &path, Call call) {
    std::string name;
    const int dir = ParentAt(path, name);
    if (dir == -1) return decltype(call(dir, name.c_str()))(-1);
    const auto result = call(dir, name.c_str());
    const int error = errno;
    if (dir != AT_FDCWD) ::close(dir);
    errno = error;
    return result;
}

inline int OpenLong(const std::string &path, int flags) {
    return AtPath(path, [&](int dir, const char *name) { return ::openat(dir, name, flags); });
}

// stat (follow) or lstat of any path; 0 or -1 as they return.
inline int StatLong(const std::string &path, struct stat &st, bool follow) {
    return AtPath(path, [&](int dir, const char *name) {
        return ::fstatat(dir, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW);
    });
}

// The target of the symbolic link at `path`; false with errno set.
inline bool ReadLinkLong(const std::string &path, std::string &target) {
    char buffer[PATH_MAX];
    const ssize_t n = AtPath(
        path, [&](int dir, const char *name) { return ::readlinkat(dir, name, buffer, sizeof buffer); });
    if (n < 0) return false;
    target.assign(buffer, static_cast<size_t>(n));
    return true;
}

}  // namespace cli
