// Over 600 lines on purpose: the reader and the writer of the one text format stay together, so
// every escape and field rule sits beside its undoing.
#include "packages/record_stream.h"

#include "core/number_text.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace rowcrate {

namespace {

constexpr char kQuote = '"';
constexpr char kSeparator = ',';
const char *const kCrLf = "\r\n";

// Marker lines are recognized on reading by comparing a line's first token with these texts.
const QString kFileVersionMarker = QStringLiteral("@@FILE VERSION@@");
const QString kTableDefStart = QStringLiteral("@@TABLEDEF START@@");
const QString kTableDefEnd = QStringLiteral("@@TABLEDEF END@@");
const QString kIndexDefStart = QStringLiteral("@@INDEXDEF START@@");
const QString kIndexDefEnd = QStringLiteral("@@INDEXDEF END@@");

// ---- writing ---------------------------------------------------------------

void appendQuotedUtf8(QByteArray &out, QByteArrayView utf8)
{
    // Quotes inside the value are doubled, so a"b is written as "a""b". The per-byte loop runs
    // only when there is a quote.
    out.append(kQuote);
    if (!utf8.contains(kQuote)) {
        out.append(utf8);
    } else {
        for (char c : utf8) {
            out.append(c);
            if (c == kQuote)
                out.append(kQuote);
        }
    }
    out.append(kQuote);
}

void appendQuoted(QByteArray &out, QStringView text)
{
    appendQuotedUtf8(out, text.toUtf8());
}

// Text is escaped only when it holds a character that escapeText changes; other text is written
// unchanged.
bool needsEscape(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0 || u == '\n' || u == '\r' || u == '%')
            return true;
    }
    return false;
}

