#pragma once

#include "core/memory_table.h"

#include <QDate>
#include <QDateTime>

namespace rowcrate::test {

/// Field indexes of samplePackageTable().
enum SampleField { Name, Qty, Price, Born, Memo, Flag, RowId };

/// A small data set as a package stores it: mixed types, NULLs, and the row
/// identifier as the last column with identifiers 11, 12, 13, 14 (not row
/// numbers, so a test can tell them apart).
inline MemoryTable samplePackageTable()
{
    MemoryTable t;
    t.setFields({
        FieldDef::of("name", FieldType::String, 20),
        FieldDef::of("qty", FieldType::Integer),
        FieldDef::of("price", FieldType::Float),
        FieldDef::of("born", FieldType::Date),
        FieldDef::of("memo", FieldType::Memo),
        FieldDef::of("flag", FieldType::Boolean),
        FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
    });
    struct Row {
        const char *name;
        int qty; // -1: NULL
        double price;
        QDate born;
        const char *memo;
        bool flag;
    };
    const Row rows[] = {
        {"pear", 3, 1.5, QDate(2001, 5, 1), "first memo", true},
        {"Apple", 10, 0.25, QDate(1999, 12, 31), "m2", false},
        {"fig", -1, 12.0, QDate(2010, 1, 1), nullptr, true},
        {"banana", 7, 3.75, QDate(), "a much longer memo text", false},
    };
    t.setNextAutoIncValue(11);
    for (const Row &row : rows) {
        const qsizetype r = t.appendRow();
        t.setText(r, Name, QString::fromUtf8(row.name));
        if (row.qty >= 0)
            t.setInt(r, Qty, row.qty);
        t.setFloat(r, Price, row.price);
        if (row.born.isValid())
            t.setDateTime(r, Born, QDateTime(row.born, QTime(0, 0), Qt::UTC));
        if (row.memo)
            t.setText(r, Memo, QString::fromUtf8(row.memo));
        t.setBool(r, Flag, row.flag);
    }
    return t;
}

} // namespace rowcrate::test
