/*
 * Collects the rows of a prepared SQLite statement column by column and turns them into a
 * MemoryTable with field types chosen from the data. addRow() copies the current row into
 * per-column staging: type codes, 64-bit values and one byte buffer for texts and blobs. It also
 * tracks which SQLite types appeared and whether the values could be date-times. build() asks
 * decide() for each column's field, then fills the table one column at a time, converting each
 * staged value to the field's storage class and freeing that column's staging.
 * hintFromDeclaredType() turns a declared SQL type into a hint for the constructor.
 */
#include "packages/query_result_builder.h"

#include "core/date_time_range.h"
#include "packages/date_time_text.h"

#include <QLocale>
#include <QStringDecoder>

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <string>

namespace rowcrate
{

namespace
{

// Bit flags ORed into Column::seen, one for each SQLite storage type that appeared in the column.
enum Seen : unsigned { SeenInt = 1, SeenReal = 2, SeenText = 4, SeenBlob = 8 };

unsigned seenBit(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return SeenInt;
    case SQLITE_FLOAT:
        return SeenReal;
    case SQLITE_TEXT:
        return SeenText;
    case SQLITE_BLOB:
        return SeenBlob;
    default:
        // NULL sets no bit, so an all-NULL column keeps seen at zero.
        return 0;
    }
}

/// UTF-16 units of a UTF-8 text: one per lead byte, two for 4-byte sequences.
qsizetype utf16Length(const char *text, size_t bytes)
{
    // Counts every byte that is not a continuation byte (10xxxxxx), plus one more for lead bytes
    // of 0xF0 and up, whose code points need a surrogate pair. For example, "é€😀" is 2+3+4 bytes
    // and gives 1+1+2 = 4 units.
    qsizetype units = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

// Tells whether every value type seen can live in the storage class; a hint survives only when
// this holds. Int takes only integers, and Float takes integers and reals. DateTime takes integers
// and texts only when all of them were date-times, and None takes only all-NULL columns.
bool fits(StorageClass storage, unsigned seen, bool valuesAreDateTimes)
{
    switch (storage) {
    case StorageClass::Int:
        return (seen & ~unsigned(SeenInt)) == 0;
    case StorageClass::Float:
        return (seen & ~unsigned(SeenInt | SeenReal)) == 0;
    case StorageClass::DateTime:
        return (seen & ~unsigned(SeenInt | SeenText)) == 0 && valuesAreDateTimes;
    case StorageClass::Text:
        return (seen & ~unsigned(SeenText)) == 0;
    case StorageClass::Bytes:
        return (seen & ~unsigned(SeenBlob)) == 0;
    case StorageClass::None:
        return seen == 0;
    }
    return false;
}

} // namespace

struct QueryResultBuilder::Column {
    QString name;
    std::optional<FieldDef> hint;
    std::vector<uint8_t> types; // SQLite type codes
    // How a value is read depends on types[row]: INTEGER is the number itself, FLOAT is the
    // double's bit pattern, and TEXT or BLOB is the start offset into bytes.
    std::vector<qint64> values; // integer, double bits, or offset into bytes
    // Byte length for TEXT and BLOB rows, zero for every other row.
    std::vector<uint32_t> lengths;
    // All text and blob bytes of the column back to back. Offsets, unlike pointers, stay valid
    // when the string grows.
    std::string bytes;
    unsigned seen = 0;
    // Cleared only while the hint is a date-time type. fits() reads it only for DateTime storage.
    bool textsAreDateTimes = true;
    bool intsAreDateTimes = true; // numbers of milliseconds within DateTimeRange
    qsizetype maxTextLength = 0;

    QByteArrayView view(size_t row) const
    {
        // Meaningful only for TEXT and BLOB rows.
        return QByteArrayView(bytes.data() + values[row], lengths[row]);
    }
    double real(size_t row) const { return std::bit_cast<double>(values[row]); }
};

QueryResultBuilder::QueryResultBuilder(sqlite3_stmt *statement,
                                       std::vector<std::optional<FieldDef>> hints)
    : m_statement(statement)
{
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        auto column = std::make_unique<Column>();
        column->name = QString::fromUtf8(sqlite3_column_name(statement, i));
        // A column without a hint entry keeps no hint; the types are then chosen from the values
        // alone.
        if (static_cast<size_t>(i) < hints.size())
            column->hint = std::move(hints[static_cast<size_t>(i)]);
        m_columns.push_back(std::move(column));
    }
}

