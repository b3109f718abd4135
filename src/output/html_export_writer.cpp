/*
 * Builds the HTML page in a string buffer and streams it, encoded by PageSink, into a pending file
 * that only commit() puts in place. write() first copies the template up to the closing body tag.
 * It then appends the notes, the caption row and one row per display row, saving Graphic pictures
 * through PictureFiles, followed by the note list and the rest of the template. The buffer is
 * flushed to the sink each time it reaches kFlushChars, and progress is reported every
 * kProgressRows rows. The pictures are committed before the page, and any failure or cancel
 * returns before either commit.
 */
#include "output/html_export_writer.h"

#include "core/export_notes.h"
#include "core/memory_table.h"
#include "core/pending_file.h"
#include "output/charset_encoder.h"
#include "output/exported_columns.h"
#include "output/html_charset.h"
#include "output/html_template.h"
#include "output/value_formatter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <memory>
#include <vector>

namespace rowcrate
{

namespace
{

// The buffer is encoded and written once it holds at least 2^18 (262144) characters, which bounds
// memory for large tables.
constexpr qsizetype kFlushChars = qsizetype(1) << 18;
// progress is asked every 4096 rows; a false answer cancels the export.
constexpr qsizetype kProgressRows = 4096;

// Odd data rows get the light colour of the writer's style, even rows the window colour.
constexpr QLatin1StringView kOddRowColour{"#F0FBFF"};
constexpr QLatin1StringView kEvenRowColour{"#FFFFFF"};

/// The page file, written in the character set its template declares.
class PageSink
{
  public:
    explicit PageSink(const QString &fileName) : m_file(fileName) {}
    bool open(const QString &charset)
    {
        // A set unknown here gets plain ASCII with references for everything else: whatever
        // ASCII-compatible set a reader then assumes, it shows every character.
        if (!m_encoder.open(charset))
            m_encoder.open(QStringLiteral("us-ascii"));
        return m_file.open();
    }
    bool flush(QString &buf)
    {
        // The buffer is encoded and cleared whether or not the write succeeds; success means every
        // encoded byte was written.
        const QByteArray bytes = m_encoder.encode(buf);
        buf.resize(0);
        return m_file.device()->write(bytes) == bytes.size();
    }
    bool commit() { return m_file.commit(); }
    QString errorString() const
    {
        // Prefers the device's own error, and falls back to the pending file's message when there
        // is no device or it reports none.
        const QFile *device = m_file.device();
        return device && device->error() != QFileDevice::NoError ? device->errorString()
                                                                 : m_file.errorString();
    }

  private:
    PendingFile m_file;
    CharsetEncoder m_encoder;
};

/// The pictures saved beside the page; they replace files of their names together with it.
class PictureFiles
{
  public:
    explicit PictureFiles(const QDir &folder) : m_folder(folder) {}
    /// Saves the picture as PNG under `name`; the file stays pending until commit().
    bool save(const QImage &picture, const QString &name)
    {
        // Each picture gets its own pending file, kept in m_files until commit(), so every picture
        // replaces its old file together with the others.
        auto file = std::make_unique<PendingFile>(m_folder.filePath(name));
        // Closed at once: a page may hold more pictures than a process may keep files open.
        const bool saved =
            file->open() && picture.save(file->device(), "PNG") && file->closeDevice();
        if (!saved) {
            // When the pending file reports no error, the message names the path instead.
            m_error = file->errorString().isEmpty()
                          ? QStringLiteral("Cannot write %1").arg(m_folder.filePath(name))
                          : file->errorString();
            return false;
        }
        m_files.push_back(std::move(file));
        return true;
    }
    bool commit()
    {
        // Commits in save order and stops at the first failure, keeping its message.
        for (const auto &file : m_files) {
            if (!file->commit()) {
                m_error = file->errorString();
                return false;
            }
        }
        return true;
    }
    QString errorString() const { return m_error; }

  private:
    QDir m_folder;
    std::vector<std::unique_ptr<PendingFile>> m_files;
    QString m_error;
};

/// Escaped text with its line breaks as br tags.
void appendLines(QString &out, QStringView text)
{
    // Only LF splits here, while appendValue() also breaks on CR.
    const auto lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out.append(QLatin1String("<br>"));
        HtmlExportWriter::appendEscaped(out, lines[i]);
    }
}

} // namespace

