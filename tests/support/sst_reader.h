#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace rowcrate::test
{

/// One BIFF8 record of a workbook stream.
struct SstRecord {
    quint16 type;
    quint64 pos; ///< stream position of the record header
    QByteArray data;
};

/// Where a string of the shared string table starts.
struct SstStringStart {
    quint64 pos;    ///< stream position of the string header
    quint16 offset; ///< offset in its record, header included
};

/// Reads a shared string table (an SST record and its CONTINUE records) back by the rules of
/// MS-XLS, independently of the writer's cutting. read() returns false for any structure a
/// reader would reject: a missing or split string header, a character or surrogate pair split
/// between records, a record that is not a CONTINUE where one is needed.
class SstReader
{
  public:
    static constexpr quint16 Sst = 0x00FC;
    static constexpr quint16 Continue = 0x003C;
    static constexpr quint16 ExtSst = 0x00FF;

    explicit SstReader(const std::vector<SstRecord> &records) : records_(records) {}

    bool read(QStringList *strings, std::vector<SstStringStart> *starts);

  private:
    const std::vector<SstRecord> &records_;
    size_t record_ = 0;
    qsizetype pos_ = 0;
};

} // namespace rowcrate::test