QueryResultBuilder::~QueryResultBuilder() = default;

void QueryResultBuilder::addRow()
{
    sqlite3_stmt *s = m_statement;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = *m_columns[i];
        const int col = static_cast<int>(i);
        // The type is read before any value function, since those may convert the value and change
        // what SQLite reports.
        const int type = sqlite3_column_type(s, col);
        c.types.push_back(static_cast<uint8_t>(type));
        c.seen |= seenBit(type);
        qint64 value = 0;
        uint32_t length = 0;
        if (type == SQLITE_INTEGER) {
            value = sqlite3_column_int64(s, col);
            // One integer outside DateTimeRange rules out reading the whole column as date-times.
            if (!DateTimeRange::contains(value))
                c.intsAreDateTimes = false;
        } else if (type == SQLITE_FLOAT) {
            // Stored as its bit pattern so one qint64 vector holds both kinds; real() reverses it.
            value = std::bit_cast<qint64>(sqlite3_column_double(s, col));
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const void *data = type == SQLITE_TEXT
                                   ? static_cast<const void *>(sqlite3_column_text(s, col))
                                   : sqlite3_column_blob(s, col);
            // The byte count is asked after the text or blob pointer, so it matches that
            // representation.
            length = static_cast<uint32_t>(sqlite3_column_bytes(s, col));
            value = static_cast<qint64>(c.bytes.size());
            c.bytes.append(static_cast<const char *>(data), length);
            if (type == SQLITE_TEXT) {
                // The pointer is taken after the append, so it points at the copy just made in
                // bytes.
                const char *text = c.bytes.data() + value;
                c.maxTextLength = std::max(c.maxTextLength, utf16Length(text, length));
                // Texts are parsed only when the hint is a date-time type, and parsing stops after
                // the first failure.
                if (c.textsAreDateTimes && c.hint &&
                    storageClass(c.hint->type) == StorageClass::DateTime)
                    c.textsAreDateTimes =
                        DateTimeText::parse(QByteArrayView(text, length)).has_value();
            }
        }
        c.values.push_back(value);
        c.lengths.push_back(length);
    }
    ++m_rowCount;
}

FieldDef QueryResultBuilder::decide(const Column &c) const
{
    FieldDef f;
    // Example: an Int hint with an INTEGER and a REAL seen fails fits(), so the values decide and
    // the column becomes Float.
    if (c.hint &&
        fits(storageClass(c.hint->type), c.seen, c.textsAreDateTimes && c.intsAreDateTimes)) {
        f = FieldDef::of(c.name, c.hint->type, c.hint->size);
    } else if (c.seen & SeenBlob) {
        f = FieldDef::of(c.name, FieldType::Blob);
    } else if (c.seen & SeenText) {
        f = FieldDef::of(c.name, FieldType::String);
    } else if (c.seen & SeenReal) {
        f = FieldDef::of(c.name, FieldType::Float);
    } else if (c.seen & SeenInt) {
        f = FieldDef::of(c.name, FieldType::LargeInt);
    } else {
        f = FieldDef::of(c.name, FieldType::String);
    }
    // Only unsized String fields get a size here, so a sized hint keeps its own. An empty or
    // all-NULL column gets size 1. A longest text of 1025 UTF-16 units exceeds kMaxStringSize and
    // gives WideMemo.
    if (f.type == FieldType::String && f.size <= 0) {
        if (c.maxTextLength > kMaxStringSize)
            f.type = FieldType::WideMemo;
        else
            f.size = static_cast<int>(std::max<qsizetype>(1, c.maxTextLength));
    }
    return f;
}

