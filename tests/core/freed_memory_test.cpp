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
TEST(FreedMemory, FreedTableChunksGoBackToTheSystem)
{
    constexpr size_t kChunk = 4u << 20; // the memory table's arena chunk
    constexpr int kChunks = 24;
    // Once one chunk was handed back, the allocator takes later ones from its heap, as for a
    // table read after another one.
    std::free(std::memset(std::malloc(kChunk), 1, kChunk));
    std::vector<void *> chunks;
    for (int i = 0; i < kChunks; ++i)
        chunks.push_back(std::memset(std::malloc(kChunk), 1, kChunk));
    // Every other chunk goes: those lie between chunks still in use, where the allocator keeps
    // them for itself (a freed end of the heap it would give back on its own).
    for (int i = 0; i < kChunks; i += 2)
        std::free(chunks[static_cast<size_t>(i)]);
    const long kept = residentPages();
    releaseFreedMemory();
    const long released = kept - residentPages();
    for (int i = 1; i < kChunks; i += 2)
        std::free(chunks[static_cast<size_t>(i)]);
    const long pageSize = sysconf(_SC_PAGESIZE);
    EXPECT_GE(released * pageSize, static_cast<long>(kChunks / 2 * kChunk * 3 / 4))
        << "resident pages before: " << kept;
}
#endif
