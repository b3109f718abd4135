#pragma once

#include "core/memory_table.h"
#include "packages/package_tables.h"
#include "packages/record_stream.h"
#include "packages/table_store.h"
#include "packages/zip_archive_writer.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>

namespace rowcrate::test
{

/// A package written entry by entry, for layouts the package writer never makes: the summary
/// entry's bytes as given and a table file for each entry of `tables` (datasetid -> table).
inline void writeRawPackageBytes(const QString &path, const QByteArray &summary,
                                 const std::map<int, const MemoryTable *> &tables,
                                 const QByteArray &password = {})
{
    auto store = TableStore::create();
    for (const auto &[datasetId, table] : tables)
        ASSERT_TRUE(store->createTableFrom(PackageTables::tableName(datasetId), *table));
    store->closeAll();
    ZipArchiveWriter zip;
    ASSERT_TRUE(zip.create(path, password, 2).ok());
    for (const auto &[datasetId, table] : tables) {
        const QString file = PackageTables::tableFileName(datasetId);
        ASSERT_TRUE(zip.addFile(file, QDir(store->tableFolder()).filePath(file)).ok());
    }
    ASSERT_TRUE(zip.addData("summary", summary).ok());
    ASSERT_TRUE(zip.close().ok());
}

/// writeRawPackageBytes() with the summary table written as a record stream.
inline void writeRawPackage(const QString &path, const MemoryTable &summary,
                            const std::map<int, const MemoryTable *> &tables,
                            const QByteArray &password = {})
{
    writeRawPackageBytes(path, RecordStream::write(summary), tables, password);
}

/// `bytes` with empty lines after the record stream's definitions section, as some other
/// writers of the format leave them.
inline QByteArray withEmptyLinesAfterDefinitions(QByteArray bytes, const QByteArray &gap = "\r\n")
{
    const QByteArray end = "\"@@TABLEDEF END@@\"\r\n";
    const qsizetype at = bytes.indexOf(end);
    if (at >= 0)
        bytes.insert(at + end.size(), gap);
    return bytes;
}

/// Bytes that are no record stream at all: `count` bytes of a fixed pseudo-random sequence.
inline QByteArray noiseBytes(qsizetype count, quint32 seed = 10)
{
    QByteArray bytes(count, Qt::Uninitialized);
    quint32 state = seed;
    for (char &b : bytes) {
        state = state * 1664525u + 1013904223u; // one LCG step: the same bytes on every machine
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

/// A summary listing these datasetids in this order, with notes "notes <id>" and SQL
/// "SELECT <id>".
inline MemoryTable summaryWithIds(std::initializer_list<int> ids)
{
    MemoryTable s = PackageTables::makeSummaryTable();
    for (int id : ids) {
        const qsizetype r = s.appendRow();
        s.setInt(r, 0, id);
        s.setText(r, 1, QStringLiteral("notes %1").arg(id));
        s.setText(r, 2, QStringLiteral("SELECT %1").arg(id));
    }
    return s;
}

} // namespace rowcrate::test
