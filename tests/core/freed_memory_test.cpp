#include "core/freed_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace rowcrate;

namespace
{

/// Resident pages of this process.
long residentPages()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident;
}

} // namespace

#if defined(__GLIBC__)
TEST(FreedMemory, FreedTableMemoryGoesBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer replaces the allocator and holds freed blocks in its quarantine.
    GTEST_SKIP() << "the C library's allocator is not the one in use";
#endif
    // Blocks below the size the allocator maps on its own come from its heap, as a table's
    // smaller chunks and many of its rows do; 64 MiB of them.
    constexpr size_t kBlock = 64u << 10;
    constexpr int kBlocks = 1024;
    std::vector<void *> blocks;
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(std::memset(std::malloc(kBlock), 1, kBlock));
    // Every other block goes: those lie between blocks still in use, where the allocator keeps
    // them for itself (a freed end of the heap it would give back on its own).
    for (int i = 0; i < kBlocks; i += 2)
        std::free(blocks[static_cast<size_t>(i)]);
    const long kept = residentPages();
    releaseFreedMemory();
    const long released = kept - residentPages();
    for (int i = 1; i < kBlocks; i += 2)
        std::free(blocks[static_cast<size_t>(i)]);
    const long pageSize = sysconf(_SC_PAGESIZE);
    EXPECT_GE(released * pageSize, static_cast<long>(kBlocks / 2 * kBlock * 3 / 4))
        << "resident pages before: " << kept;
}
#endif
