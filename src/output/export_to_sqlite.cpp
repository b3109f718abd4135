#include "output/export_to_sqlite.h"

#include "core/sqlite_runtime.h"

#include "core/memory_table.h"
#include "output/exported_columns.h"
#include "output/wall_clock.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>

namespace rowcrate
{

namespace
{

// Deleter for std::unique_ptr, so the prepared statement is finalized on every return from
// loadData().
struct StatementFinalizer {
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

/// How a column's values are bound.
enum class Binding { Integer, Boolean, Real, Date, DateTime, Text, Blob };

// Booleans are kept apart from other integers so they are stored as 0 or 1. Date is kept apart
// from DateTime so dates carry no time. Text and unknown storage are bound as text.
Binding bindingOf(FieldType type)
{
    switch (storageClass(type)) {
    case StorageClass::Int:
        return type == FieldType::Boolean ? Binding::Boolean : Binding::Integer;
    case StorageClass::Float:
        return Binding::Real;
    case StorageClass::DateTime:
        return type == FieldType::Date ? Binding::Date : Binding::DateTime;
    case StorageClass::Bytes:
        return Binding::Blob;
    case StorageClass::Text:
    case StorageClass::None:
        break;
    }
    return Binding::Text;
}

// Writes exactly digits characters, filling from the right end and zero-padding: 7 with 2 digits
// gives "07", and 987 with 4 gives "0987". Digits beyond that count are dropped, so callers pass
// values that fit.
void putDigits(char *out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

/// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss", with ".zzz" when the value has milliseconds (the
/// form SQLite's date functions read), into buf (at least 32 bytes); returns the length.
int formatDateTime(char *buf, qint64 msecs, bool withTime)
{
    const WallClock w = WallClock::fromMsecs(msecs);
    // snprintf prints a sign and as many year digits as needed, which putDigits cannot do; 32
    // bytes hold the longest such text.
    if (w.year < 0 || w.year > 9999) { // outside what four digits hold
        if (!withTime)
            return std::snprintf(buf, 32, "%d-%02d-%02d", w.year, w.month, w.day);
        if (w.msec != 0)
            return std::snprintf(buf, 32, "%d-%02d-%02d %02d:%02d:%02d.%03d", w.year, w.month,
                                 w.day, w.hour, w.minute, w.second, w.msec);
        return std::snprintf(buf, 32, "%d-%02d-%02d %02d:%02d:%02d", w.year, w.month, w.day, w.hour,
                             w.minute, w.second);
    }
    // The fast path writes fixed positions, giving 10 characters for a date, 19 with a time and 23
    // when milliseconds are present.
    putDigits(buf, w.year, 4);
    buf[4] = '-';
    putDigits(buf + 5, w.month, 2);
    buf[7] = '-';
    putDigits(buf + 8, w.day, 2);
    if (!withTime)
        return 10;
    buf[10] = ' ';
    putDigits(buf + 11, w.hour, 2);
    buf[13] = ':';
    putDigits(buf + 14, w.minute, 2);
    buf[16] = ':';
    putDigits(buf + 17, w.second, 2);
    if (w.msec == 0)
        return 19;
    buf[19] = '.';
    putDigits(buf + 20, w.msec, 3);
    return 23;
}

/// UTF-8 of the text into a reused buffer, so binding makes no allocation per
/// value; returns the length. The buffer only grows.
int toUtf8(QStringView text, std::vector<char> &buffer)
{
    // Each UTF-16 unit yields at most 3 UTF-8 bytes, and a surrogate pair's 4 bytes fit within its
    // two units' 6. The extra byte keeps the buffer non-empty, so data() is never null even for
    // empty text.
    const size_t worst = size_t(text.size()) * 3 + 1;
    if (buffer.size() < worst)
        buffer.resize(worst);
    char *out = buffer.data();
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    for (; p != end; ++p) {
        char32_t c = *p;
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        // A valid surrogate pair is combined into one code point, while a lone surrogate becomes
        // U+FFFD, so the output stays valid UTF-8.
        if (QChar::isHighSurrogate(c) && p + 1 != end && QChar::isLowSurrogate(p[1])) {
            c = QChar::surrogateToUcs4(char16_t(c), p[1]);
            ++p;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        // Each branch writes the lead byte and all but the last continuation byte, which the
        // shared line below adds. Example: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (c & 0x3F));
    }
    return int(out - buffer.data());
}

} // namespace

// sqlite3_close_v2 defers the actual close while statements on the handle are still unfinalized.
void ExportToSQLite::DbCloser::operator()(sqlite3 *db) const
{
    sqlite3_close_v2(db);
}

ExportToSQLite::ExportToSQLite() = default;
ExportToSQLite::~ExportToSQLite() = default;

// Types without an entry return an empty name, and tableColumns() leaves such fields out of both
// the table and the insert.
QString ExportToSQLite::sqlType(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::WideString:
    case FieldType::WideMemo:
        return QStringLiteral("TEXT");
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::LargeInt:
    case FieldType::LongWord:
    case FieldType::ShortInt:
    case FieldType::Byte:
        return QStringLiteral("INTEGER");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("REAL");
    case FieldType::BCD:
    case FieldType::FMTBcdField:
        return QStringLiteral("NUMERIC");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        return QStringLiteral("BLOB");
    case FieldType::Guid:
        return QStringLiteral("GUID");
    default:
        return {};
    }
}

// Embedded double quotes are doubled, so a"b becomes "a""b" and cannot end the identifier early.
QString ExportToSQLite::quoteIdentifier(QStringView name)
{
    QString quoted = name.toString();
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ExportToSQLite::lastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db.get()));
}

// Runs one or more statements. The message sqlite3_exec allocates is copied and then freed; when
// there is none, the handle's error text is used instead. error must not be null.
bool ExportToSQLite::exec(const QString &sql, QString *error)
{
    if (!m_db) {
        *error = QStringLiteral("The database is not open.");
        return false;
    }
    char *message = nullptr;
    if (sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = message ? QString::fromUtf8(message) : lastError();
    sqlite3_free(message);
    return false;
}

bool ExportToSQLite::openExportDatabase(const QString &fileName, bool exclusive,
                                        bool synchronousOff, bool dropTables)
{
    m_messages.clear();
    // Any database opened before is closed before the new one is opened.
    m_db.reset();
    sqlite3 *db = nullptr;
    SqliteRuntime::configure();
    const int rc =
        sqlite3_open_v2(fileName.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails. Taking it into m_db lets its
    // error text be read and ensures it gets closed.
    m_db.reset(db);
    if (rc != SQLITE_OK) {
        m_messages.append(db ? lastError() : QString::fromUtf8(sqlite3_errstr(rc)));
        m_db.reset();
        return false;
    }
    QString error;
    if ((exclusive && !exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), &error)) ||
        (synchronousOff && !exec(QStringLiteral("PRAGMA synchronous=0"), &error))) {
        m_messages.append(error);
        return false;
    }
    // Set only on success, and applied to every later exportTable() call.
    m_drop = dropTables;
    return true;
}

bool ExportToSQLite::exportTable(const MemoryTable &table, const QString &tableName)
{
    m_messages.clear();
    // The source is borrowed only for this call and cleared afterwards whatever the result, so the
    // pointer never outlives the call.
    m_source = &table;
    m_tableName = tableName;
    bool ok = true;
    // Each step runs only if the steps before it succeeded.
    if (m_drop)
        ok = dropTable();
    if (ok)
        ok = createTable();
    if (ok)
        ok = loadData();
    m_source = nullptr;
    return ok;
}

bool ExportToSQLite::dropTable()
{
    QString error;
    if (exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(m_tableName), &error))
        return true;
    m_messages.append(QStringLiteral("Error dropping table (%1): %2").arg(m_tableName, error));
    return false;
}

