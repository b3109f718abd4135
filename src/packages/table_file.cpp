#include "packages/table_file.h"

#include "core/date_time_range.h"
#include "packages/date_time_text.h"
#include "packages/sqlite_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>

#include <sqlite3.h>

#include <climits>

namespace rowcrate
{

namespace
{

constexpr char kFieldsTable[] = "rowcrate_fields";

QString tr(const char *text)
{
    return QCoreApplication::translate("TableStore", text);
}

/// Errors the rows cause, as against errors of the file system or of memory.
bool isDataError(int code)
{
    switch (code) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return true;
    default:
        return false;
    }
}

bool fail(QString *errorText, const QString &message)
{
    if (errorText)
        *errorText = message;
    return false;
}

/// Removes the file unless dismissed, so a failed write leaves nothing behind.
class RemoveOnFailure
{
  public:
    explicit RemoveOnFailure(QString path) : m_path(std::move(path)) {}
    ~RemoveOnFailure()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    void dismiss() { m_path.clear(); }

  private:
    QString m_path;
};

/// Stops a statement that runs far longer than any scan of a file of that size
/// can, which is what a damaged page graph would cause.
class WorkBudget
{
  public:
    static constexpr int kOpsPerCall = 4096;

    WorkBudget(sqlite3 *db, qint64 fileSize) : m_db(db)
    {
        // A row costs a few operations per column and at least a byte per
        // column in the file; 32 operations per byte leaves a wide margin.
        m_callsLeft = (fileSize * 32 + (qint64(1) << 24)) / kOpsPerCall;
        sqlite3_progress_handler(m_db, kOpsPerCall, &WorkBudget::tick, this);
    }
    ~WorkBudget() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    bool exhausted() const { return m_callsLeft < 0; }

  private:
    static int tick(void *self)
    {
        return --static_cast<WorkBudget *>(self)->m_callsLeft < 0 ? 1 : 0;
    }

    sqlite3 *m_db;
    qint64 m_callsLeft;
};

bool bindText(sqlite3_stmt *insert, int param, QStringView text, QByteArray &buffer)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    buffer.resize(encoder.requiredSpace(text.size()));
    char *end = encoder.appendToBuffer(buffer.data(), text);
    // A zero-length text with a non-null pointer is '' rather than NULL.
    return sqlite3_bind_text64(insert, param, buffer.constData(),
                               static_cast<sqlite3_uint64>(end - buffer.constData()), SQLITE_STATIC,
                               SQLITE_UTF8) == SQLITE_OK;
}

int bindValue(sqlite3_stmt *insert, int param, const MemoryTable &source, qsizetype row, int col,
              QByteArray &buffer)
{
    if (source.isNull(row, col))
        return sqlite3_bind_null(insert, param);
    const FieldType type = source.field(col).type;
    switch (storageClass(type)) {
    case StorageClass::Int:
        return sqlite3_bind_int64(insert, param, source.intValue(row, col));
    case StorageClass::Float:
        return sqlite3_bind_double(insert, param, source.floatValue(row, col));
    case StorageClass::DateTime: {
        const qint64 msecs = source.dateTimeMsecs(row, col);
        char text[DateTimeText::kMaxLength];
        const int length = DateTimeText::format(type, msecs, text);
        if (length == 0)
            return sqlite3_bind_int64(insert, param, msecs);
        return sqlite3_bind_text(insert, param, text, length, SQLITE_TRANSIENT);
    }
    case StorageClass::Text:
        return bindText(insert, param, source.textValue(row, col), buffer) ? SQLITE_OK
                                                                           : SQLITE_ERROR;
    case StorageClass::Bytes: {
        const QByteArrayView bytes = source.bytesValue(row, col);
        return sqlite3_bind_blob64(insert, param, bytes.isEmpty() ? "" : bytes.data(),
                                   static_cast<sqlite3_uint64>(bytes.size()), SQLITE_STATIC);
    }
    case StorageClass::None:
        break;
    }
    return sqlite3_bind_null(insert, param);
}

