#pragma once

#include <cstddef>
#include <cstdint>

namespace rowcrate::test
{

/// The bodies of the libFuzzer targets under tests/fuzz/, shared with the regression test that
/// replays their corpora in the ordinary test suite. Each takes one input, runs it through its
/// parser or writer and aborts on a broken invariant (a crash is what the fuzzer reports).
class FuzzEntries
{
  public:
    static void recordStream(const uint8_t *data, size_t size);
    /// The input is written to a package file and read into a fresh table folder, which must be
    /// gone again when its store is.
    static void packageReader(const uint8_t *data, size_t size);
    static void fileFormatIdentifier(const uint8_t *data, size_t size);
    static void columnLayout(const uint8_t *data, size_t size);
    static void currentStatement(const uint8_t *data, size_t size);
    static void sqlTokenizer(const uint8_t *data, size_t size);
    /// Texts cut from the input go into a BIFF8 string table whose records are read back.
    static void xlsStringTable(const uint8_t *data, size_t size);
    /// The input is a table file (ds1.nx1): read as a data set, counted and queried by local SQL.
    static void tableFile(const uint8_t *data, size_t size);
    /// The input is a ZIP file: its directory checked, then opened and each entry extracted.
    static void zipDirectory(const uint8_t *data, size_t size);
};

} // namespace rowcrate::test
