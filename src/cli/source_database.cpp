/*
 * Runs one read-only query against a SQLite file and turns its result into a MemoryTable. open()
 * opens the file read-only, hooks stop requests into SQLite's progress callback and reads the
 * schema. prepareQuery() accepts exactly one statement that only reads and returns columns.
 * runQuery() stages every cell of each column in a StagedColumn, because a column's type can only
 * be chosen after all rows are seen. It then sets the fields (row identifier first), appends the
 * rows and fills the table column by column.
 */
#include "cli/source_database.h"

#include "cli/source_column_typer.h"
#include "cli/stop_signals.h"
#include "packages/date_time_text.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>

namespace rowcrate
{

namespace
{

// Always returns false, so callers can write "return fail(...)". errorText may be null.
bool fail(QString *errorText, const QString &message)
{
    if (errorText)
        *errorText = message;
    return false;
}

/// One result column's values as SQLite returned them, kept until the
/// column's type is known.
struct StagedColumn {
    QString name;
    QByteArray declaredType;
    bool checkDateTimes = false;
    SourceColumnTyper::Values values;
    // Each vector holds one entry per row, NULL rows included, so a row index addresses all of
    // them.
    std::vector<uint8_t> types;  // SQLite type codes
    // A double is stored by bit_cast, and a text or blob by its offset into bytes.
    std::vector<qint64> numbers; // integer, double bits, or offset into bytes
    std::vector<uint32_t> lengths;
    // All text and blob data of the column sit back to back in one buffer instead of one
    // allocation per cell.
    std::string bytes;

    // Copies the value at once, because SQLite's column pointers stay valid only until the next
    // step.
    void add(sqlite3_stmt *s, int col)
    {
        const int type = sqlite3_column_type(s, col);
        types.push_back(static_cast<uint8_t>(type));
        qint64 number = 0;
        uint32_t length = 0;
        switch (type) {
        case SQLITE_INTEGER:
            number = sqlite3_column_int64(s, col);
            values.addInt(number);
            break;
        case SQLITE_FLOAT:
            number = std::bit_cast<qint64>(sqlite3_column_double(s, col));
            values.addReal();
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // The text or blob pointer is fetched before sqlite3_column_bytes, as SQLite requires,
            // so the length is the UTF-8 byte count of that same value.
            const void *data = type == SQLITE_TEXT
                                   ? static_cast<const void *>(sqlite3_column_text(s, col))
                                   : sqlite3_column_blob(s, col);
            length = static_cast<uint32_t>(sqlite3_column_bytes(s, col));
            // The offset is taken before appending, so it points at this cell's first byte.
            number = static_cast<qint64>(bytes.size());
            bytes.append(static_cast<const char *>(data), length);
            if (type == SQLITE_TEXT)
                values.addText(QByteArrayView(bytes.data() + number, length), checkDateTimes);
            else
                values.addBlob();
            break;
        }
        // NULL records 0 and 0, which keeps the vectors aligned by row.
        default:
            break;
        }
        numbers.push_back(number);
        lengths.push_back(length);
    }

    QByteArrayView view(size_t row) const
    {
        return QByteArrayView(bytes.data() + numbers[row], lengths[row]);
    }
    double real(size_t row) const
    {
        // An integer cell in a Float column is converted to double rather than bit-cast.
        return types[row] == SQLITE_INTEGER ? double(numbers[row])
                                            : std::bit_cast<double>(numbers[row]);
    }
    QByteArray numberText(size_t row) const
    {
        if (types[row] == SQLITE_INTEGER)
            return QByteArray::number(numbers[row]);
        // Uses the shortest text that reads back as the same double, so 0.1 gives "0.1".
        return QString::number(real(row), 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    /// Longest text of the numbers, which a text column holds as text.
    qsizetype longestNumberText() const
    {
        // For a column holding "ab" and 12345, the text width rises from 2 to 5, so the numbers
        // fit when stored as text.
        qsizetype longest = 0;
        for (size_t row = 0; row < types.size(); ++row) {
            if (types[row] == SQLITE_INTEGER || types[row] == SQLITE_FLOAT)
                longest = std::max(longest, numberText(row).size());
        }
        return longest;
    }
};

/// Copies a staged column into column col of the table, converting values
/// the chosen type stores differently.
void fillColumn(MemoryTable &table, int col, const StagedColumn &c)
{
    // Stateless, so each cell decodes on its own, with no carry-over from the previous one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    std::vector<char16_t> buffer;
    const bool ascii = c.values.textsAreAscii;
    auto decode = [&](QByteArrayView utf8) {
        // requiredSpace is at least the byte count, so the buffer also fits the ASCII copy.
        const auto needed = static_cast<size_t>(decoder.requiredSpace(utf8.size()));
        if (buffer.size() < needed)
            buffer.resize(needed);
        if (ascii) { // most texts are; widening them needs no decoder
            // Each ASCII byte widens to one UTF-16 unit.
            std::copy(utf8.begin(), utf8.end(), buffer.begin());
            return QStringView(buffer.data(), utf8.size());
        }
        auto *start = reinterpret_cast<QChar *>(buffer.data());
        const QChar *end = decoder.appendToBuffer(start, utf8);
        return QStringView(start, end - start);
    };
    const FieldType type = table.field(col).type;
    const StorageClass storage = storageClass(type);
    for (size_t row = 0; row < c.types.size(); ++row) {
        const auto r = static_cast<qsizetype>(row);
        const int sqliteType = c.types[row];
        // The rows were appended before filling, so skipping leaves NULL in place.
        if (sqliteType == SQLITE_NULL)
            continue; // appendRow() left the cell NULL
        switch (storage) {
        case StorageClass::Int:
            table.setInt(r, col, c.numbers[row]);
            break;
        case StorageClass::Float:
            table.setFloat(r, col, c.real(row));
            break;
        case StorageClass::DateTime:
            // DateTime is chosen only when every text parsed, so the fallback of 0 applies only to
            // unparsable input.
            table.setDateTimeMsecs(r, col, DateTimeText::parse(c.view(row)).value_or(0));
            break;
        case StorageClass::Text:
            if (sqliteType == SQLITE_TEXT || sqliteType == SQLITE_BLOB)
                table.setText(r, col, decode(c.view(row)));
            else
                table.setText(r, col, QString::fromLatin1(c.numberText(row)));
            break;
        case StorageClass::Bytes:
            if (sqliteType == SQLITE_TEXT || sqliteType == SQLITE_BLOB)
                table.setBytes(r, col, c.view(row));
            else
                table.setBytes(r, col, c.numberText(row));
            break;
        case StorageClass::None:
            break;
        }
    }
}

} // namespace

SourceDatabase::~SourceDatabase()
{
    // Closing a null handle does nothing, so this also holds after a failed open.
    sqlite3_close_v2(m_db);
}

bool SourceDatabase::open(const QString &path, QString *errorText)
{
    // Drops any database opened before, so open() may be called again.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &m_db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still hand back a handle; its message is more specific than the bare
        // result code.
        const QString reason =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return fail(errorText, QStringLiteral("cannot open the database %1: %2").arg(path, reason));
    }
    // Runs every 100000 virtual-machine steps. A nonzero return interrupts the running statement,
    // so sqlite3_step reports an error.
    sqlite3_progress_handler(
        m_db, 100000, [](void *) { return StopSignals::stopRequested() ? 1 : 0; }, nullptr);
    // Reading the schema tells a file that is no database at all.
    if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        // The message is read before closing, since it belongs to the handle.
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return fail(errorText, QStringLiteral("cannot open the database %1: %2").arg(path, reason));
    }
    return true;
}