QByteArray createTableSql(const QString &table, const std::vector<FieldDef> &fields)
{
    QByteArray sql = "CREATE TABLE " + TableFile::quoted(table) + " (";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += TableFile::quoted(fields[i].name) + ' ' + TableFile::declaredType(fields[i].type);
        if (fields[i].required)
            sql += " NOT NULL";
    }
    return sql + ')';
}

QByteArray insertSql(const QString &table, size_t columns)
{
    QByteArray sql = "INSERT INTO " + TableFile::quoted(table) + " VALUES (";
    for (size_t i = 0; i < columns; ++i)
        sql += i == 0 ? "?" : ", ?";
    return sql + ')';
}

/// The error for a row (0-based) holding a value, or being as a whole, above the engine's limit.
QString tooBig(qsizetype row, const QString &column)
{
    const QString limit = QStringLiteral("%1 MB").arg(SqliteConnection::kMaxValueBytes >> 20);
    if (column.isEmpty())
        return tr("Row %1 is larger than %2, the most a table file can hold in one row.")
            .arg(row + 1)
            .arg(limit);
    return tr("Row %1 holds a value larger than %2 in column %3, the most a table file can hold.")
        .arg(row + 1)
        .arg(limit, column);
}

bool writeFieldList(const SqliteConnection &db, const std::vector<FieldDef> &fields,
                    QString *errorText)
{
    if (!db.exec("CREATE TABLE rowcrate_fields (position INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                 "type_code INTEGER NOT NULL, type_name TEXT NOT NULL, size INTEGER NOT NULL, "
                 "required INTEGER NOT NULL)",
                 errorText))
        return false;
    const auto insert =
        db.prepare("INSERT INTO rowcrate_fields VALUES (?, ?, ?, ?, ?, ?)", errorText);
    if (!insert)
        return false;
    QByteArray buffer;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        sqlite3_stmt *s = insert.get();
        sqlite3_bind_int64(s, 1, static_cast<qint64>(i));
        bindText(s, 2, f.name, buffer);
        sqlite3_bind_int(s, 3, static_cast<int>(f.type));
        const QByteArray typeName = fieldTypeName(f.type).toUtf8();
        sqlite3_bind_text(s, 4, typeName.constData(), static_cast<int>(typeName.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 5, f.size);
        sqlite3_bind_int(s, 6, f.required ? 1 : 0);
        if (sqlite3_step(s) != SQLITE_DONE)
            return fail(errorText, db.errorText());
        sqlite3_reset(s);
    }
    return true;
}

bool writeRows(const SqliteConnection &db, const QString &table, const MemoryTable &source,
               const std::vector<FieldDef> &stored, QString *errorText)
{
    const auto insert = db.prepare(insertSql(table, stored.size()), errorText);
    if (!insert)
        return false;
    sqlite3_stmt *s = insert.get();
    std::vector<QByteArray> buffers(stored.size());
    std::vector<int> columns; // VarBytes columns are never bound and so stay NULL
    for (int col = 0; col < source.fieldCount(); ++col) {
        if (source.field(col).type != FieldType::VarBytes)
            columns.push_back(col);
    }
    for (qsizetype position = 0; position < source.rowCount(); ++position) {
        const qsizetype row = source.rowAt(position);
        for (int col : columns) {
            const int rc =
                bindValue(s, col + 1, source, row, col, buffers[static_cast<size_t>(col)]);
            if (rc == SQLITE_TOOBIG)
                return fail(errorText, tooBig(position, source.field(col).name));
            if (rc != SQLITE_OK)
                return fail(errorText, db.errorText());
        }
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_TOOBIG)
            return fail(errorText, tooBig(position, QString()));
        if (rc != SQLITE_DONE)
            return fail(errorText, db.errorText());
        sqlite3_reset(s);
    }
    return true;
}

