/*
 * Builds the empty notes and summary tables that writers fill, and reads a stored summary back,
 * refusing any stream that lacks a datasetid column.
 */
#include "packages/package_tables.h"

#include "packages/record_stream.h"

namespace rowcrate {

MemoryTable PackageTables::makeNotesTable()
{
    MemoryTable t;
    // The notes column's length matches kMaxNoteLength, the bound cutNote keeps.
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

bool PackageTables::readSummary(QByteArrayView bytes, MemoryTable &summary, QString *error,
                                qsizetype maxRows)
{
    // maxRows passes through unchanged; the reader passes kMaxDataSets + 1 to detect an overlong
    // list.
    const RecordStreamResult read = RecordStream::read(bytes, summary, maxRows);
    if (!read.ok) {
        *error = read.error;
        return false;
    }
    // A readable stream of some other table still fails here, so it counts as no package.
    if (summary.fieldIndex(u"datasetid") < 0) {
        *error = QStringLiteral("The summary has no datasetid column, so it lists no data sets.");
        return false;
    }
    return true;
}

} // namespace rowcrate
