// orvtype FILE...: one line per file, "FILE: 0xCODE".
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "orvtype/orvtype.h"

namespace {

// Why a path cannot be identified, or null when it can be opened for reading.
const char *OpenProblem(const char *path) {
    struct stat st;
    if (::stat(path, &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvtype FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (const char *problem = OpenProblem(argv[i])) {
            std::fprintf(stderr, "orvtype: %s: %s\n", argv[i], problem);
            status = 2;
            continue;
        }
        uint16_t code = ORVGetFileType(nullptr, argv[i], nullptr, nullptr);
        std::printf("%s: 0x%04X\n", argv[i], code);
    }
    return status;
}