// Dates, times and date-times each get their own text form, which parseDateTimeMsecs reads back.
QString formatOther(const MemoryTable &table, qsizetype row, int col)
{
    const FieldDef &f = table.field(col);
    switch (storageClass(f.type)) {
    case StorageClass::Int:
        return QString::number(table.intValue(row, col));
    case StorageClass::Float:
        return NumberText::shortest(table.floatValue(row, col));
    case StorageClass::DateTime: {
        const QDateTime dt = table.dateTimeValue(row, col);
        if (f.type == FieldType::Date)
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (f.type == FieldType::Time)
            return dt.time().toString(QStringLiteral("HH:mm:ss.zzz"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    default:
        // Any other class is written as an empty quoted value, which reads back as empty rather
        // than NULL.
        return {};
    }
}

void appendValue(QByteArray &out, const MemoryTable &table, qsizetype row, int col)
{
    // A NULL cell writes nothing before its separator, which the reader takes back as NULL; an
    // empty text writes "" and stays non-NULL.
    if (table.isNull(row, col))
        return;
    const FieldType type = table.field(col).type;
    switch (valueClass(type)) {
    case ValueClass::Text: {
        const QStringView text = table.textValue(row, col);
        // The escaped copy is a temporary that lives until the end of the full expression, long
        // enough for appendQuoted to use the view.
        appendQuoted(out, needsEscape(text) ? QStringView(RecordStream::escapeText(text)) : text);
        return;
    }
    case ValueClass::Binary:
        appendQuotedUtf8(out, RecordStream::encodeSixBit(table.bytesValue(row, col)));
        return;
    case ValueClass::Boolean:
        appendQuotedUtf8(out, table.boolValue(row, col) ? "True" : "False");
        return;
    case ValueClass::Other:
        appendQuoted(out, formatOther(table, row, col));
        return;
    }
}

QString definitionText(const FieldDef &f)
{
    // The definition has the form name=type,size,"label","mask",width, then any of ,REQ ,RO ,INV,
    // then the kind and the quoted default. parseDefinition reads this form back.
    QString d = f.name + u'=' + fieldTypeName(f.type) + u',' + QString::number(f.size) + u','
                + RecordStream::quote(f.label()) + u',' + RecordStream::quote(f.editMask) + u','
                + QString::number(f.effectiveDisplayWidth());
    if (f.required)
        d += QStringLiteral(",REQ");
    if (f.readOnly)
        d += QStringLiteral(",RO");
    if (!f.visible)
        d += QStringLiteral(",INV");
    d += u',' + fieldKindName(f.kind) + u',' + RecordStream::quote(f.defaultExpression);
    return d;
}

void appendLine(QByteArray &out, QStringView quotedText)
{
    appendQuoted(out, quotedText);
    out.append(kCrLf);
}

// ---- reading ---------------------------------------------------------------

bool isLineEnd(char c)
{
    // A NUL byte also ends a line.
    return c == '\r' || c == '\n' || c == '\0';
}

/// Splits a byte stream into lines ending at CR, LF or NUL; one further
/// line-end byte right after the first belongs to the same line end.
class LineReader
{
public:
    explicit LineReader(QByteArrayView data) : m_data(data) {}

    // A second line-end byte right after the first is swallowed, so "a\r\nb" and "a\n\nb" both
    // give two lines. Data that ends in a line end yields no trailing empty line.
    bool next(QByteArrayView &line)
    {
        if (m_pos >= m_data.size())
            return false;
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && !isLineEnd(m_data[m_pos]))
            ++m_pos;
        line = m_data.sliced(start, m_pos - start);
        if (m_pos < m_data.size()) {
            ++m_pos;
            if (m_pos < m_data.size() && isLineEnd(m_data[m_pos]))
                ++m_pos;
        }
        ++m_lineNumber;
        return true;
    }

    // Counts lines handed out so far, including empty ones, and is used in error messages.
    int lineNumber() const { return m_lineNumber; }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    int m_lineNumber = 0;
};

/// One field of a line: its bytes with quoting removed; NULL when the field
/// was empty and had no quote at all.
struct Token {
    QByteArray bytes;
    bool isNull = true;
};

/// Reads the token starting at pos; pos ends after the separator that ended it.
void readToken(QByteArrayView line, qsizetype &pos, Token &token)
{
    token.bytes.clear();
    // Fast path for the common "value", form without doubled quotes.
    if (pos < line.size() && line[pos] == kQuote) {
        // The fast path applies only when the next quote closes the value right at a separator or
        // at the line end. A doubled quote inside fails this test and falls through to the full
        // scan from the same pos.
        const qsizetype close = line.indexOf(kQuote, pos + 1);
        if (close > pos && (close + 1 == line.size() || line[close + 1] == kSeparator)) {
            token.bytes.append(line.sliced(pos + 1, close - pos - 1));
            token.isNull = false;
            // Skips the closing quote and the separator. At the line end this puts pos one past
            // the size, which ends the callers' loops.
            pos = close + 2;
            return;
        }
    }
    bool sawQuote = false;
    bool inQuotes = false;
    const qsizetype n = line.size();
    while (pos < n) {
        const char c = line[pos];
        if (c == kQuote) {
            sawQuote = true;
            // Inside quotes, "" is a literal quote; any other quote toggles quoting and is
            // dropped.
            if (inQuotes && pos + 1 < n && line[pos + 1] == kQuote) {
                token.bytes.append(kQuote);
                pos += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++pos;
            continue;
        }
        if (!inQuotes && c == kSeparator) {
            ++pos;
            break;
        }
        token.bytes.append(c);
        ++pos;
    }
    // Example: an empty field between two commas is NULL, while "" gives an empty non-NULL token.
    token.isNull = !sawQuote && token.bytes.isEmpty();
}

QString firstTokenText(QByteArrayView line)
{
    qsizetype pos = 0;
    Token token;
    readToken(line, pos, token);
    return QString::fromUtf8(token.bytes);
}

/// Comma list where quotes group text and blanks outside quotes also separate.
QStringList splitCommaText(QStringView text)
{
    QStringList items;
    qsizetype p = 0;
    const qsizetype n = text.size();
    // Blanks are characters 1 to 32; NUL is not a blank.
    auto isBlank = [&](qsizetype i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= u' '; };
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            while (p < n) {
                if (text[p] == u'"') {
                    if (p + 1 < n && text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            // An unquoted item ends at a blank or a comma.
            while (p < n && text[p].unicode() > u' ' && text[p] != u',')
                ++p;
            item = text.sliced(start, p - start).toString();
        }
        items << item;
        while (isBlank(p))
            ++p;
        if (p < n && text[p] == u',') {
            // A comma at the very end adds an empty item, so "a," gives two items.
            if (p + 1 == n)
                items << QString();
            do {
                ++p;
            } while (isBlank(p));
        }
    }
    return items;
}

std::optional<FieldDef> parseDefinition(QByteArrayView line, QString &error)
{
    const QString d = firstTokenText(line);
    const qsizetype eq = d.indexOf(u'=');
    FieldDef f;
    // Without '=' the whole text is the name and no items are read, so the type name is empty.
    f.name = eq < 0 ? d : d.left(eq);
    QStringList items = splitCommaText(eq < 0 ? QStringView() : QStringView(d).sliced(eq + 1));
    const QString typeName = items.value(0);
    const auto type = fieldTypeFromName(typeName);
    if (!type || !isReadableFieldType(*type)) {
        error = QStringLiteral("Unknown field type (%1) in CSV file. (%2)")
                    .arg(typeName, QString::fromUtf8(line));
        return std::nullopt;
    }
    f.type = *type;
    f.size = items.value(1).toInt();
    f.displayLabel = items.value(2);
    // A label equal to the name is not kept separately.
    if (f.displayLabel == f.name)
        f.displayLabel.clear();
    f.editMask = items.value(3);
    bool widthOk = false;
    const int width = items.value(4).toInt(&widthOk);
    // An absent or non-numeric width, or one equal to the default, is stored as -1.
    f.displayWidth = widthOk ? width : -1;
    if (f.displayWidth == f.defaultDisplayWidth())
        f.displayWidth = -1;
    // Flags are searched in the whole definition text, not in the split items.
    f.required = d.contains(QStringLiteral(",REQ"));
    f.readOnly = d.contains(QStringLiteral(",RO"));
    f.visible = !d.contains(QStringLiteral(",INV"));
    // A default is present only when there are more than six items; it is then the last item and
    // the kind the one before it. For example, String,10,"L","",60,REQ,Data,"x" splits into 8
    // items: the default is x and the kind is Data.
    if (items.size() > 6)
        f.defaultExpression = items.takeLast();
    f.kind = items.size() >= 6 ? fieldKindFromName(items.last()) : FieldKind::Data;
    return f;
}

QString lineError(const FieldDef &f, int lineNumber, QByteArrayView value)
{
    return QStringLiteral("Invalid %1 value (%2) for column %3 on line %4.")
        .arg(fieldTypeName(f.type), QString::fromUtf8(value.first(std::min<qsizetype>(value.size(), 64))), f.name)
        .arg(lineNumber);
}

std::optional<qint64> parseDateTimeMsecs(const FieldDef &f, QString text)
{
    text = text.trimmed();
    QDateTime dt;
    if (f.type == FieldType::Time) {
        // Times are placed on 1970-01-01 UTC, so they store milliseconds since midnight.
        const QTime t = QTime::fromString(text, Qt::ISODateWithMs);
        if (t.isValid())
            dt = QDateTime(QDate(1970, 1, 1), t, Qt::UTC);
    } else {
        // The writer's space between date and time becomes the ISO 'T'. A plain date falls back to
        // midnight.
        text.replace(u' ', u'T');
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid()) {
            const QDate date = QDate::fromString(text, Qt::ISODate);
            if (date.isValid())
                dt = QDateTime(date, QTime(0, 0), Qt::UTC);
        }
        if (dt.isValid())
            dt = QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt.toMSecsSinceEpoch();
}

/// Stores a non-NULL token in the cell; false when it does not parse.
bool storeToken(MemoryTable &table, qsizetype row, int col, const QByteArray &bytes)
{
    const FieldDef &f = table.field(col);
    switch (valueClass(f.type)) {
    case ValueClass::Text: {
        // A '%' means the text went through escapeText, so it is unescaped. A text with no '%'
        // cannot contain an escape pair.
        if (bytes.contains('%')) {
            table.setText(row, col, RecordStream::unescapeText(QString::fromUtf8(bytes)));
            return true;
        }
        // Decode into a reused buffer: no string allocation per cell.
        thread_local std::vector<char16_t> buffer;
        thread_local QStringDecoder decoder(QStringDecoder::Utf8);
        // UTF-8 never needs more UTF-16 units than it has bytes, so the byte count plus one is
        // enough room.
        buffer.resize(static_cast<size_t>(bytes.size()) + 1);
        QChar *end = decoder.appendToBuffer(reinterpret_cast<QChar *>(buffer.data()), bytes);
        table.setText(row, col, QStringView(buffer.data(), end - reinterpret_cast<QChar *>(buffer.data())));
        return true;
    }
    case ValueClass::Binary:
        table.setBytes(row, col, RecordStream::decodeSixBit(bytes));
        return true;
    case ValueClass::Boolean:
        // Any text other than exactly True reads as false.
        table.setBool(row, col, bytes == "True");
        return true;
    case ValueClass::Other:
        break;
    }
    bool ok = false;
    switch (storageClass(f.type)) {
    case StorageClass::Int: {
        // Numbers may have blanks around them.
        const qint64 v = QByteArrayView(bytes).trimmed().toLongLong(&ok);
        if (ok)
            table.setInt(row, col, v);
        return ok;
    }
    case StorageClass::Float: {
        const double v = QByteArrayView(bytes).trimmed().toDouble(&ok);
        if (ok)
            table.setFloat(row, col, v);
        return ok;
    }
    case StorageClass::DateTime: {
        const auto msecs = parseDateTimeMsecs(f, QString::fromUtf8(bytes));
        if (msecs)
            table.setDateTimeMsecs(row, col, *msecs);
        return msecs.has_value();
    }
    default:
        return false;
    }
}

} // namespace

QString RecordStream::quote(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        out += c;
        if (c == u'"')
            out += u'"';
    }
    out += u'"';
    return out;
}

// Reverses unescapeText: NUL, LF, CR and % become two-character pairs. An escaped text therefore
// never holds a line end that the line reader would split on.
QString RecordStream::escapeText(QStringView text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case 0:
            out += QLatin1StringView("%0");
            break;
        case '\n':
            out += QLatin1StringView("%n");
            break;
        case '\r':
            out += QLatin1StringView("%c");
            break;
        case '%':
            out += QLatin1StringView("%%");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString RecordStream::unescapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 == n)
            break; // a lone "%" at the very end is dropped
        const QChar next = text[i + 1];
        switch (next.unicode()) {
        case '0':
            out += QChar(0);
            break;
        case 'n':
            out += u'\n';
            break;
        case 'c':
            out += u'\r';
            break;
        case '%':
            out += u'%';
            break;
        default:
            // Not a pair any writer makes: keep both characters.
            out += c;
            out += next;
        }
        // Also steps past the character after '%', since the pair is consumed as a unit.
        ++i;
    }
    return out;
}

