#pragma once

#include "cli/source_database.h"
#include "core/field_def.h"
#include "packages/package_writer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace rowcrate
{

class TableFileWriter;

/**
 * One query's result written straight from the source database into a package's table file,
 * never held in memory, with the same column types, values and fitted layout that
 * SourceDatabase::runQuery() followed by TableFile::write() and ColumnWidthFitter::fit() give.
 *
 * Types are first taken from the declared types alone (values assumed to fit them) and the
 * rows written as they come; the values are watched on the way. When they call for other
 * types (or the text sizes are known only at the end, which the field list stored last allows)
 * the field list is settled; only when a column's stored form would differ are the rows read
 * and written a second time, with the types the first pass found.
 */
class StreamedQuery : public PackageTableSource
{
  public:
    /// Checked once the rows are known: an error text stops the write (cell notes outside
    /// the result); rows and the result's columns without the row identifier.
    using ResultCheck = std::function<QString(qint64 rows, int columns)>;

    StreamedQuery(SourceDatabase &database, SourceDatabase::Statement statement,
                  ResultCheck check = {});
    ~StreamedQuery() override;

    bool writeTable(const QString &path, const QString &table, QString *errorText,
                    bool *storageFailed) override;
    std::optional<QByteArray> layoutIni() const override { return m_layoutIni; }

    /// Why the query failed or its result was refused (not the disk); empty when it did not.
    QString queryError() const { return m_queryError; }
    /// The fields written, the row identifier first.
    const std::vector<FieldDef> &fields() const { return m_fields; }
    qint64 rowCount() const { return m_rows; }
    /// How many times the rows were read (1, or 2 when the first guess of types was wrong).
    int passes() const { return m_passes; }

  private:
    struct Column;
    enum class Outcome { Done, Retype, Failed };

    Outcome pass(const QString &path, const QString &table, const std::vector<FieldDef> &fields,
                 QString *errorText, bool *storageFailed);
    std::vector<FieldDef> decidedFields() const;
    void makeLayout(const std::vector<FieldDef> &fields);

    SourceDatabase &m_database;
    SourceDatabase::Statement m_statement;
    ResultCheck m_check;
    std::vector<Column> m_columns;
    std::vector<FieldDef> m_fields;
    std::optional<QByteArray> m_layoutIni;
    QString m_queryError;
    qint64 m_rows = 0;
    int m_passes = 0;
};

} // namespace rowcrate