QByteArray schemaPrefix(const QString &schema)
{
    return schema.isEmpty() ? QByteArray() : TableFile::quoted(schema) + '.';
}

/// Reads one cell of the current row into the table; false for a date-time
/// text that is no date-time and for a number outside DateTimeRange.
bool readCell(sqlite3_stmt *s, int col, StorageClass storage, MemoryTable &out, qsizetype row,
              std::vector<QChar> &buffer)
{
    const int type = sqlite3_column_type(s, col);
    if (type == SQLITE_NULL) {
        out.setNull(row, col); // an AutoInc column is filled by appendRow()
        return true;
    }
    switch (storage) {
    case StorageClass::Int:
        out.setInt(row, col, sqlite3_column_int64(s, col));
        return true;
    case StorageClass::Float:
        out.setFloat(row, col, sqlite3_column_double(s, col));
        return true;
    case StorageClass::DateTime: {
        if (type == SQLITE_INTEGER) {
            // Any 64-bit number can stand in a date column; only the range is a date.
            const qint64 msecs = sqlite3_column_int64(s, col);
            if (!DateTimeRange::contains(msecs))
                return false;
            out.setDateTimeMsecs(row, col, msecs);
            return true;
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
        const auto msecs = DateTimeText::parse(QByteArrayView(text, sqlite3_column_bytes(s, col)));
        if (!msecs)
            return false;
        out.setDateTimeMsecs(row, col, *msecs);
        return true;
    }
    case StorageClass::Text: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
        const int bytes = sqlite3_column_bytes(s, col);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                         QStringConverter::Flag::ConvertInitialBom);
        const auto needed = static_cast<size_t>(decoder.requiredSpace(bytes));
        if (buffer.size() < needed)
            buffer.resize(needed);
        const QChar *end = decoder.appendToBuffer(buffer.data(), QByteArrayView(text, bytes));
        out.setText(row, col, QStringView(buffer.data(), end - buffer.data()));
        return true;
    }
    case StorageClass::Bytes: {
        const void *blob = sqlite3_column_blob(s, col);
        out.setBytes(row, col,
                     QByteArrayView(static_cast<const char *>(blob), sqlite3_column_bytes(s, col)));
        return true;
    }
    case StorageClass::None:
        break;
    }
    out.setNull(row, col);
    return true;
}

qint64 countRows(const SqliteConnection &db, const QString &table)
{
    const auto count = db.prepare("SELECT count(*) FROM " + TableFile::quoted(table), nullptr);
    if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int64(count.get(), 0);
}

} // namespace

bool TableFile::isValidTableName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return pattern.match(name).hasMatch();
}

std::vector<FieldDef> TableFile::storedFields(const std::vector<FieldDef> &fields)
{
    std::vector<FieldDef> stored;
    stored.reserve(fields.size());
    for (const FieldDef &f : fields) {
        FieldDef s = FieldDef::of(f.name, f.type, f.size);
        s.required = f.required;
        if (f.type == FieldType::VarBytes) {
            s.type = FieldType::String;
            s.size = 1;
            s.required = false;
        }
        stored.push_back(std::move(s));
    }
    return stored;
}

const char *TableFile::declaredType(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return "BOOLEAN";
    case FieldType::Date:
        return "DATE";
    case FieldType::Time:
        return "TIME";
    default:
        break;
    }
    switch (storageClass(type)) {
    case StorageClass::Int:
        return "INTEGER";
    case StorageClass::Float:
        return "REAL";
    case StorageClass::DateTime:
        return "DATETIME";
    case StorageClass::Text:
        return "TEXT";
    case StorageClass::Bytes:
        return "BLOB";
    case StorageClass::None:
        break;
    }
    return "";
}

QByteArray TableFile::quoted(QStringView identifier)
{
    QString text = identifier.toString();
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + text.toUtf8() + '"';
}

