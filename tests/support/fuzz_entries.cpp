/*
 * Fuzz target bodies: each turns raw bytes into input for one parser or writer, runs it and checks
 * round-trip or structural rules, aborting on the first broken one. Targets that need files write
 * the bytes to a per-process temporary path or into a fresh table store. They then check that the
 * store's folder is gone once the store is destroyed.
 */
#include "support/fuzz_entries.h"

#include "output/xls_string_table.h"
#include "packages/package_reader.h"
#include "packages/record_stream.h"
#include "packages/sqlite_connection.h"
#include "packages/table_store.h"
#include "packages/zip_archive_reader.h"
#include "packages/zip_directory.h"
#include "query/column_layout.h"
#include "query/current_statement.h"
#include "query/file_format_identifier.h"
#include "sqleditor/sql_tokenizer.h"
#include "support/sst_reader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace rowcrate::test
{

namespace
{

// Aborts rather than returning, so both the fuzzer and the replaying test see a crash, with the
// reason on stderr.
[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

void check(bool holds, const char *what)
{
    if (!holds)
        broken(what);
}

QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return {reinterpret_cast<const char *>(data), qsizetype(size)};
}

void writeInput(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        broken("cannot write the input file");
    file.write(reinterpret_cast<const char *>(data), qint64(size));
}

/// Input bytes as UTF-16 code units (lone surrogates included).
QString utf16(const uint8_t *data, size_t size)
{
    QString text;
    // Pairs are read low byte first; an odd trailing byte is dropped, so 5 bytes give 2 code
    // units.
    for (size_t i = 0; i + 1 < size; i += 2)
        text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

} // namespace

void FuzzEntries::recordStream(const uint8_t *data, size_t size)
{
    MemoryTable table;
    const RecordStreamResult read = RecordStream::read(bytes(data, size), table);
    // Inputs the reader refuses, or that yield no columns, have nothing to round-trip.
    if (!read.ok || table.fieldCount() == 0)
        return;
    // What was read must write and read back to the same shape.
    MemoryTable again;
    const RecordStreamResult reread = RecordStream::read(RecordStream::write(table), again);
    check(reread.ok, "a written stream reads back");
    check(again.fieldCount() == table.fieldCount(), "field count survives");
    check(again.rowCount() == table.rowCount(), "row count survives");
}

void FuzzEntries::packageReader(const uint8_t *data, size_t size)
{
    // Static and keyed by process id, so parallel fuzzing processes do not overwrite each other's
    // input; the path is built once.
    static const QString path = QDir::temp().filePath(
        QStringLiteral("rowcrate-fuzz-%1.rcb").arg(QCoreApplication::applicationPid()));
    {
        // Scoped so the file is closed and its bytes are flushed before the package reader opens
        // the same path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            broken("cannot write the package file");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QString folder;
    {
        // The store lives only in this block, so its folder must already be removed when the check
        // after the block runs.
        auto store = TableStore::create();
        if (!store)
            broken("cannot make a table folder");
        folder = store->tableFolder();
        PackageReader::Callbacks callbacks;
        callbacks.dataSetRead = [](PackageDataSet &dataSet) {
            // The layout text from the package is parsed against the table's real column count,
            // which runs that parser on whatever the package carried; the result is discarded.
            if (dataSet.hasLayout)
                ColumnLayout::parse(dataSet.layoutIni, dataSet.table.fieldCount());
            return true;
        };
        callbacks.dataSetFailed = [](const PackageDataSet &, const QString &) { return true; };
        PackageReader::Extras extras;
        PackageReader().read(path, "fuzz", *store, callbacks, extras);
        MemoryTable result;
        store->openQuery(QStringLiteral("SELECT * FROM ds1"), result);
    }
    check(!QDir(folder).exists(), "the table folder goes with its store");
    QFile::remove(path);
}

void FuzzEntries::fileFormatIdentifier(const uint8_t *data, size_t size)
{
    const auto type = FileFormatIdentifier::identifyFileType(bytes(data, size));
    // This holds for every input, so even empty or unrecognized bytes must yield a type that has
    // an extension.
    check(!FileFormatIdentifier::fileTypeExtension(type).isEmpty(), "every type has an extension");
}

void FuzzEntries::columnLayout(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    // The first byte picks a column count from 0 to 63, e.g. 0x47 (71) gives 7; the remaining
    // bytes are the INI text.
    const int columns = data[0] % 64;
    const ColumnLayout layout = ColumnLayout::parse(bytes(data + 1, size - 1), columns);
    check(int(layout.columns.size()) == columns, "one entry per grid column");
    // Writing is canonical: what we write reads back to the same text.
    const QByteArray ini = layout.toIni();
    // Compares with the written text rather than the input bytes, which need not be in canonical
    // form.
    check(ColumnLayout::parse(ini, columns).toIni() == ini, "the INI text reads back");
}

void FuzzEntries::currentStatement(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    const QString text = utf16(data + 2, size - 2);
    // The caret ranges over 0..size inclusive, so it may sit after the last unit; e.g. a raw value
    // of 1000 with 9 units of text gives 1000 % 10 = 0.
    const qsizetype caret =
        text.isEmpty() ? 0 : qFromLittleEndian<quint16>(data) % (text.size() + 1);
    const QString statement = CurrentStatement::fromText(text, caret);
    const QStringList lines = CurrentStatement::splitLines(text);
    // A loose bound that still allows two extra units per line of the text; a longer statement
    // cannot have been cut from it.
    check(statement.size() <= text.size() + 2 * lines.size(), "the statement comes from the text");
    // An empty editor has no selection to take.
    const QString selected = CurrentStatement::fromText(text, caret, QStringLiteral("x"));
    check(text.isEmpty() || selected == QStringLiteral("x"), "a selection is taken unchanged");
}

void FuzzEntries::sqlTokenizer(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    const QString text = utf16(data + 1, size - 1);
    // Bit 0 of the first byte goes to the tokenizer's constructor, and bit 1 picks whether the
    // scan starts inside a block comment, so both start states are covered.
    const SqlTokenizer tokenizer(data[0] & 1);
    const auto state = (data[0] & 2) ? SqlScanState::InBlockComment : SqlScanState::Normal;
    const SqlScanResult result = tokenizer.scan(text, state);
    qsizetype end = 0;
    for (const SqlToken &token : result.tokens) {
        // Tokens need not cover the text, and gaps between them are allowed, but each must be
        // non-empty, ascending and within bounds.
        check(token.start >= end, "tokens are in order and do not overlap");
        check(token.length > 0, "no empty token");
        end = token.start + token.length;
        check(end <= text.size(), "tokens lie inside the text");
    }
}

void FuzzEntries::xlsStringTable(const uint8_t *data, size_t size)
{
    // Texts are the input's UTF-16 units cut at U+0000; each at most 32767 units.
    const QString all = utf16(data, size);
    QStringList unique;
    QHash<QString, quint32> indexes;
    XlsStringTable table;
    // Even empty input yields one empty part, so the table always gets at least one text.
    for (QStringView part : QStringView(all).split(QChar(0))) {
        const QString text = part.left(32767).toString();
        const quint32 index = table.add(text);
        const auto known = indexes.constFind(text);
        // A hash mirrors the table: first sightings must get indexes 0, 1, 2 in order and repeats
        // must get their first index, so "a", "b", "a" give 0, 1, 0.
        if (known == indexes.cend()) {
            check(index == quint32(unique.size()), "a new text takes the next index");
            indexes.insert(text, index);
            unique << text;
        } else {
            check(index == *known, "a known text keeps its index");
        }
    }
    std::vector<SstRecord> records;
    // pos gives each collected record the absolute offset it would have in a stream starting at
    // 512.
    constexpr quint64 kStart = 512;
    quint64 pos = kStart;
    table.writeRecords(kStart, [&](QByteArrayView record) {
        check(record.size() >= 4, "a record has its header");
        // Each record is a 4-byte header, made of the type and the length as little-endian 16-bit
        // values, followed by its data, so a length of 8 makes a 12-byte record.
        const auto length = qFromLittleEndian<quint16>(record.data() + 2);
        check(qsizetype(length) + 4 == record.size(), "the header gives the length");
        check(length <= XlsStringTable::MaxRecordData, "records stay within the limit");
        records.push_back({qFromLittleEndian<quint16>(record.data()), pos,
                           QByteArray(record.data() + 4, length)});
        pos += quint64(record.size());
        return true;
    });
    check(pos - kStart == table.recordsSize(), "the size is known in advance");
    check(!records.empty() && records.back().type == SstReader::ExtSst, "EXTSST comes last");
    records.pop_back();
    QStringList read;
    std::vector<SstStringStart> starts;
    check(SstReader(records).read(&read, &starts), "the records read as a string table");
    check(read == unique, "every text reads back");
}

void FuzzEntries::tableFile(const uint8_t *data, size_t size)
{
    QString folder;
    {
        auto store = TableStore::create();
        if (!store)
            broken("cannot make a table folder");
        folder = store->tableFolder();
        // Connections are closed first so the input can replace the table file on disk, and the
        // database is reopened before it is read.
        store->closeAll();
        writeInput(store->tablePath(QStringLiteral("ds1")), data, size);
        if (!store->openDatabase())
            broken("cannot open the store");
        MemoryTable table;
        store->rowCount(QStringLiteral("ds1"));
        if (store->openTable(QStringLiteral("ds1"), table)) {
            // Columns must be non-zero for the next bound, which divides by them; e.g. 100 bytes
            // and 3 columns allow at most 33 rows.
            check(table.fieldCount() > 0, "a table read has columns");
            // Every stored cell takes at least a byte of the file.
            check(table.rowCount() <= qsizetype(size) / table.fieldCount(),
                  "no more cells than the file has bytes");
        }
        MemoryTable result;
        store->openQuery(QStringLiteral("SELECT * FROM ds1"), result);
    }
    check(!QDir(folder).exists(), "the table folder goes with its store");
}

void FuzzEntries::zipDirectory(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(bytes(data, size).toByteArray());
    buffer.open(QIODevice::ReadOnly);
    std::vector<ZipDirectory::Entry> entries;
    const ZipResult read = ZipDirectory::read(buffer, entries);
    check(read.ok() || entries.empty(), "a refused directory lists no entry");
    std::vector<const ZipDirectory::Entry *> byOffset;
    for (const ZipDirectory::Entry &e : entries) {
        // Each entry's span, from its local header offset to its data end, must be non-empty and
        // lie inside the input.
        check(e.localOffset < e.dataEnd && e.dataEnd <= size, "each entry lies inside the file");
        byOffset.push_back(&e);
    }
    // Sorting by start offset lets overlap be checked between neighbours only: spans [0,40) and
    // [30,80) fail because 40 > 30.
    std::sort(byOffset.begin(), byOffset.end(),
              [](const auto *a, const auto *b) { return a->localOffset < b->localOffset; });
    for (size_t i = 1; i < byOffset.size(); ++i)
        check(byOffset[i - 1]->dataEnd <= byOffset[i]->localOffset, "no two entries overlap");

    static const QString path = QDir::temp().filePath(
        QStringLiteral("rowcrate-fuzz-%1.zip").arg(QCoreApplication::applicationPid()));
    writeInput(path, data, size);
    ZipArchiveReader zip;
    zip.setPassword("fuzz");
    if (zip.open(path).ok()) {
        // The full reader must accept no archive that the directory check refused, and it must
        // list the same number of entries.
        check(read.ok() && size_t(zip.entries().size()) == entries.size(),
              "what opens is what the directory check read");
        for (const ZipArchiveReader::Entry &entry : zip.entries()) {
            QByteArray out;
            // A name listed twice reaches its first entry only.
            if (zip.findEntry(entry.name) == &entry && zip.extract(entry.name, out, 1 << 20).ok())
                check(out.size() == entry.size, "an entry holds its declared size");
        }
    }
    QFile::remove(path);
}

} // namespace rowcrate::test
