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
/// as given and a table file for each entry of `tables` (datasetid -> table).
inline void writeRawPackage(const QString &path, const MemoryTable &summary,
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
    ASSERT_TRUE(zip.addData("summary", RecordStream::write(summary)).ok());
    ASSERT_TRUE(zip.close().ok());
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