bool TableFile::write(const QString &path, const QString &table, const MemoryTable &source,
                      QString *errorText, bool *storageFailed)
{
    if (storageFailed)
        *storageFailed = true;
    if (QFile::exists(path) && !QFile::remove(path))
        return fail(errorText, tr("The file %1 cannot be replaced.").arg(path));
    RemoveOnFailure cleanup(path);
    const std::vector<FieldDef> stored = storedFields(source.fields());
    SqliteConnection db;
    if (!db.openForWriting(path, errorText))
        return false;
    const auto dataRefused = qScopeGuard([&db, storageFailed] {
        if (storageFailed && db.isOpen())
            *storageFailed = !isDataError(sqlite3_errcode(db.handle()));
    });
    // A fresh file that is deleted on failure needs neither journal nor syncs.
    const QByteArray setup = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                             "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-65536; "
                             "PRAGMA application_id=" +
                             QByteArray::number(kApplicationId) +
                             "; PRAGMA user_version=" + QByteArray::number(kFormatVersion) + ";";
    if (!db.exec(setup.constData(), errorText) || !db.exec("BEGIN", errorText) ||
        !writeFieldList(db, stored, errorText) ||
        !db.exec(createTableSql(table, stored).constData(), errorText) ||
        !writeRows(db, table, source, stored, errorText) || !db.exec("COMMIT", errorText))
        return false;
    db.close();
    cleanup.dismiss();
    if (storageFailed)
        *storageFailed = false;
    return true;
}

namespace
{

QString columnText(sqlite3_stmt *s, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, col)));
}

/// A table file is data: nothing in it may compute a value when it is read. Refuses generated
/// columns (computed on every read, with any built-in function, whatever the trust settings),
/// column defaults (they stand in for the values a short row lacks), and indexes on expressions
/// or with a WHERE clause (expressions in the schema, used by local SQL's planner).
bool checkNothingComputes(const SqliteConnection &db, const QByteArray &prefix,
                          const QString &table, QString *errorText)
{
    const auto columns =
        db.prepare("PRAGMA " + prefix + "table_xinfo(" + TableFile::quoted(table) + ')', errorText);
    if (!columns)
        return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const QString name = columnText(columns.get(), 1);
        if (sqlite3_column_int(columns.get(), 6) != 0)
            return fail(errorText,
                        tr("The column %1 of %2 is computed, not stored.").arg(name, table));
        if (sqlite3_column_type(columns.get(), 4) != SQLITE_NULL)
            return fail(errorText, tr("The column %1 of %2 has a default value.").arg(name, table));
    }
    if (rc != SQLITE_DONE)
        return fail(errorText, db.errorText());
    const auto indexes =
        db.prepare("PRAGMA " + prefix + "index_list(" + TableFile::quoted(table) + ')', errorText);
    if (!indexes)
        return false;
    while ((rc = sqlite3_step(indexes.get())) == SQLITE_ROW) {
        const QString index = columnText(indexes.get(), 1);
        if (sqlite3_column_int(indexes.get(), 4) != 0)
            return fail(errorText, tr("The index %1 of %2 has a WHERE clause.").arg(index, table));
        const auto parts = db.prepare(
            "PRAGMA " + prefix + "index_xinfo(" + TableFile::quoted(index) + ')', errorText);
        if (!parts)
            return false;
        int partRc = SQLITE_ROW;
        while ((partRc = sqlite3_step(parts.get())) == SQLITE_ROW) {
            if (sqlite3_column_int(parts.get(), 1) == -2)
                return fail(errorText,
                            tr("The index %1 of %2 is built on an expression.").arg(index, table));
        }
        if (partRc != SQLITE_DONE)
            return fail(errorText, db.errorText());
    }
    if (rc != SQLITE_DONE)
        return fail(errorText, db.errorText());
    return true;
}

} // namespace