std::vector<int> ExportToSQLite::tableColumns() const
{
    std::vector<int> cols;
    // createTable() and loadData() both start from this list, so every inserted column exists in
    // the created table.
    for (int c : exportedColumns(*m_source)) {
        if (!sqlType(m_source->field(c).type).isEmpty())
            cols.push_back(c);
    }
    return cols;
}

QString ExportToSQLite::createTableStatement()
{
    m_statementLines.clear();
    // IF NOT EXISTS keeps an existing table, so when dropping is off, rows are appended to it.
    m_statementLines.append(QStringLiteral("CREATE TABLE IF NOT EXISTS ") +
                            quoteIdentifier(m_tableName) + QStringLiteral(" ("));
    for (int c : tableColumns()) {
        const FieldDef &f = m_source->field(c);
        m_statementLines.append(quoteIdentifier(f.name) + QLatin1Char(' ') + sqlType(f.type) +
                                QLatin1Char(','));
    }
    // Without any column this cuts the "(" and SQLite rejects the statement.
    m_statementLines.last().chop(1);
    m_statementLines.append(QStringLiteral(")"));
    // The lines are joined with CRLF, which SQLite reads as whitespace.
    return m_statementLines.join(QLatin1String("\r\n"));
}

bool ExportToSQLite::createTable()
{
    QString error;
    if (exec(createTableStatement(), &error))
        return true;
    m_messages.append(error);
    return false;
}

