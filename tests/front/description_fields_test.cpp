// SPDX-License-Identifier: MIT
// The description's fields beyond the name: why a source failed (error), how
// strong the evidence is, the extension list, and what a caller's smaller
// struct is left with.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#  include <sys/stat.h>
#endif

#include "orvtype/orvtype.h"
#include "support/sources.h"

namespace {

using orvtest::Bytes;
using orvtest::Lit;
using orvtest::TempFile;

// A name in the temporary folder that no other run of the tests uses.
std::filesystem::path Scratch(const char *name) {
    // Only the path is composed here; nothing is created, so each test makes the folder or FIFO
    // itself and removes it at its end.
    return std::filesystem::temp_directory_path() /
           (std::string(name) + "-" + std::to_string(std::random_device{}()));
}

// The result starts zeroed and carries its own size, which tells ORVDescribe how much of the
// struct it may fill. The return code is dropped, since the tests read the outcome from the
// fields.
ORVDescription DescribePath(const char *path) {
    ORVDescription d{};
    d.size = sizeof d;
    ORVDescribe(nullptr, path, nullptr, 0, nullptr, nullptr, &d);
    return d;
}

// The source holds a bare pointer into the caller's bytes, which stay alive for the whole call.
// The path is an empty string here; the memory source supplies the content.
ORVDescription DescribeBytes(const Bytes &bytes) {
    ORVDescription d{};
    d.size = sizeof d;
    ORVMemorySource memory{bytes.data(), static_cast<uint32_t>(bytes.size())};
    ORVDescribe(nullptr, "", nullptr, 0, &memory, nullptr, &d);
    return d;
}

// A host whose source claims 4096 bytes and whose every read fails with the
// value it is given.
struct FailingHost {
    uint64_t readResult;
    static uint64_t Callback(uint64_t handleOrContext, uint32_t operation, void *data, uint32_t count) {
        // Only the open call receives the host's address; later calls receive the handle 1 that
        // open returned. The instance is therefore remembered per thread, open must come before
        // any read, and one thread can serve one host at a time.
        static thread_local FailingHost *host = nullptr;
        switch (operation) {
            case ORV_OP_OPEN: host = reinterpret_cast<FailingHost *>(handleOrContext); return 1;
            case ORV_OP_READ: return host->readResult;
            // The offset arrives through data and the origin through count. An offset of -16 from
            // the end gives 4080; with any other origin the offset itself is returned as the new
            // position.
            case ORV_OP_SEEK: {
                const int32_t offset = *static_cast<int32_t *>(data);
                return static_cast<uint64_t>(count == ORV_SEEK_END ? 4096 + offset : offset);
            }
            default: return 0;
        }
    }
};

std::vector<std::string> ExtensionList(const char *exts) {
    std::vector<std::string> out;
    // The list is a run of NUL-terminated strings closed by an empty one: "tif\0tiff\0\0" steps 4
    // bytes, then 5, then stops. A null pointer gives an empty list.
    for (const char *e = exts; e != nullptr && *e != '\0'; e += std::strlen(e) + 1) out.emplace_back(e);
    return out;
}

TEST(DescriptionFields, ErrorSaysWhyAPathWasNotOpened) {
    const std::filesystem::path folder = Scratch("orvtype-fields-folder");
    // The folder has to exist until the loop is over, because one case passes the folder itself
    // and expects EISDIR rather than ENOENT.
    std::filesystem::create_directories(folder);
    const std::string missing = (folder / "no-such-file.png").string();
    struct {
        std::string path;
        int32_t error;
    } cases[] = {
        {missing, ENOENT},
        {folder.string(), EISDIR},
        {"", ENOENT},
    };
    for (const auto &c : cases) {
        const ORVDescription d = DescribePath(c.path.c_str());
        EXPECT_EQ(d.opened, 0u) << c.path;
        EXPECT_EQ(d.error, c.error) << c.path;
        EXPECT_EQ(d.strength, ORV_STRENGTH_NONE) << c.path;
        EXPECT_EQ(d.format, nullptr) << c.path;
    }
    std::filesystem::remove_all(folder);

    // Read and opened: no error, on every kind of source.
    const Bytes png = Lit("\x89PNG\r\n\x1A\n\0\0\0\rIHDR");
    TempFile file(png);
    EXPECT_EQ(DescribePath(file.path()).error, 0);
    EXPECT_EQ(DescribeBytes(png).error, 0);

    // A list given but empty is said apart: nothing was opened.
    ORVDescription d{};
    d.size = sizeof d;
    const uint8_t list[4] = {4, 0, 0, 0x68};
    // The list pointer is non-null while its count is 0. DescribePath passes the same count with a
    // null pointer, and the same file is then described without error.
    EXPECT_EQ(ORVDescribe(nullptr, file.path(), list, 0, nullptr, nullptr, &d), ORV_NO_MATCH);
    EXPECT_EQ(d.error, ORV_ERROR_NO_LIST);
}

#ifndef _WIN32
TEST(DescriptionFields, AFifoIsNotARegularFile) {
    const std::string fifo = Scratch("orvtype-fields-fifo").string();
    // A blocking open of a FIFO for reading waits until a writer appears, and none does here, so
    // opening it before checking its type could hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ORVDescription d = DescribePath(fifo.c_str());
    EXPECT_EQ(d.opened, 0u);
    EXPECT_EQ(d.error, ORV_ERROR_NOT_REGULAR);
    std::filesystem::remove(fifo);
}
#endif

TEST(DescriptionFields, ACallbackSaysWhyItsReadFailed) {
    struct {
        int32_t result;
        int32_t error;
    } cases[] = {
        {-1, EIO},          // the protocol's own failure
        {-EACCES, EACCES},  // a host that returns -errno
        {-ENOSPC, ENOSPC},
    };
    for (const auto &c : cases) {
        // Widening through int64_t keeps the sign: -1 becomes 64 one bits. Going through uint32_t
        // would give 4294967295, a positive count.
        FailingHost host{static_cast<uint64_t>(static_cast<int64_t>(c.result))};
        ORVDescription d{};
        d.size = sizeof d;
        ORVDescribe(nullptr, "", nullptr, 0, &host, FailingHost::Callback, &d);
        // Open itself succeeded, so opened stays 1 and only error reports the failure, unlike a
        // path that could not be opened.
        EXPECT_EQ(d.opened, 1u) << c.result;
        EXPECT_EQ(d.error, c.error) << c.result;
    }
}

TEST(DescriptionFields, StrengthAndExtensions) {
    struct {
        Bytes bytes;
        const char *format;
        uint16_t strength;
        std::vector<std::string> extensions;
    } cases[] = {
        {Lit("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), "png", ORV_STRENGTH_STRONG, {"png"}},
        {Lit("II*\0\x08\0\0\0"), "tiff", ORV_STRENGTH_STRONG, {"tif", "tiff"}},
        {Lit("\x1F\x8B\x08\0\0\0\0\0\0\x03"), "gzip", ORV_STRENGTH_STRONG, {"gz", "tgz"}},
        {Lit("plain words\n"), "text", ORV_STRENGTH_STRONG, {"txt"}},
        {Lit("\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F"), "data", ORV_STRENGTH_WEAK, {}},
        {Bytes{}, "empty", ORV_STRENGTH_STRONG, {}},
    };
    for (const auto &c : cases) {
        const ORVDescription d = DescribeBytes(c.bytes);
        // Stops the test on a null format, before the string comparison and the remaining fields
        // are looked at.
        ASSERT_NE(d.format, nullptr) << c.format;
        EXPECT_STREQ(d.format, c.format);
        EXPECT_EQ(d.strength, c.strength) << c.format;
        EXPECT_EQ(ExtensionList(d.extensions), c.extensions) << c.format;
        // The one extension is the list's first.
        EXPECT_EQ(d.extension, c.extensions.empty() ? nullptr : d.extensions) << c.format;
        EXPECT_EQ(d.familyCode, ORV_NO_MATCH) << c.format;
        EXPECT_EQ(d.familyName, nullptr) << c.format;
    }
}

// A caller built against the 1.2 struct gets no field past `reason`.
TEST(DescriptionFields, AnOlderStructKeepsItsBytes) {
    const Bytes png = Lit("\x89PNG\r\n\x1A\n\0\0\0\rIHDR");
    ORVMemorySource memory{png.data(), static_cast<uint32_t>(png.size())};
    ORVDescription d;
    // A non-zero fill makes any write to the tail visible, even one that only stores zeros. The
    // size must be set after it, or the fill would overwrite it.
    std::memset(&d, 0xA5, sizeof d);
    d.size = offsetof(ORVDescription, reason) + sizeof d.reason;
    ORVDescribe(nullptr, "", nullptr, 0, &memory, nullptr, &d);
    EXPECT_STREQ(d.format, "png");
    const auto *tail = reinterpret_cast<const unsigned char *>(&d) + d.size;
    for (size_t i = 0; i < sizeof d - d.size; ++i) EXPECT_EQ(tail[i], 0xA5) << i;
}

}  // namespace