bool TableFile::checkSchema(const SqliteConnection &db, const QString &schema, const QString &table,
                            QString *errorText)
{
    auto list = db.prepare("SELECT type, name, rootpage, sql FROM " + schemaPrefix(schema) +
                               "sqlite_schema",
                           errorText);
    if (!list)
        return false;
    sqlite3_stmt *s = list.get();
    bool found = false;
    QStringList tables;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const QString type = columnText(s, 0);
        const QString name = columnText(s, 1);
        const QString sql = columnText(s, 3);
        if (type == QLatin1String("index"))
            continue;
        if (type != QLatin1String("table"))
            return fail(errorText, tr("The table file holds a %1 (%2).").arg(type, name));
        const bool plain = sqlite3_column_int64(s, 2) > 0 &&
                           sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive);
        if (name.compare(table, Qt::CaseInsensitive) == 0) {
            if (!plain)
                return fail(errorText, tr("%1 is not a plain table.").arg(table));
            found = true;
        } else if (name.compare(QLatin1String(kFieldsTable), Qt::CaseInsensitive) != 0 &&
                   !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
            return fail(errorText, tr("The table file holds an unexpected table (%1).").arg(name));
        } else if (!plain) {
            return fail(errorText, tr("%1 is not a plain table.").arg(name));
        }
        tables << name;
    }
    if (rc != SQLITE_DONE)
        return fail(errorText, db.errorText());
    if (!found)
        return fail(errorText, tr("The table file holds no table %1.").arg(table));
    list.reset();
    const QByteArray prefix = schemaPrefix(schema);
    for (const QString &name : std::as_const(tables)) {
        if (!checkNothingComputes(db, prefix, name, errorText))
            return false;
    }
    return true;
}

std::optional<std::vector<FieldDef>> TableFile::readFields(const SqliteConnection &db,
                                                           const QString &schema,
                                                           const QString &table, QString *errorText)
{
    const QByteArray prefix = schemaPrefix(schema);
    const auto version = db.prepare("PRAGMA " + prefix + "user_version", errorText);
    if (!version || sqlite3_step(version.get()) != SQLITE_ROW) {
        fail(errorText, db.errorText());
        return std::nullopt;
    }
    if (sqlite3_column_int64(version.get(), 0) != kFormatVersion) {
        fail(errorText, tr("The table file has an unknown format version."));
        return std::nullopt;
    }
    const auto columns = db.prepare("SELECT * FROM " + prefix + quoted(table), errorText);
    if (!columns)
        return std::nullopt;
    const auto columnCount = static_cast<size_t>(sqlite3_column_count(columns.get()));
    const auto list = db.prepare("SELECT position, name, type_code, size, required FROM " + prefix +
                                     kFieldsTable + " ORDER BY position",
                                 errorText);
    if (!list)
        return std::nullopt;
    std::vector<FieldDef> fields;
    sqlite3_stmt *s = list.get();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const qint64 code = sqlite3_column_int64(s, 2);
        const qint64 size = sqlite3_column_int64(s, 3);
        // A list longer than the table is damaged: stop before it fills the memory.
        if (sqlite3_column_int64(s, 0) != static_cast<qint64>(fields.size()) || code < 0 ||
            code >= kFieldTypeCount || size < 0 || size > INT_MAX || fields.size() >= columnCount) {
            fail(errorText, tr("The column list of the table file is damaged."));
            return std::nullopt;
        }
        FieldDef f = FieldDef::of(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))),
            static_cast<FieldType>(code), static_cast<int>(size));
        f.required = sqlite3_column_int64(s, 4) != 0;
        fields.push_back(std::move(f));
    }
    if (rc != SQLITE_DONE) {
        fail(errorText, db.errorText());
        return std::nullopt;
    }
    bool match = columnCount == fields.size();
    for (size_t i = 0; match && i < fields.size(); ++i) {
        match = QString::fromUtf8(sqlite3_column_name(columns.get(), static_cast<int>(i))) ==
                fields[i].name;
    }
    if (!match) {
        fail(errorText, tr("The column list of the table file does not match its table."));
        return std::nullopt;
    }
    return fields;
}

