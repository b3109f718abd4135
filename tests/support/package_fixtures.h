#pragma once

#include "core/memory_table.h"
#include "packages/package_tables.h"
#include "packages/record_stream.h"
#include "packages/table_store.h"
#include "packages/zip_archive_writer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

#include <zip.h>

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

/// Encrypts every entry of the package at `path` but "summary" with AES-256 and `password`, as
/// another writer may: the data-set list readable by anyone, the data sets protected.
inline bool encryptAllButTheSummary(const QString &path, const QByteArray &password)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!zip)
        return false;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        if (qstrcmp(zip_get_name(zip, zip_uint64_t(i), 0), "summary") != 0 &&
            zip_file_set_encryption(zip, zip_uint64_t(i), ZIP_EM_AES_256, password.constData()) !=
                0) {
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

} // namespace rowcrate::test