// Packs bits least significant first into 6-bit groups, each written as a byte from 32 to 95. For
// example, byte 0x41 gives groups 1 and 1, that is "!!".
QByteArray RecordStream::encodeSixBit(QByteArrayView bytes)
{
    QByteArray out;
    // Reserves 4n/3 characters rounded up, one per 6-bit group.
    out.reserve((4 * bytes.size() + 2) / 3);
    quint32 acc = 0;
    int bits = 0;
    for (char b : bytes) {
        acc |= quint32(quint8(b)) << bits;
        bits += 8;
        while (bits >= 6) {
            out.append(char(32 + (acc & 0x3f)));
            acc >>= 6;
            bits -= 6;
        }
    }
    if (bits > 0)
        out.append(char(32 + (acc & 0x3f)));
    return out;
}

QByteArray RecordStream::decodeSixBit(QByteArrayView text)
{
    // Each character carries 6 bits, so the output holds 3/4 of the character count, rounded down.
    // The padding bits of the last group never become an extra byte: "!!" yields just 0x41.
    const qsizetype count = (3 * text.size()) / 4;
    QByteArray out;
    out.reserve(count);
    quint32 acc = 0;
    int bits = 0;
    for (char ch : text) {
        acc |= quint32((quint8(ch) - 32) & 0x3f) << bits;
        bits += 6;
        // One byte per character at most is enough, because 6 bits arrive per step and 8 leave.
        if (bits >= 8 && out.size() < count) {
            out.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    }
    return out;
}

QByteArray RecordStream::write(const MemoryTable &table)
{
    QByteArray out;
    appendQuotedUtf8(out, "@@FILE VERSION@@");
    out.append(kSeparator);
    // The version field is always written as the same fixed text.
    appendQuotedUtf8(out, "251");
    out.append(kCrLf);
    appendLine(out, kTableDefStart);
    for (const FieldDef &f : table.fields())
        appendLine(out, definitionText(f));
    appendLine(out, kIndexDefStart);
    // The index definition block is always written empty.
    appendLine(out, kIndexDefEnd);
    appendLine(out, kTableDefEnd);

    // The header line lists the labels, each followed by a separator, just as data rows are
    // written.
    for (const FieldDef &f : table.fields()) {
        appendQuoted(out, f.label());
        out.append(kSeparator);
    }
    out.append(kCrLf);

    const int cols = table.fieldCount();
    for (qsizetype row = 0; row < table.storedRowCount(); ++row) {
        for (int col = 0; col < cols; ++col) {
            appendValue(out, table, row, col);
            out.append(kSeparator);
        }
        out.append(kCrLf);
    }
    return out;
}

RecordStreamResult RecordStream::write(const MemoryTable &table, QIODevice &device)
{
    const QByteArray bytes = write(table);
    // A short write counts as a failure and reports the device's error text.
    if (device.write(bytes) != bytes.size())
        return RecordStreamResult::failure(device.errorString());
    return {};
}

RecordStreamResult RecordStream::read(QByteArrayView data, MemoryTable &table, qsizetype maxRows)
{
    // Empty data leaves the table untouched and succeeds.
    if (data.isEmpty())
        return {};

    LineReader lines(data);
    QByteArrayView line;
    std::vector<FieldDef> defs;
    bool inDefinitions = false;
    bool inIndexDefinitions = false;
    std::optional<QByteArrayView> header;
    bool definitionsEnded = false;

    while (lines.next(line)) {
        // Other writers leave empty lines around the definitions: the header is the next
        // non-empty line, never a data row read in column order.
        if (line.isEmpty())
            continue;
        // A caption may spell a marker; after the definitions the header is taken as it is.
        if (definitionsEnded) {
            header = line;
            break;
        }
        const QString first = firstTokenText(line);
        if (first == kFileVersionMarker)
            continue;
        // A second definition block starts the fields over.
        if (first == kTableDefStart) {
            inDefinitions = true;
            defs.clear();
            continue;
        }
        if (first == kIndexDefStart) {
            inIndexDefinitions = true;
            continue;
        }
        if (first == kIndexDefEnd) {
            inIndexDefinitions = false;
            continue;
        }
        if (first == kTableDefEnd) {
            inDefinitions = false;
            inIndexDefinitions = false;
            // Fields are set when the block ends; a block that never ends is handled after the
            // loop.
            table.setFields(defs);
            definitionsEnded = true;
            continue;
        }
        if (inIndexDefinitions)
            continue;
        if (inDefinitions) {
            QString error;
            auto def = parseDefinition(line, error);
            if (!def)
                return RecordStreamResult::failure(error);
            defs.push_back(std::move(*def));
            continue;
        }
        // Without definitions, the first line that is not a marker is the header, and the table
        // keeps its current fields.
        header = line;
        break;
    }
    if (inDefinitions)
        table.setFields(defs); // a stream cut inside its definitions

    // Header positions feed columns; -1 marks a position whose values are skipped.
    std::vector<int> feed;
    if (header) {
        qsizetype pos = 0;
        Token token;
        while (pos < header->size()) {
            readToken(*header, pos, token);
            const QString label = QString::fromUtf8(token.bytes);
            int target = -1;
            // Labels match case-insensitively. With duplicate labels the first column wins, and an
            // unknown label gets -1.
            for (int col = 0; col < table.fieldCount(); ++col) {
                if (label.compare(table.field(col).label(), Qt::CaseInsensitive) == 0) {
                    target = col;
                    break;
                }
            }
            feed.push_back(target);
        }
    }
    // Reached only without a header line; values are then taken in column order.
    if (feed.empty()) {
        if (table.fieldCount() == 0)
            return RecordStreamResult::failure(QStringLiteral("Couldnt determine field count for load."));
        for (int col = 0; col < table.fieldCount(); ++col)
            feed.push_back(col);
    }

    std::vector<int> autoIncColumns;
    for (int col = 0; col < table.fieldCount(); ++col) {
        if (table.field(col).type == FieldType::AutoInc)
            autoIncColumns.push_back(col);
    }

    Token token;
    while (lines.next(line)) {
        if (line.isEmpty())
            continue;
        // A maxRows below zero means no limit. Rows already in the table count toward it.
        if (maxRows >= 0 && table.rowCount() >= maxRows)
            break;
        // Auto-increment columns take the stream's value, not a new number.
        const qint64 nextAutoInc = table.nextAutoIncValue();
        const qsizetype row = table.appendRow();
        table.setNextAutoIncValue(nextAutoInc);
        for (int col : autoIncColumns)
            table.setNull(row, col);
        qsizetype pos = 0;
        // A short line leaves the remaining cells as appendRow left them. Tokens beyond the
        // header's positions are ignored.
        for (size_t i = 0; i < feed.size() && pos < line.size(); ++i) {
            readToken(line, pos, token);
            const int col = feed[i];
            if (col < 0 || token.isNull)
                continue;
            if (!storeToken(table, row, col, token.bytes)) {
                const FieldDef f = table.field(col);
                // The half-filled row is removed, so a failed read keeps only the rows read before
                // it.
                table.removeRow(row);
                return RecordStreamResult::failure(lineError(f, lines.lineNumber(), token.bytes));
            }
        }
    }
    return {};
}

RecordStreamResult RecordStream::readFile(const QString &path, MemoryTable &table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RecordStreamResult::failure(file.errorString());
    // The whole file is read into memory before it is parsed.
    const QByteArray data = file.readAll();
    return read(data, table);
}

} // namespace rowcrate