MemoryTable QueryResultBuilder::build()
{
    std::vector<FieldDef> fields;
    std::vector<StorageClass> storage;
    for (const auto &c : m_columns) {
        FieldDef f = decide(*c);
        // Names are checked only against the fields before this one, so the first of a repeated
        // name stays unchanged.
        f.name = uniqueFieldName(f.name, fields);
        storage.push_back(storageClass(f.type));
        fields.push_back(std::move(f));
    }
    MemoryTable table;
    table.setFields(std::move(fields));
    // All rows are appended before any cell is set, because the fill below walks column by column.
    table.reserveRows(static_cast<size_t>(m_rowCount));
    for (qint64 r = 0; r < m_rowCount; ++r)
        table.appendRow();

    // Stateless, so each value decodes on its own. ConvertInitialBom keeps a leading byte-order
    // mark as a character instead of dropping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
    std::vector<QChar> buffer;
    // One buffer serves every text. The returned view is valid only until the next decode, so
    // setText has to take the text before then.
    auto decode = [&](QByteArrayView utf8) {
        const auto needed = static_cast<size_t>(decoder.requiredSpace(utf8.size()));
        if (buffer.size() < needed)
            buffer.resize(needed);
        const QChar *end = decoder.appendToBuffer(buffer.data(), utf8);
        return QStringView(buffer.data(), end - buffer.data());
    };
    auto numberText = [](const Column &c, size_t row) {
        // Numbers stored in text or byte columns become decimal text; reals use the shortest form
        // that reads back to the same value.
        return c.types[row] == SQLITE_INTEGER
                   ? QString::number(c.values[row])
                   : QString::number(c.real(row), 'g', QLocale::FloatingPointShortest);
    };

    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = *m_columns[i];
        const int col = static_cast<int>(i);
        for (size_t row = 0; row < c.types.size(); ++row) {
            const auto r = static_cast<qsizetype>(row);
            const int type = c.types[row];
            if (type == SQLITE_NULL) {
                table.setNull(r, col);
                continue;
            }
            switch (storage[i]) {
            case StorageClass::Int:
                table.setInt(r, col, c.values[row]);
                break;
            case StorageClass::Float:
                table.setFloat(r, col,
                               type == SQLITE_INTEGER ? double(c.values[row]) : c.real(row));
                break;
            case StorageClass::DateTime:
                // A text that does not parse stores 0 milliseconds.
                table.setDateTimeMsecs(r, col,
                                       type == SQLITE_INTEGER
                                           ? c.values[row]
                                           : DateTimeText::parse(c.view(row)).value_or(0));
                break;
            case StorageClass::Text:
                if (type == SQLITE_TEXT)
                    table.setText(r, col, decode(c.view(row)));
                else
                    table.setText(r, col, numberText(c, row));
                break;
            case StorageClass::Bytes:
                if (type == SQLITE_TEXT || type == SQLITE_BLOB)
                    table.setBytes(r, col, c.view(row));
                else
                    table.setBytes(r, col, numberText(c, row).toUtf8());
                break;
            // None storage holds no values, so even non-NULL values become NULL.
            case StorageClass::None:
                table.setNull(r, col);
                break;
            }
        }
        // Release each column's staging as soon as it has been copied.
        c = Column{};
    }
    // Keeps rowCount() in step with the staging that was just released.
    m_rowCount = 0;
    return table;
}

std::optional<FieldDef> QueryResultBuilder::hintFromDeclaredType(const char *declaredType)
{
    if (declaredType == nullptr)
        return std::nullopt;
    // Matching is by substring after upper-casing, and the order of the tests decides. "BIGINT"
    // matches INT. "DATETIME" and "TIMESTAMP" are tested before "DATE" and "TIME", which they
    // contain.
    const QByteArray t = QByteArray(declaredType).toUpper();
    auto has = [&](const char *part) { return t.contains(part); };
    FieldType type;
    if (has("INT"))
        type = FieldType::LargeInt;
    else if (has("BOOL"))
        type = FieldType::Boolean;
    else if (has("CHAR") || has("CLOB") || has("TEXT") || has("GUID"))
        type = FieldType::String;
    else if (has("BLOB") || has("BINARY"))
        type = FieldType::Blob;
    else if (has("DATETIME") || has("TIMESTAMP"))
        type = FieldType::DateTime;
    else if (has("DATE"))
        type = FieldType::Date;
    else if (has("TIME"))
        type = FieldType::Time;
    else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUM") || has("DEC") ||
             has("CURRENCY") || has("MONEY"))
        type = FieldType::Float;
    else
        return std::nullopt;
    // The hint carries only a type; its name is left empty.
    return FieldDef::of(QString(), type);
}

} // namespace rowcrate