qint64 TableFile::rowCount(const QString &path, const QString &table)
{
    if (!SqliteConnection::hasDatabaseHeader(path))
        return -1;
    SqliteConnection db;
    if (!db.openReadOnly(path, nullptr))
        return -1;
    const WorkBudget budget(db.handle(), QFileInfo(path).size());
    if (!checkSchema(db, QString(), table, nullptr) || !readFields(db, QString(), table, nullptr))
        return -1;
    return countRows(db, table);
}

bool TableFile::read(const QString &path, const QString &table, MemoryTable &out,
                     const Progress &progress, QString *errorText)
{
    out.setFields({});
    if (!SqliteConnection::hasDatabaseHeader(path))
        return fail(errorText,
                    tr("The file %1 is not a table file.").arg(QFileInfo(path).fileName()));
    SqliteConnection db;
    if (!db.openReadOnly(path, errorText))
        return false;
    const WorkBudget budget(db.handle(), QFileInfo(path).size());
    if (!checkSchema(db, QString(), table, errorText))
        return false;
    auto fields = readFields(db, QString(), table, errorText);
    if (!fields)
        return false;
    // NOT INDEXED: rows come in rowid order even if someone added an index.
    const auto select = db.prepare("SELECT * FROM " + quoted(table) + " NOT INDEXED", errorText);
    if (!select)
        return false;

    // Every cell of a stored row takes at least a byte of its record; a table that claims more
    // cells than its file has bytes stands on rows too short for its columns, which the engine
    // fills in without reading anything.
    const qint64 rows = countRows(db, table);
    const qint64 fileSize = QFileInfo(path).size();
    if (!fields->empty() && rows > fileSize / static_cast<qint64>(fields->size()))
        return fail(errorText, tr("The table file of %1 is damaged: %2 rows of %3 columns cannot "
                                  "fit in its %4 bytes.")
                                   .arg(table)
                                   .arg(rows)
                                   .arg(fields->size())
                                   .arg(fileSize));

    std::vector<StorageClass> storage;
    for (const FieldDef &f : *fields)
        storage.push_back(storageClass(f.type));
    out.setFields(std::move(*fields));
    out.reserveRows(static_cast<size_t>(rows));

    sqlite3_stmt *s = select.get();
    std::vector<QChar> buffer;
    qint64 bytesSinceProgress = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const qsizetype row = out.appendRow();
        for (int col = 0; col < out.fieldCount(); ++col) {
            if (!readCell(s, col, storage[static_cast<size_t>(col)], out, row, buffer)) {
                const QString message = tr("Row %1 of %2 holds an invalid date-time in column %3.")
                                            .arg(row + 1)
                                            .arg(table, out.field(col).name);
                out.setFields({});
                return fail(errorText, message);
            }
            bytesSinceProgress += sqlite3_column_bytes(s, col);
        }
        // Wide rows report by the bytes read, so a stop is seen within a few MB of work.
        if (out.rowCount() % kProgressInterval != 0 && bytesSinceProgress < kProgressBytes)
            continue;
        bytesSinceProgress = 0;
        if (progress && !progress(out.rowCount())) {
            out.setFields({});
            return fail(errorText, tr("Reading %1 was cancelled.").arg(table));
        }
    }
    if (rc != SQLITE_DONE) {
        const qsizetype failedRow = out.rowCount() + 1;
        out.setFields({});
        if (rc == SQLITE_TOOBIG)
            return fail(errorText,
                        tr("Row %1 of %2 is larger than %3 MB, the most a table file can hold.")
                            .arg(failedRow)
                            .arg(table)
                            .arg(SqliteConnection::kMaxValueBytes >> 20));
        return fail(errorText, budget.exhausted()
                                   ? tr("The table file of %1 is damaged.").arg(table)
                                   : db.errorText());
    }
    if (progress)
        progress(out.rowCount());
    return true;
}

} // namespace rowcrate