void SourceDatabase::StatementDeleter::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

QString SourceDatabase::errorText() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no database is open");
}

SourceDatabase::Statement SourceDatabase::prepareQuery(const QString &sql, QString *errorText)
{
    if (!m_db) {
        fail(errorText, QStringLiteral("no database is open"));
        return {};
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &raw, &tail) !=
        SQLITE_OK) {
        fail(errorText, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return {};
    }
    Statement statement(raw);
    // Text that holds only whitespace or comments prepares with SQLITE_OK but yields no statement.
    if (!statement) {
        fail(errorText, QStringLiteral("the query holds no statement"));
        return {};
    }
    // Prepares whatever follows the first statement. Whitespace or comments give no statement,
    // while a second statement or a syntax error is refused. second finalizes anything prepared.
    sqlite3_stmt *rest = nullptr;
    const int restLength = static_cast<int>(text.constData() + text.size() - tail);
    const int restRc = sqlite3_prepare_v2(m_db, tail, restLength, &rest, nullptr);
    const Statement second(rest);
    if (restRc != SQLITE_OK || second) {
        fail(errorText, QStringLiteral("a query must be a single statement"));
        return {};
    }
    if (!sqlite3_stmt_readonly(raw)) {
        fail(errorText, QStringLiteral("the query must only read the database"));
        return {};
    }
    if (sqlite3_column_count(raw) == 0) {
        fail(errorText, QStringLiteral("the statement returns no rows"));
        return {};
    }
    return statement;
}

bool SourceDatabase::runQuery(const QString &sql, MemoryTable &table, QString *errorText)
{
    // Clearing the fields first leaves the table empty on any failure below.
    table.setFields({});
    const Statement statement = prepareQuery(sql, errorText);
    if (!statement)
        return false;
    sqlite3_stmt *raw = statement.get();
    const int columns = sqlite3_column_count(raw);

    std::vector<StagedColumn> staged(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        StagedColumn &c = staged[static_cast<size_t>(i)];
        c.name = QString::fromUtf8(sqlite3_column_name(raw, i));
        c.declaredType = QByteArray(sqlite3_column_decltype(raw, i));
        // Decided before the rows, because addText needs it on every text.
        c.checkDateTimes = SourceColumnTyper::namesDateOrTime(c.declaredType);
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
            staged[static_cast<size_t>(i)].add(raw, i);
    }
    // A stop request surfaces here as an interrupted step.
    if (rc != SQLITE_DONE)
        return fail(errorText, QString::fromUtf8(sqlite3_errmsg(m_db)));

    std::vector<FieldDef> fields{FieldDef::of(QLatin1String(kRowIdField), FieldType::AutoInc)};
    for (StagedColumn &c : staged) {
        // Numbers stored as text in a mixed column must fit the width.
        if (c.values.anyText && (c.values.anyInt || c.values.anyReal))
            c.values.maxTextLength = std::max(c.values.maxTextLength, c.longestNumberText());
        FieldDef f = SourceColumnTyper::decide(c.name, c.declaredType, c.values);
        // Compared against every field so far, the row identifier included.
        f.name = uniqueFieldName(f.name, fields);
        fields.push_back(std::move(f));
    }
    table.setFields(std::move(fields));
    // prepareQuery guarantees at least one column, and all columns hold the same row count.
    const size_t rows = staged.front().types.size();
    table.reserveRows(rows);
    for (size_t r = 0; r < rows; ++r)
        table.appendRow();
    for (int i = 0; i < columns; ++i) {
        StagedColumn &c = staged[static_cast<size_t>(i)];
        // Result column i lands in table column i + 1, after the row identifier.
        fillColumn(table, i + 1, c);
        // Releases each staged column right after its fill, so memory falls as the copy proceeds.
        c = StagedColumn{}; // its memory is no longer needed
    }
    return true;
}

} // namespace rowcrate
