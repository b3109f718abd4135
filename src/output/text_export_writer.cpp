#include "output/text_export_writer.h"

#include "core/export_notes.h"
#include "core/memory_table.h"
#include "output/exported_columns.h"
#include "output/utf16_le_file.h"
#include "output/value_formatter.h"

#include <algorithm>

namespace rowcrate
{

namespace
{

constexpr qsizetype kFlushChars = qsizetype(1) << 19;
constexpr qsizetype kProgressRows = 4096;

/// Quotes the value that starts at `from` in `buf` when it holds the separator, a double quote,
/// CR or LF, the way delimited-text readers expect: enclosed in double quotes, inner quotes
/// doubled. Any other value stays as it is, so files without such values do not change.
void quoteIfNeeded(QString &buf, qsizetype from, QChar separator)
{
    // One pass with one comparison for most characters: the three fixed ones are all <= '"'.
    const char16_t sep = separator.unicode();
    const char16_t *begin = reinterpret_cast<const char16_t *>(buf.constData()) + from;
    const char16_t *end = reinterpret_cast<const char16_t *>(buf.constData()) + buf.size();
    const bool needed = std::any_of(begin, end, [sep](char16_t c) {
        return c == sep || (c <= u'"' && (c == u'"' || c == u'\r' || c == u'\n'));
    });
    if (!needed)
        return;
    QString quoted = QStringView(buf).mid(from).toString();
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    buf.resize(from);
    buf.append(QLatin1Char('"')).append(quoted).append(QLatin1Char('"'));
}

/// Characters (code points) of a text: a character outside the Basic Multilingual Plane takes
/// two UTF-16 units but one column.
qsizetype characterCount(QStringView text)
{
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    }
    return count;
}

/// Longest written text per column in characters (quotes included), captions included, for the
/// fixed-width layout; with notes, one more for the notes column.
std::vector<qsizetype> columnWidths(const MemoryTable &table, const std::vector<int> &cols,
                                    const ValueFormatter &fmt, QChar separator,
                                    const ExportNotes::Lookup *notes, const QString &notesName)
{
    std::vector<qsizetype> widths;
    QString scratch;
    for (int c : cols) {
        scratch = table.field(c).name;
        quoteIfNeeded(scratch, 0, separator);
        widths.push_back(characterCount(scratch));
    }
    for (qsizetype pos = 0; pos < table.rowCount(); ++pos) {
        const qsizetype row = table.rowAt(pos);
        for (size_t i = 0; i < cols.size(); ++i) {
            scratch.resize(0);
            fmt.append(scratch, table, row, cols[i]);
            quoteIfNeeded(scratch, 0, separator);
            widths[i] = std::max(widths[i], characterCount(scratch));
        }
    }
    if (!notes)
        return widths;
    scratch = notesName;
    quoteIfNeeded(scratch, 0, separator);
    qsizetype width = characterCount(scratch);
    for (qsizetype pos = 0; pos < table.rowCount(); ++pos) {
        scratch = notes->rowText(table.rowAt(pos), cols);
        quoteIfNeeded(scratch, 0, separator);
        width = std::max(width, characterCount(scratch));
    }
    widths.push_back(width);
    return widths;
}

} // namespace

ExportOutcome TextExportWriter::write(const MemoryTable &table, const QString &fileName,
                                      QChar separator, bool fixedWidth,
                                      const ExportProgress &progress,
                                      const ExportNotes *notes) const
{
    const ValueFormatter fmt(WriterSettings::forText());
    const std::vector<int> cols = exportedColumns(table);
    const ExportNotes::Lookup lookup(notes, table);
    const ExportNotes::Lookup *withNotes = notes ? &lookup : nullptr;
    const QString notesName = uniqueFieldName(QStringLiteral("notes"), table.fields());
    const std::vector<qsizetype> widths =
        fixedWidth ? columnWidths(table, cols, fmt, separator, withNotes, notesName)
                   : std::vector<qsizetype>(cols.size() + 1, 0);

    Utf16LeFile file;
    if (!file.open(fileName))
        return ExportOutcome::failed(fileName, file.errorString());

    QString buf;
    buf.reserve(kFlushChars + 4096);
    auto endCell = [&](size_t i, qsizetype start) {
        if (!fixedWidth)
            return;
        const qsizetype written = characterCount(QStringView(buf).mid(start));
        if (written < widths[i])
            buf.resize(buf.size() + widths[i] - written, QLatin1Char(' '));
    };
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i > 0)
            buf.append(separator);
        const qsizetype start = buf.size();
        buf.append(table.field(cols[i]).name);
        quoteIfNeeded(buf, start, separator);
        endCell(i, start);
    }
    auto appendNotesCell = [&](const QString &text) {
        if (!cols.empty())
            buf.append(separator);
        const qsizetype start = buf.size();
        buf.append(text);
        quoteIfNeeded(buf, start, separator);
        endCell(cols.size(), start);
    };
    if (withNotes)
        appendNotesCell(notesName);
    buf.append(QLatin1String("\r\n"));

    const qsizetype total = table.rowCount();
    for (qsizetype pos = 0; pos < total; ++pos) {
        const qsizetype row = table.rowAt(pos);
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i > 0)
                buf.append(separator);
            const qsizetype start = buf.size();
            fmt.append(buf, table, row, cols[i]);
            quoteIfNeeded(buf, start, separator);
            endCell(i, start);
        }
        if (withNotes)
            appendNotesCell(lookup.rowText(row, cols));
        buf.append(QLatin1String("\r\n"));
        if (buf.size() >= kFlushChars) {
            if (!file.write(buf))
                return ExportOutcome::failed(fileName, file.errorString());
            buf.resize(0);
        }
        if (progress && (pos + 1) % kProgressRows == 0 && !progress(pos + 1, total))
            return ExportOutcome::canceled(fileName); // the old file stays as it was
    }
    if (!file.write(buf) || !file.commit())
        return ExportOutcome::failed(fileName, file.errorString());
    if (progress)
        progress(total, total);
    return ExportOutcome::succeeded(fileName);
}

} // namespace rowcrate