bool ExportToSQLite::loadData()
{
    // Read-only fields still get a column in the table but are left out of the insert, so the
    // export gives them no value.
    std::vector<int> cols;
    for (int c : tableColumns()) {
        if (!m_source->field(c).readOnly)
            cols.push_back(c);
    }
    QStringList names;
    QStringList marks;
    for (int c : cols) {
        names.append(quoteIdentifier(m_source->field(c).name));
        marks.append(QStringLiteral("?"));
    }
    // With columns A and B this gives INSERT INTO "T"("A","B") VALUES (?,?); parameter i + 1
    // belongs to cols[i].
    const QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(m_tableName) +
                        QLatin1Char('(') + names.join(QLatin1Char(',')) +
                        QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) +
                        QLatin1Char(')');
    if (!m_db) {
        m_messages.append(QStringLiteral("The database is not open."));
        return false;
    }
    sqlite3_stmt *raw = nullptr;
    const QByteArray sqlUtf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db.get(), sqlUtf8.constData(), int(sqlUtf8.size()), &raw, nullptr) !=
        SQLITE_OK) {
        m_messages.append(lastError());
        return false;
    }
    const Statement insert(raw);

    std::vector<Binding> bindings;
    for (int c : cols)
        bindings.push_back(bindingOf(m_source->field(c).type));
    // There is one buffer per column because SQLITE_STATIC makes SQLite read the bound bytes in
    // place until the step. A shared buffer would be overwritten by the next column's value.
    std::vector<std::array<char, 32>> dateBuffers(cols.size());
    std::vector<std::vector<char>> textBuffers(cols.size());

    QString error;
    // Rolls back the open transaction, but batches committed earlier stay in the table. The
    // rollback's own error is not reported.
    auto fail = [&](const QString &message) {
        m_messages.append(message);
        exec(QStringLiteral("ROLLBACK"), &error);
        return false;
    };
    if (!exec(QStringLiteral("BEGIN"), &error)) {
        m_messages.append(error);
        return false;
    }
    const MemoryTable &t = *m_source;
    const qsizetype total = t.rowCount();
    for (qsizetype pos = 0; pos < total; ++pos) {
        // rowAt maps the display position to the stored row, so rows are inserted in display
        // order.
        const qsizetype row = t.rowAt(pos);
        int rc = SQLITE_OK;
        // Binding stops at the first error; the step is then skipped and the row is reported as
        // failed.
        for (size_t i = 0; i < cols.size() && rc == SQLITE_OK; ++i) {
            const int col = cols[i];
            const int param = int(i) + 1;
            if (t.isNull(row, col)) {
                rc = sqlite3_bind_null(insert.get(), param);
                continue;
            }
            switch (bindings[i]) {
            case Binding::Integer:
                rc = sqlite3_bind_int64(insert.get(), param, t.intValue(row, col));
                break;
            case Binding::Boolean:
                // Any non-zero value is stored as 1.
                rc = sqlite3_bind_int(insert.get(), param, t.intValue(row, col) != 0 ? 1 : 0);
                break;
            case Binding::Real:
                rc = sqlite3_bind_double(insert.get(), param, t.floatValue(row, col));
                break;
            case Binding::Date:
            case Binding::DateTime: {
                char *buf = dateBuffers[i].data();
                const int len = formatDateTime(buf, t.dateTimeMsecs(row, col),
                                               bindings[i] == Binding::DateTime);
                rc = sqlite3_bind_text(insert.get(), param, buf, len, SQLITE_STATIC);
                break;
            }
            case Binding::Text: {
                // Never a null pointer: that would bind NULL instead of the empty text.
                std::vector<char> &utf8 = textBuffers[i];
                const int len = toUtf8(t.textValue(row, col), utf8);
                rc = sqlite3_bind_text(insert.get(), param, utf8.data(), len, SQLITE_STATIC);
                break;
            }
            case Binding::Blob: {
                const QByteArrayView bytes = t.bytesValue(row, col);
                if (bytes.isEmpty()) {
                    // An empty view may carry a null pointer, which sqlite3_bind_blob would bind
                    // as NULL. A zero-length zeroblob stores an empty blob instead.
                    rc = sqlite3_bind_zeroblob(insert.get(), param, 0);
                    break;
                }
                rc = sqlite3_bind_blob(insert.get(), param, bytes.data(), int(bytes.size()),
                                       SQLITE_STATIC);
                break;
            }
            }
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(insert.get());
        if (rc != SQLITE_DONE)
            return fail(lastError());
        // Reset makes the statement runnable again. Every parameter is bound anew for the next
        // row, so no old value carries over.
        sqlite3_reset(insert.get());
        // With a batch size of 500, 1200 rows commit after rows 500 and 1000, and the final COMMIT
        // holds the last 200. Progress is reported at 500, 1000 and 1200.
        if ((pos + 1) % kRowsPerTransaction == 0) {
            if (!exec(QStringLiteral("COMMIT"), &error) || !exec(QStringLiteral("BEGIN"), &error))
                return fail(error);
            if (m_progress)
                m_progress(pos + 1, total);
        }
    }
    if (!exec(QStringLiteral("COMMIT"), &error))
        return fail(error);
    // The final report gives total rows, and is also made for an empty table, as (0, 0).
    if (m_progress)
        m_progress(total, total);
    return true;
}

} // namespace rowcrate
