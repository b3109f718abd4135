#pragma once

#include "output/export_outcome.h"

#include <QString>
#include <QStringList>

namespace rowcrate
{

class ExportNotes;
class MemoryTable;

/// Writes a memory table as an HTML page built from a template: the template's
/// lines (each followed by CR LF) with the table inserted before the first
/// closing body tag, or appended when the template has none. The whole page is
/// written in the character set the template declares (HtmlCharset), characters
/// that set cannot hold as numeric character references; a template declaring
/// none, UTF-8 or UTF-16 gives a UTF-8 page.
///
/// The table has a caption row of field names (cells of class "header") and
/// one row per table row in display order, one cell per line indented by two
/// spaces. Every tenth table row after the caption row (10, 20, ...; the
/// caption row is 0) carries class="sep"; the count starts afresh with every
/// write(). Values are escaped, their line breaks written as <br>, empty values are "&nbsp". Pictures of Graphic
/// fields are saved beside the page as img1.png, img2.png, ... and shown with
/// an img tag. The page and its pictures replace existing files only when the
/// whole page is written: a cancel or failure leaves the old files as they were
/// and no new ones.
///
/// With notes, the data set's notes stand before the table (div class="notes", lines broken
/// by br), a noted cell carries its note as title attribute and a list after the table
/// (ul class="notes") names every noted cell by row number and field.
class HtmlExportWriter
{
  public:
    ExportOutcome write(const MemoryTable &table, const QString &fileName,
                        const QStringList &templateLines, const ExportProgress &progress = {},
                        const ExportNotes *notes = nullptr);

    /// Escapes text for element content and attribute values.
    static void appendEscaped(QString &out, QStringView text);
    /// A cell value: escaped, each line break (CR LF, LF or CR) written as "<br>", so
    /// the cell keeps its lines and stays on one line of the page.
    static void appendValue(QString &out, QStringView text);

  private:
    /// Extra attribute text for the next table row; counts the row.
    QLatin1StringView nextRowAttributes();

    int m_rowCounter = 0;
    int m_pictureCounter = 0;
};

} // namespace rowcrate
