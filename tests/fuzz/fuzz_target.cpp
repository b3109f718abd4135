// One libFuzzer target; ROWCRATE_FUZZ_ENTRY names the FuzzEntries function it runs.
#include "support/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rowcrate::test::FuzzEntries::ROWCRATE_FUZZ_ENTRY(data, size);
    return 0;
}
