#pragma once

namespace rowcrate
{

/// Hands the heap pages freed with large tables back to the system. The allocator keeps freed
/// pages for later use, so without this a dropped table's memory stays with the process until
/// another table happens to reuse it.
void releaseFreedMemory();

} // namespace rowcrate
