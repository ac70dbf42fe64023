// SPDX-License-Identifier: MIT
// The attacks on the sources (support/hostile_inputs.h), each through a
// path, memory and a host's callback: the path's answer from every source,
// and a host asked at most four times what the path reads, for no more bytes
// than the path's reads can bring, and no table held whole that a header
// claims.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "stream/byte_stream.h"
#include "support/hooks.h"
#include "support/hostile_inputs.h"

namespace {

using orvtest::Bytes;
namespace hostile = orvtest::hostile;

struct Attack {
    const char *name;
    uint16_t code;
};

const Attack kAttacks[] = {
    {"sparse-presentation.ppt", 0xE308},
    {"wide-directory.ppt", 0xE308},
    {"large-central-directory.zip", 0x1F00},
};

class HostileSources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/orv-hostile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(hostile::WriteSparsePresentation(dir_ + "/sparse-presentation.ppt"));
        for (const auto &[name, bytes] :
             {std::pair{"wide-directory.ppt", hostile::WideDirectory()},
              std::pair{"large-central-directory.zip", hostile::LargeCentralDirectory()}}) {
            std::ofstream out(dir_ + "/" + name, std::ios::binary);
            out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(out.good());
        }
    }
    static void TearDownTestSuite() {
        for (const Attack &a : kAttacks) std::remove((dir_ + "/" + a.name).c_str());
        ::rmdir(dir_.c_str());
    }
    static std::string dir_;
};
std::string HostileSources::dir_;

uint16_t Describe(const char *path, void *context, ORVStreamCallback callback) {
    ORVDescription d{};
    d.size = sizeof d;
    return ORVDescribe(nullptr, path, nullptr, 0, context, callback, &d);
}

TEST_F(HostileSources, EverySourceGivesThePathsAnswerForAFewTimesItsReads) {
    for (const Attack &attack : kAttacks) {
        SCOPED_TRACE(attack.name);
        const std::string path = dir_ + "/" + attack.name;
        const uint64_t before = orv::FileCallCountsGet().reads;
        EXPECT_EQ(Describe(path.c_str(), nullptr, nullptr), attack.code);
        const uint64_t preads = orv::FileCallCountsGet().reads - before;
        ASSERT_GT(preads, 0u) << "file reads are counted with the testing hooks";

        // Memory: the file mapped, so that only the pages looked at are read.
        hostile::FileHost host(path);
        ASSERT_TRUE(host.Open(""));
        void *mapped = ::mmap(nullptr, static_cast<size_t>(host.size), PROT_READ, MAP_PRIVATE, host.fd, 0);
        host.Close();
        ASSERT_NE(mapped, MAP_FAILED);
        ORVMemorySource memory{mapped, static_cast<uint32_t>(host.size)};
        EXPECT_EQ(Describe("", &memory, nullptr), attack.code);

        // A host's reads and seeks, each a call the host pays for.
        EXPECT_EQ(Describe("", &host, &hostile::FileHost::Callback), attack.code);
        ::munmap(mapped, static_cast<size_t>(host.size));
        std::printf("%s: %llu preads by path; by callback %llu reads, %llu seeks, %llu bytes\n", attack.name,
                    static_cast<unsigned long long>(preads), static_cast<unsigned long long>(host.reads),
                    static_cast<unsigned long long>(host.seeks), static_cast<unsigned long long>(host.bytes));
        EXPECT_LE(host.reads, 4 * preads);
        EXPECT_LE(host.seeks, 4 * preads);
        EXPECT_LE(host.bytes, preads * static_cast<uint64_t>(orv::kHeadWindowSize));
    }
#ifndef __SANITIZE_ADDRESS__
    // No table the headers claim was held whole by any source: the most
    // this process held, the fixtures in memory included.
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 128 * 1024) << "peak resident kilobytes";
#endif
}

}  // namespace
