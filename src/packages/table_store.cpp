/*
 * Runs read-only SQL over a folder of table files through an in-memory SQLite engine, attaching
 * each file only when a statement first names it. openQuery() checks the leading keyword, installs
 * a QueryScope (authorizer plus progress handler), and calls prepareWithAttach(), which retries
 * preparation after attaching the table that a "no such table" error names. Result rows are then
 * stepped into a QueryResultBuilder, with column hints taken from the stored field lists of the
 * attached files. Two pieces of state persist between queries: m_files, a cache from lower-case
 * names to file names, and m_attached, an LRU list ordered by lastUse from m_useCounter.
 */
#include "packages/table_store.h"

#include "core/pending_file.h"
#include "core/table_folder_lock.h"
#include "core/temp_files.h"

#include "packages/query_result_builder.h"
#include "packages/read_only_sql.h"
#include "packages/sqlite_connection.h"
#include "packages/table_file.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace rowcrate
{

namespace
{

// The handler runs every million engine operations, so a sort or aggregate that returns no rows
// for a long time can still be cancelled; tick() reports the last row count again.
constexpr int kQueryOpsPerProgressCall = 1'000'000;

/// Makes "{GUID}" in the temporary folder, readable by its owner only.
/// The table a "no such table" message names, when a table file could supply
/// it: "ds3", or "ds3.ds3" (the schema an attached ds3 would have).
QString missingTable(const QString &message)
{
    // Example: "no such table: ds3" gives "ds3". "no such table: DS3.ds3" gives "ds3". "no such
    // table: main.ds3" gives an empty string, so nothing is attached for it.
    static const QLatin1String prefix("no such table: ");
    if (!message.startsWith(prefix))
        return {};
    const QString name = message.mid(prefix.size());
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    const QString schema = name.left(dot);
    const QString table = name.mid(dot + 1);
    return schema.compare(table, Qt::CaseInsensitive) == 0 ? table : QString();
}

} // namespace

/// What one openQuery() call installs on the connection: the authorizer that
/// lets the statement only read (ReadOnlySql) and notes the schemas it reads,
/// and the progress handler that lets the caller cancel. The authorizer stays
/// on while the statement runs, since some statements ask it only then; it is
/// off only while the store attaches a table file itself.
class TableStore::QueryScope
{
  public:
    // m_progress is a reference, so the Progress must outlive the scope, as openQuery()'s argument
    // does. The progress handler is installed only when a callback was given.
    QueryScope(sqlite3 *db, const Progress &progress) : m_db(db), m_progress(progress)
    {
        if (m_progress)
            sqlite3_progress_handler(m_db, kQueryOpsPerProgressCall, &QueryScope::tick, this);
        guardUserStatement(true);
    }
    ~QueryScope()
    {
        // The statement is finalized here, before the hooks are removed, rather than after this
        // body when members are destroyed.
        statement.reset();
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }

    void guardUserStatement(bool on)
    {
        sqlite3_set_authorizer(m_db, on ? &QueryScope::authorize : nullptr, this);
    }
    // Once cancelled is set it is never cleared. A false return from tick() makes SQLite interrupt
    // the running step, and openQuery() turns that into the cancellation message.
    bool reportRows(qint64 count)
    {
        rows = count;
        if (m_progress && !m_progress(rows))
            cancelled = true;
        return !cancelled;
    }

    SqliteConnection::Statement statement;
    QSet<QString> schemasRead;
    /// The first action the authorizer refused, for the message.
    QString refused;
    qint64 rows = 0;
    bool cancelled = false;

  private:
    // SQLITE_DENY makes preparation or the step fail. The lower-cased schema of each column read
    // is noted so openQuery() can refresh those attachments' lastUse.
    static int authorize(void *self, int action, const char *arg1, const char *arg2,
                         const char *schema, const char *)
    {
        auto *scope = static_cast<QueryScope *>(self);
        if (!ReadOnlySql::allows(action, arg1, arg2, &scope->refused))
            return SQLITE_DENY;
        if (action == SQLITE_READ && schema)
            scope->schemasRead.insert(QString::fromUtf8(schema).toLower());
        return SQLITE_OK;
    }
    static int tick(void *self)
    {
        auto *scope = static_cast<QueryScope *>(self);
        return scope->reportRows(scope->rows) ? 0 : 1;
    }

    sqlite3 *m_db;
    const Progress &m_progress;
};

// If the database fails to open, the returned store goes out of scope and its destructor deletes
// the new folder again.
std::unique_ptr<TableStore> TableStore::create(QString *errorText)
{
    const QString folder = TempFiles::createTableFolder(errorText);
    if (folder.isEmpty())
        return nullptr;
    auto store = std::make_unique<TableStore>(folder);
    // Without the mark the folder still works; it is only never cleared up after a crash.
    store->m_lock = std::make_unique<TableFolderLock>();
    store->m_lock->claim(folder);
    const Result opened = store->openDatabase();
    if (!opened) {
        if (errorText)
            *errorText = opened.errorText;
        return nullptr;
    }
    return store;
}

TableStore::TableStore(QString folder) : m_folder(std::move(folder)) {}

TableStore::~TableStore()
{
    // The engine is closed first, so no attached file is still open when the folder is removed.
    closeAll();
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

TableStore::Result TableStore::fail(const QString &message) const
{
    return {false, message};
}

QString TableStore::tablePath(const QString &name) const
{
    return QDir(m_folder).filePath(TableFile::fileName(name));
}

bool TableStore::isOpen() const
{
    return m_db && m_db->isOpen();
}

TableStore::Result TableStore::openDatabase()
{
    // Reopening drops the old connection and its attachments; rescanFolder() then sees files
    // copied in while the store was closed.
    closeAll();
    auto db = std::make_unique<SqliteConnection>();
    QString error;
    if (!db->openMemory(&error))
        return fail(error);
    m_db = std::move(db);
    rescanFolder();
    return {true, {}};
}

void TableStore::closeAll()
{
    // Attachments belong to the connection, so the list is emptied together with it.
    m_attached.clear();
    m_db.reset();
}

int TableStore::attachLimit() const
{
    // Passing -1 to sqlite3_limit only reads the limit without changing it.
    return isOpen() ? sqlite3_limit(m_db->handle(), SQLITE_LIMIT_ATTACHED, -1) : 0;
}

void TableStore::rescanFolder()
{
    // Example: "Sales.NX1" yields name "Sales", stored under the key "sales" with the file name
    // "Sales.NX1". Files with other extensions or invalid names are skipped.
    m_files.clear();
    const QStringList files = QDir(m_folder).entryList(QDir::Files);
    for (const QString &file : files) {
        if (!file.endsWith(QLatin1String(".nx1"), Qt::CaseInsensitive))
            continue;
        const QString name = file.chopped(4);
        if (TableFile::isValidTableName(name))
            m_files.insert(name.toLower(), file);
    }
}

// A cache miss forces a rescan, so files added to the folder from outside are found. A cached name
// whose file has vanished is dropped and reported as empty.
QString TableStore::findTableFile(const QString &name)
{
    const QString key = name.toLower();
    if (!m_files.contains(key))
        rescanFolder();
    const QString file = m_files.value(key);
    if (!file.isEmpty() && QFile::exists(QDir(m_folder).filePath(file)))
        return file;
    m_files.remove(key);
    return {};
}

qint64 TableStore::rowCount(const QString &name)
{
    const QString file = TableFile::isValidTableName(name) ? findTableFile(name) : QString();
    if (!isOpen() || file.isEmpty())
        return -1;
    // chopped(4) removes ".nx1" and passes the table name in the file name's own casing.
    return TableFile::rowCount(QDir(m_folder).filePath(file), file.chopped(4));
}

TableStore::Result TableStore::openTable(const QString &name, MemoryTable &table,
                                         const Progress &progress)
{
    // The output is cleared first so every failure leaves it empty.
    table.setFields({});
    if (!isOpen())
        return fail(tr("The table store is closed."));
    const QString file = TableFile::isValidTableName(name) ? findTableFile(name) : QString();
    if (file.isEmpty())
        return fail(tr("Table %1 does not exist.").arg(name));
    QString error;
    if (!TableFile::read(QDir(m_folder).filePath(file), file.chopped(4), table, progress, &error))
        return fail(tr("Table %1: %2").arg(name, error));
    return {true, {}};
}

TableStore::Result
TableStore::createTableFrom(const QString &name, const MemoryTable &source,
                            const std::function<bool(qint64 done, qint64 total)> &progress)
{
    // The lambda captures by reference; this is sound because createTableWith() calls it before
    // returning.
    return createTableWith(name, [&](const QString &path, QString *error, bool *storageFailed) {
        return TableFile::write(path, name, source, error, storageFailed, progress);
    });
}

TableStore::Result TableStore::createTableWith(const QString &name, const TableFileWrite &write)
{
    if (!isOpen())
        return fail(tr("The table store is closed."));
    if (!TableFile::isValidTableName(name))
        return fail(tr("%1 is not a valid table name.").arg(name));
    const QString key = name.toLower();
    QString error;
    // The engine holds an attached file open, so it is detached before the file is replaced.
    if (attached(key) && !detach(key, &error))
        return fail(error);
    // An existing file's casing is reused, so writing "sales" over "Sales.nx1" replaces that file
    // rather than adding a second one.
    QString file = findTableFile(name);
    if (file.isEmpty())
        file = TableFile::fileName(name);
    // The name stays out of the cache while writing; it is recorded again only after a successful
    // write.
    m_files.remove(key);
    bool storageFailed = false;
    if (!write(QDir(m_folder).filePath(file), &error, &storageFailed))
        return {false, error, storageFailed};
    m_files.insert(key, file);
    return {true, {}};
}

// A linear search on the exact string, so callers pass the lower-case schema.
TableStore::Attached *TableStore::attached(const QString &schema)
{
    for (Attached &a : m_attached) {
        if (a.schema == schema)
            return &a;
    }
    return nullptr;
}

bool TableStore::detach(const QString &schema, QString *errorText)
{
    const QByteArray sql = "DETACH DATABASE " + TableFile::quoted(schema);
    if (!m_db->exec(sql.constData(), errorText))
        return false;
    // The list is updated only after the engine has accepted the DETACH.
    std::erase_if(m_attached, [&](const Attached &a) { return a.schema == schema; });
    return true;
}

bool TableStore::attach(const QString &schema, const QSet<QString> &pinned, QString *errorText)
{
    const QString file = findTableFile(schema);
    const QString path = QDir(m_folder).filePath(file);
    // Checks run in order: header, file check, UTF-16 conversion, eviction, ATTACH, schema check.
    // Conversion happens before attaching, while the file is not open.
    if (!SqliteConnection::hasDatabaseHeader(path)) {
        *errorText = tr("Table %1: the file is not a table file.").arg(schema);
        return false;
    }
    if (QString problem; !TableFile::checkFile(path, &problem)) {
        *errorText = tr("Table %1: %2").arg(schema, problem);
        return false;
    }
    if (SqliteConnection::storesUtf16Text(path) && !convertToUtf8(file, errorText))
        return false;
    const int limit = attachLimit();
    // Example: limit 10, 10 attached, 3 of them pinned for this statement; the least recently used
    // of the other 7 is detached. If all are pinned, the statement needs too many tables.
    while (static_cast<int>(m_attached.size()) >= limit) {
        auto oldest = m_attached.end();
        for (auto it = m_attached.begin(); it != m_attached.end(); ++it) {
            if (!pinned.contains(it->schema) &&
                (oldest == m_attached.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        }
        if (oldest == m_attached.end()) {
            *errorText = tr("A statement can use at most %1 tables at once.").arg(limit);
            return false;
        }
        if (!detach(oldest->schema, errorText))
            return false;
    }
    // Path and name are bound as parameters, so neither needs quoting. SQLITE_STATIC holds because
    // uri and name outlive the step.
    const auto statement = m_db->prepare("ATTACH DATABASE ?1 AS ?2", errorText);
    if (!statement)
        return false;
    const QByteArray uri = SqliteConnection::readOnlyUri(path);
    const QByteArray name = schema.toUtf8();
    sqlite3_bind_text(statement.get(), 1, uri.constData(), static_cast<int>(uri.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(statement.get(), 2, name.constData(), static_cast<int>(name.size()),
                      SQLITE_STATIC);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        *errorText = tr("Table %1: %2").arg(schema, m_db->errorText());
        return false;
    }
    // The new attachment counts as the most recent use; its field list is read later, on demand,
    // by columnHints().
    m_attached.push_back({schema, ++m_useCounter, false, std::nullopt});
    QString problem;
    // The table inside the file is named like its schema, so the name is passed for both.
    if (!TableFile::checkSchema(*m_db, schema, schema, &problem)) {
        QString ignored;
        detach(schema, &ignored);
        *errorText = tr("Table %1: %2").arg(schema, problem);
        return false;
    }
    return true;
}

bool TableStore::convertToUtf8(const QString &file, QString *errorText)
{
    const QString path = QDir(m_folder).filePath(file);
    const QString table = file.chopped(4);
    // The whole table is read into memory and written through a PendingFile, which replaces the
    // path only on commit().
    MemoryTable content;
    QString error;
    if (!TableFile::read(path, table, content, {}, &error)) {
        *errorText = tr("Table %1: %2").arg(table, error);
        return false;
    }
    // A failure keeps the original.
    PendingFile converted(path);
    if (!converted.reserve() || !TableFile::write(converted.path(), table, content, &error) ||
        !converted.commit()) {
        *errorText =
            tr("Table %1: %2").arg(table, error.isEmpty() ? converted.errorString() : error);
        return false;
    }
    return true;
}

bool TableStore::prepareWithAttach(const QByteArray &sql, QueryScope &scope, QString *errorText)
{
    QSet<QString> pinned; // attached for this statement: never detached to make room
    for (;;) {
        // Each preparation runs the authorizer again, so reads noted by an earlier attempt are
        // discarded.
        scope.schemasRead.clear();
        qsizetype tail = 0;
        scope.statement = m_db->prepare(sql, errorText, &tail);
        if (scope.statement) {
            QString nextError;
            // The text after the first statement is prepared too. Example: "SELECT 1;" leaves only
            // empty text, giving no statement and no error, so it is accepted. "SELECT 1; SELECT
            // 2" prepares the second statement and is refused.
            if (m_db->prepare(sql.mid(tail), &nextError) || !nextError.isEmpty()) {
                scope.statement.reset();
                *errorText = tr("Only one statement can run at a time.");
                return false;
            }
            return true;
        }
        // A refusal by the authorizer is final; no attachment is tried.
        if (!scope.refused.isEmpty()) {
            *errorText = ReadOnlySql::refusal(scope.refused);
            return false;
        }
        // No statement and no error means the text held only whitespace or comments.
        if (errorText->isEmpty()) {
            *errorText = tr("There is no statement to run.");
            return false;
        }
        const QString schema = missingTable(*errorText).toLower();
        // Retrying is limited to a table that is not yet tried, not attached, validly named and
        // present in the folder. Otherwise the engine's message is returned. Pinning also stops an
        // endless loop when an attached file still does not supply the name.
        if (schema.isEmpty() || pinned.contains(schema) || attached(schema) ||
            !TableFile::isValidTableName(schema) || findTableFile(schema).isEmpty())
            return false;
        pinned.insert(schema);
        // The read-only rules are meant for the user's statement; attach() itself issues ATTACH
        // and DETACH and reads the schema.
        scope.guardUserStatement(false);
        const bool attachedFile = attach(schema, pinned, errorText);
        scope.guardUserStatement(true);
        if (!attachedFile)
            return false;
    }
}

std::vector<std::optional<FieldDef>> TableStore::columnHints(sqlite3_stmt *statement)
{
    std::vector<std::optional<FieldDef>> hints;
    // Each column that comes directly from a column of an attached file takes that file's stored
    // FieldDef. Expressions and other sources, which have no origin names, fall back to the
    // declared type.
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        std::optional<FieldDef> hint;
        const char *schema = sqlite3_column_database_name(statement, i);
        const char *table = sqlite3_column_table_name(statement, i);
        const char *column = sqlite3_column_origin_name(statement, i);
        Attached *a = schema ? attached(QString::fromUtf8(schema).toLower()) : nullptr;
        if (a && table && column &&
            a->schema.compare(QString::fromUtf8(table), Qt::CaseInsensitive) == 0) {
            // The field list is read once per attachment and cached; if it cannot be read it stays
            // nullopt, and the declared type is used instead.
            if (!a->fieldsRead) {
                a->fields = TableFile::readFields(*m_db, a->schema, a->schema, nullptr);
                a->fieldsRead = true;
            }
            const QString name = QString::fromUtf8(column);
            for (const FieldDef &f : a->fields.value_or(std::vector<FieldDef>())) {
                if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                    hint = f;
                    break;
                }
            }
        }
        if (!hint)
            hint = QueryResultBuilder::hintFromDeclaredType(sqlite3_column_decltype(statement, i));
        hints.push_back(std::move(hint));
    }
    return hints;
}

TableStore::Result TableStore::openQuery(const QString &sql, MemoryTable &result,
                                         const Progress &progress)
{
    result.setFields({});
    if (!isOpen())
        return fail(tr("The table store is closed."));
    const QByteArray text = sql.toUtf8();
    const QString keyword = ReadOnlySql::leadingKeyword(text);
    // An empty keyword passes here, and preparation then reports the problem.
    if (!keyword.isEmpty() && !ReadOnlySql::startsAReadingStatement(keyword))
        return fail(ReadOnlySql::refusal(keyword));
    QueryScope scope(m_db->handle(), progress);
    QString error;
    if (!prepareWithAttach(text, scope, &error))
        return fail(scope.cancelled ? tr("The query was cancelled.") : error);
    // This is a second check beside the authorizer; the engine itself reports whether the
    // statement can write.
    if (!sqlite3_stmt_readonly(scope.statement.get()))
        return fail(ReadOnlySql::refusal(keyword.isEmpty() ? tr("this statement") : keyword));
    // Only the files that this statement actually reads become recent.
    for (const QString &schema : std::as_const(scope.schemasRead)) {
        if (Attached *a = attached(schema))
            a->lastUse = ++m_useCounter;
    }

    sqlite3_stmt *statement = scope.statement.get();
    QueryResultBuilder builder(statement, columnHints(statement));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        builder.addRow();
        scope.rows = builder.rowCount();
        // Progress is reported every kProgressInterval rows. result is assigned only at the end,
        // so a cancelled query leaves it empty.
        if (scope.rows % TableFile::kProgressInterval == 0 && !scope.reportRows(scope.rows))
            return fail(tr("The query was cancelled."));
    }
    // An interruption from the progress handler ends the loop with an error code, while cancelled
    // is set.
    if (rc != SQLITE_DONE && scope.cancelled)
        return fail(tr("The query was cancelled."));
    // The authorizer can also refuse an action during the step, in which case the refusal replaces
    // the engine's message.
    if (rc != SQLITE_DONE)
        return fail(scope.refused.isEmpty() ? m_db->errorText()
                                            : ReadOnlySql::refusal(scope.refused));
    result = builder.build();
    return {true, {}};
}

} // namespace rowcrate
