// SPDX-License-Identifier: MIT
// The test sources' POSIX side: temporary files, descriptor counts, guarded
// memory and the names of code addresses.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/pages.h"
#include "support/sources.h"

namespace orvtest {

// Supplies the POSIX versions of the platform-dependent test helpers. A temporary file is created
// and filled in the constructor and unlinked in the destructor. The page functions pair up: memory
// from PagesMap can be guarded in part and goes back through PagesUnmap.
TempFile::TempFile(const Bytes &bytes) {
    const char *dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/orvtype-XXXXXX";
    // mkstemp replaces the X's in place, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // One write may take only part of the bytes, hence the loop; counting 0 as a failure keeps
        // it from spinning.
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("write failed");
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    path_ = name.data();
}

TempFile::~TempFile() { ::unlink(path_.c_str()); }

int OpenDescriptors() {
    DIR *dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) throw std::runtime_error("no /proc/self/fd");
    int count = 0;
    while (const dirent *entry = ::readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(dir);
    // With only descriptors 0, 1 and 2 open, the listing also shows the one opendir holds: four
    // entries, so 3 is returned.
    return count - 1;
}

uintptr_t ModuleOffset(const void *address) {
    Dl_info info{};
    uintptr_t offset = reinterpret_cast<uintptr_t>(address);
    // If no loaded module holds the address, it is returned unchanged.
    if (dladdr(address, &info) != 0) offset -= reinterpret_cast<uintptr_t>(info.dli_fbase);
    return offset;
}

size_t PageSize() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

void *PagesMap(size_t size) {
    void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null, while callers expect null.
    return p == MAP_FAILED ? nullptr : p;
}

// mprotect needs an address on a page boundary.
bool PagesGuard(void *address, size_t size) { return ::mprotect(address, size, PROT_NONE) == 0; }

void PagesUnmap(void *address, size_t size) { ::munmap(address, size); }

}  // namespace orvtest
