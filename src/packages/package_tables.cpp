#include "packages/package_tables.h"

namespace rowcrate {

MemoryTable PackageTables::makeNotesTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of(QStringLiteral("ID"), FieldType::AutoInc),
                 FieldDef::of(QStringLiteral("resultsetid"), FieldType::Integer),
                 FieldDef::of(QStringLiteral("rowindex"), FieldType::Integer),
                 FieldDef::of(QStringLiteral("colindex"), FieldType::Integer),
                 FieldDef::of(QStringLiteral("notes"), FieldType::String, kMaxNoteLength)});
    return t;
}

MemoryTable PackageTables::makeSummaryTable()
{
    MemoryTable t;
    t.setFields({FieldDef::of(QStringLiteral("datasetid"), FieldType::Integer),
                 FieldDef::of(QStringLiteral("notes"), FieldType::Memo),
                 FieldDef::of(QStringLiteral("sql"), FieldType::Memo)});
    return t;
}

} // namespace rowcrate