// Only &, <, > and the double quote are replaced; a single quote stays as it is, so attributes are
// written in double quotes.
void HtmlExportWriter::appendEscaped(QString &out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out.append(QLatin1String("&amp;"));
            break;
        case '<':
            out.append(QLatin1String("&lt;"));
            break;
        case '>':
            out.append(QLatin1String("&gt;"));
            break;
        case '"':
            out.append(QLatin1String("&quot;"));
            break;
        default:
            out.append(c);
        }
    }
}

void HtmlExportWriter::appendValue(QString &out, QStringView text)
{
    // start marks the beginning of the current line. 'a\r\nb' gives 'a<br>b' because an LF right
    // after a CR is skipped, while 'a\n\rb' gives 'a<br><br>b'.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        appendEscaped(out, text.mid(start, i - start));
        out.append(QLatin1String("<br>"));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    appendEscaped(out, text.mid(start));
}

QLatin1StringView HtmlExportWriter::nextRowAttributes()
{
    const int row = m_rowCounter++;
    return (row > 0 && row % 10 == 0) ? QLatin1StringView(" class=\"sep\"") : QLatin1StringView();
}

ExportOutcome HtmlExportWriter::write(const MemoryTable &table, const QString &fileName,
                                      const QStringList &templateLines,
                                      const ExportProgress &progress, const ExportNotes *notes)
{
    // Both counters restart on every write(), so each page numbers its sep rows and its pictures
    // from the start.
    m_rowCounter = 0;
    m_pictureCounter = 0;
    const ValueFormatter fmt(WriterSettings::forHtml());
    const std::vector<int> cols = exportedColumns(table);
    // Pictures go into the page file's folder, so the bare file name in each img src finds them.
    PictureFiles pictures(QFileInfo(fileName).absoluteDir());

    PageSink sink(fileName);
    // encodingFor() turns an undeclared label and UTF-8 or UTF-16 labels into an empty charset;
    // any other declared label selects the page encoding.
    if (!sink.open(HtmlCharset::encodingFor(HtmlCharset::declared(templateLines))))
        return ExportOutcome::failed(fileName, sink.errorString());

    const HtmlTemplate::BodyEnd bodyEnd = HtmlTemplate::findBodyEnd(templateLines);
    const qsizetype headLines = bodyEnd.line < 0 ? templateLines.size() : bodyEnd.line;
    QString buf;
    // Reserved a little beyond kFlushChars because a flush only follows a whole row, so the buffer
    // overshoots the threshold.
    buf.reserve(kFlushChars + 4096);
    for (qsizetype i = 0; i < headLines; ++i)
        buf.append(templateLines[i]).append(QLatin1String("\r\n"));
    if (bodyEnd.line >= 0)
        buf.append(QStringView(templateLines[bodyEnd.line]).left(bodyEnd.column));

    // Per-cell note queries are skipped whenever the lookup is empty.
    const ExportNotes::Lookup lookup(notes, table);
    QString noteList;
    if (notes && !notes->dataSetNotes().isEmpty()) {
        buf.append(QLatin1String("<div class=\"notes\">"));
        appendLines(buf, notes->dataSetNotes());
        buf.append(QLatin1String("</div>\r\n"));
    }
    buf.append(QLatin1String("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n"));
    buf.append(QLatin1String("<tr")).append(nextRowAttributes()).append(QLatin1String(">\r\n"));
    for (int c : cols) {
        buf.append(QLatin1String("  <td class=\"header\">"));
        const QString &name = table.field(c).name;
        // A nameless field gets &nbsp so that its header cell still has content.
        if (name.isEmpty())
            buf.append(QLatin1String("&nbsp"));
        else
            appendEscaped(buf, name);
        buf.append(QLatin1String("</td>\r\n"));
    }
    buf.append(QLatin1String("</tr>\r\n"));

    QString value;
    const qsizetype total = table.rowCount();
    for (qsizetype pos = 0; pos < total; ++pos) {
        // pos is the display position and row is the stored row it shows. row is used for every
        // value and note lookup, while pos + 1 numbers rows in the note list.
        const qsizetype row = table.rowAt(pos);
        // Colours alternate from the first displayed row: pos 0, 2, 4 (rows 1, 3, 5 counting from
        // one) get kOddRowColour.
        buf.append(QLatin1String("<tr bgcolor=\""))
            .append(pos % 2 == 0 ? kOddRowColour : kEvenRowColour)
            .append(QLatin1Char('"'))
            .append(nextRowAttributes())
            .append(QLatin1String(">\r\n"));
        for (int c : cols) {
            const QString *note = lookup.isEmpty() ? nullptr : lookup.cell(row, c);
            if (note) {
                buf.append(QLatin1String("  <td title=\""));
                appendEscaped(buf, *note);
                buf.append(QLatin1String("\">"));
                // Note entries are gathered in noteList and only written after the table is
                // closed.
                noteList.append(QStringLiteral("  <li>Row %1, ").arg(pos + 1));
                appendEscaped(noteList, table.field(c).name);
                noteList.append(QLatin1String(": "));
                appendLines(noteList, *note);
                noteList.append(QLatin1String("</li>\r\n"));
            } else {
                buf.append(QLatin1String("  <td>"));
            }
            QImage picture;
            // Only a non-null Graphic value whose bytes decode as an image becomes a picture;
            // bytes that do not decode go through the formatter like any other value.
            if (table.field(c).type == FieldType::Graphic && !table.isNull(row, c))
                picture = QImage::fromData(table.bytesValue(row, c));
            if (!picture.isNull()) {
                // The counter runs over the whole page, not per column.
                const QString name = QStringLiteral("img%1.png").arg(++m_pictureCounter);
                // A picture that cannot be saved ends the export before any commit, so the
                // pictures already pending never replace files.
                if (!pictures.save(picture, name))
                    return ExportOutcome::failed(fileName, pictures.errorString());
                buf.append(QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
                               .arg(name)
                               .arg(picture.width())
                               .arg(picture.height()));
            } else {
                value.resize(0);
                fmt.append(value, table, row, c);
                if (value.isEmpty())
                    buf.append(QLatin1String("&nbsp"));
                else
                    appendValue(buf, value);
            }
            buf.append(QLatin1String("</td>\r\n"));
        }
        buf.append(QLatin1String("</tr>\r\n"));
        // The flush check comes only after a complete row has been appended.
        if (buf.size() >= kFlushChars && !sink.flush(buf))
            return ExportOutcome::failed(fileName, sink.errorString());
        // With 10000 rows, for example, progress is asked at 4096 and 8192, then told (10000,
        // 10000) at the end.
        if (progress && (pos + 1) % kProgressRows == 0 && !progress(pos + 1, total))
            return ExportOutcome::canceled(fileName); // the old files stay as they were
    }
    buf.append(QLatin1String("</table>\r\n"));
    if (!noteList.isEmpty())
        buf.append(QLatin1String("<ul class=\"notes\">\r\n"))
            .append(noteList)
            .append(QLatin1String("</ul>\r\n"));

    // The rest of the closing body line, from the tag on, then every later template line.
    if (bodyEnd.line >= 0) {
        buf.append(QStringView(templateLines[bodyEnd.line]).mid(bodyEnd.column))
            .append(QLatin1String("\r\n"));
        for (qsizetype i = bodyEnd.line + 1; i < templateLines.size(); ++i)
            buf.append(templateLines[i]).append(QLatin1String("\r\n"));
    }
    // The final flush writes whatever is left, template tail included, before anything is
    // committed.
    if (!sink.flush(buf))
        return ExportOutcome::failed(fileName, sink.errorString());
    // The pictures first: a page in place never points at pictures that are not.
    if (!pictures.commit())
        return ExportOutcome::failed(fileName, pictures.errorString());
    if (!sink.commit())
        return ExportOutcome::failed(fileName, sink.errorString());
    // The answer to this last report is ignored because the files are already in place.
    if (progress)
        progress(total, total);
    return ExportOutcome::succeeded(fileName);
}

} // namespace rowcrate
