/*
 * Holds the parts of a workbook writer that need no file format: it checks sheet names, cell
 * positions and cell order, clips text, turns dates into 1900-system serial numbers and tracks
 * column widths and each sheet's used range. Each write* call passes checkCell, hands the cell to
 * putNumber, putText or putBlank, then moves lastRow_/lastCol_ on and calls noteWidth. Cells go to
 * the last added sheet in row-major order, each strictly after the one before. A failure stores
 * its message through fail() and returns false. save() closes the writer whether or not it
 * succeeds, after which writes fail.
 */
#include "output/workbook_writer.h"

#include <algorithm>
#include <cmath>

namespace rowcrate
{

namespace
{

// A header of 10 characters is noted as 11.
constexpr double HeaderWidthFactor = 1.1; // bold glyphs are wider
// Added by columnWidth to a fitted width, never to an explicit one.
constexpr double WidthPadding = 1.0;

// Characters the longest line of text takes.
int longestLine(QStringView text)
{
    // Low surrogates are skipped, so a surrogate pair counts as one character; "ab\ncdef" gives 4.
    int longest = 0;
    int current = 0;
    for (QChar c : text) {
        if (c == u'\n') {
            longest = std::max(longest, current);
            current = 0;
        } else if (!c.isLowSurrogate()) {
            ++current;
        }
    }
    return std::max(longest, current);
}

// Characters the general number format shows for value, give or take one.
int numberWidth(double value)
{
    // Whole numbers are common and cheap to measure; the rest go through the formatter.
    if (value == std::trunc(value) && std::abs(value) < 1e11) {
        // Negative numbers start at 2 to count the minus sign: -1234 divides down 1234, 123.4,
        // 12.34, 1.234, adding 3 for a total of 5, the length of "-1234".
        int digits = value < 0 ? 2 : 1;
        for (double v = std::abs(value); v >= 10; v /= 10)
            ++digits;
        return digits;
    }
    // Other values take the length of their 11-significant-digit 'g' text, so 0.5 gives 3 for
    // "0.5".
    return int(QString::number(value, 'g', 11).size());
}

} // namespace

double WorkbookWriter::Sheet::columnWidth(int col) const
{
    // A result of 0 means the sheet has no width for the column.
    if (col < 0 || col >= columnCount())
        return 0;
    // An explicit width from setColumnWidth wins over any fitted one.
    if (col < int(explicit_.size()) && explicit_[col] > 0)
        return explicit_[col];
    if (col >= int(fitted.size()) || fitted[col] <= 0)
        return 0;
    // A fitted width of 12 characters gives 13, capped at MaxFittedWidth.
    return std::min(MaxFittedWidth, fitted[col] + WidthPadding);
}

bool WorkbookWriter::fail(const QString &message)
{
    error_ = message;
    return false;
}

// Returns an empty string for a valid name, otherwise the message to report; names are compared
// without case, so "Data" clashes with an existing "data".
QString WorkbookWriter::validateSheetName(const QString &name) const
{
    if (name.isEmpty() || name.size() > MaxSheetNameLength)
        return QStringLiteral("Sheet names must have 1 to %1 characters: \"%2\"")
            .arg(MaxSheetNameLength)
            .arg(name);
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    for (QChar c : name) {
        if (forbidden.contains(c) || c.unicode() < 0x20)
            return QStringLiteral("Sheet name \"%1\" contains the character '%2'").arg(name, c);
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("Sheet name \"%1\" begins or ends with an apostrophe").arg(name);
    for (const Sheet &sheet : sheets_) {
        if (sheet.name.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("A sheet named \"%1\" exists already").arg(name);
    }
    return {};
}

bool WorkbookWriter::addSheet(const QString &name)
{
    if (closed_)
        return fail(QStringLiteral("The workbook has been saved already"));
    const QString problem = validateSheetName(name);
    if (!problem.isEmpty())
        return fail(problem);
    // beginSheet runs before the sheet is recorded, so when it fails sheets_ stays unchanged.
    if (!beginSheet(name))
        return false;
    Sheet sheet;
    sheet.name = name;
    sheets_.push_back(std::move(sheet));
    // Resetting the last cell lets the new sheet start at (0, 0).
    lastRow_ = -1;
    lastCol_ = -1;
    return true;
}

bool WorkbookWriter::setColumnWidth(int col, double chars)
{
    if (closed_ || sheets_.empty())
        return fail(QStringLiteral("No sheet to set a column width on"));
    if (col < 0 || col >= maxColumns())
        return fail(QStringLiteral("Column %1 is outside the sheet").arg(col));
    if (!(chars > 0 && chars <= MaxColumnWidth))
        return fail(
            QStringLiteral("Column width %1 is outside 0..%2").arg(chars).arg(MaxColumnWidth));
    Sheet &sheet = sheets_.back();
    // Unset columns are filled with 0, which columnWidth treats as having no explicit width.
    if (int(sheet.explicit_.size()) <= col)
        sheet.explicit_.resize(col + 1, 0.0);
    sheet.explicit_[col] = chars;
    return true;
}

bool WorkbookWriter::addComment(int row, int col, QStringView text)
{
    if (closed_ || sheets_.empty())
        return fail(QStringLiteral("No sheet to add a comment to"));
    // Comments skip checkCell, so they need no order relative to cells or to each other.
    if (row < 0 || row >= maxRowsPerSheet() || col < 0 || col >= maxColumns())
        return fail(QStringLiteral("Cell (%1, %2) is outside the sheet").arg(row).arg(col));
    Sheet &sheet = sheets_.back();
    if (int(sheet.comments.size()) >= maxCommentsPerSheet())
        return fail(QStringLiteral("A sheet of this file format holds at most %1 comments")
                        .arg(maxCommentsPerSheet()));
    sheet.comments.push_back({row, col, clipText(text).toString()});
    return true;
}

bool WorkbookWriter::checkCell(int row, int col)
{
    if (closed_)
        return fail(QStringLiteral("The workbook has been saved already"));
    if (sheets_.empty())
        return fail(QStringLiteral("No sheet has been added"));
    if (row < 0 || row >= maxRowsPerSheet())
        return fail(QStringLiteral("Row %1 is outside the sheet (at most %2 rows)")
                        .arg(row)
                        .arg(maxRowsPerSheet()));
    if (col < 0 || col >= maxColumns())
        return fail(QStringLiteral("Column %1 is outside the sheet (at most %2 columns)")
                        .arg(col)
                        .arg(maxColumns()));
    // After (3, 5), the cells (3, 6) and (4, 0) pass, while (3, 5) and (2, 9) fail.
    if (row < lastRow_ || (row == lastRow_ && col <= lastCol_))
        return fail(QStringLiteral("Cell (%1, %2) does not follow cell (%3, %4)")
                        .arg(row)
                        .arg(col)
                        .arg(lastRow_)
                        .arg(lastCol_));
    return true;
}

// The used range is taken from lastRow_, so callers must set it before calling this; a width of 0
// widens the range but not the column.
void WorkbookWriter::noteWidth(int col, double chars)
{
    Sheet &sheet = sheets_.back();
    if (sheet.firstRow < 0) {
        sheet.firstRow = lastRow_;
        sheet.firstCol = col;
        sheet.lastCol = col;
    }
    sheet.lastRow = lastRow_;
    sheet.firstCol = std::min(sheet.firstCol, col);
    sheet.lastCol = std::max(sheet.lastCol, col);
    if (chars <= 0)
        return;
    if (int(sheet.fitted.size()) <= col)
        sheet.fitted.resize(col + 1, 0.0);
    sheet.fitted[col] = std::max(sheet.fitted[col], chars);
}

bool WorkbookWriter::writeNumber(int row, int col, double value, CellStyle style)
{
    // NaN and the infinities are written as the text "NaN", "INF" or "-INF".
    if (std::isnan(value))
        return writeText(row, col, u"NaN", style);
    if (std::isinf(value))
        return writeText(row, col, value > 0 ? u"INF" : u"-INF", style);
    if (!checkCell(row, col) || !putNumber(row, col, value, style))
        return false;
    lastRow_ = row;
    lastCol_ = col;
    // A date's width is its format's; only plain numbers are measured.
    double chars = 0;
    // Date styles take fixed widths equal to the lengths of writeDate's text forms: 10 for
    // "yyyy-MM-dd", 19 with seconds and 23 with milliseconds.
    if (style == CellStyle::Date)
        chars = 10;
    else if (style == CellStyle::DateTime)
        chars = 19;
    else if (style == CellStyle::DateTimeMsecs)
        chars = 23;
    else
        chars = numberWidth(value);
    noteWidth(col, style == CellStyle::Header ? chars * HeaderWidthFactor : chars);
    return true;
}

bool WorkbookWriter::writeText(int row, int col, QStringView text, CellStyle style)
{
    // The width is measured on the clipped text, which is also what putText writes.
    const QStringView clipped = clipText(text);
    if (!checkCell(row, col) || !putText(row, col, clipped, style))
        return false;
    lastRow_ = row;
    lastCol_ = col;
    const double chars = longestLine(clipped);
    noteWidth(col, style == CellStyle::Header ? chars * HeaderWidthFactor : chars);
    return true;
}

bool WorkbookWriter::writeDate(int row, int col, double serial, bool withTime)
{
    return writeNumber(row, col, serial, withTime ? CellStyle::DateTime : CellStyle::Date);
}

bool WorkbookWriter::writeDate(int row, int col, const QDateTime &value, bool withTime)
{
    // An invalid date is written as a blank cell; a valid date before 1900 or after 9999 is
    // written as text.
    if (!value.isValid())
        return writeBlank(row, col);
    if (const auto serial = dateSerial(value)) {
        if (withTime && value.time().msec() != 0)
            return writeNumber(row, col, *serial, CellStyle::DateTimeMsecs);
        return writeDate(row, col, *serial, withTime);
    }
    const bool msecs = withTime && value.time().msec() != 0;
    const QString text = value.toString(msecs      ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                        : withTime ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                                   : QStringLiteral("yyyy-MM-dd"));
    return writeText(row, col, text);
}

bool WorkbookWriter::writeBlank(int row, int col, CellStyle style)
{
    if (!checkCell(row, col) || !putBlank(row, col, style))
        return false;
    lastRow_ = row;
    lastCol_ = col;
    noteWidth(col, 0);
    return true;
}

bool WorkbookWriter::save(const QString &path)
{
    if (closed_)
        return fail(QStringLiteral("The workbook has been saved already"));
    // closed_ is set before the empty check, so even a save that fails on an empty workbook closes
    // the writer.
    closed_ = true;
    if (sheets_.empty())
        return fail(QStringLiteral("The workbook has no sheet"));
    return writeFile(path);
}

bool WorkbookWriter::reportSave(double done)
{
    // Once cancelled, the state stays cancelled and the callback is not called again; with no
    // callback, saving is never cancelled.
    if (!saveCancelled_ && saveProgress_ && !saveProgress_(done))
        saveCancelled_ = true;
    return !saveCancelled_;
}

SheetPlace WorkbookWriter::placeDataRow(qint64 dataRow) const
{
    // Row 0 of each sheet is kept free, so each sheet holds maxRowsPerSheet() - 1 data rows; with
    // 65536 rows per sheet, data row 0 goes to sheet 0 row 1 and data row 65535 to sheet 1 row 1.
    const qint64 perSheet = maxRowsPerSheet() - 1;
    return SheetPlace{int(dataRow / perSheet), int(dataRow % perSheet) + 1};
}

QString WorkbookWriter::sheetName(int sheet)
{
    // Sheet 0 is named "Sheet1".
    return QStringLiteral("Sheet%1").arg(sheet + 1);
}

std::optional<double> WorkbookWriter::dateSerial(const QDateTime &value)
{
    if (!value.isValid())
        return std::nullopt;
    const QDate date = value.date();
    if (date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
        return std::nullopt;
    // 1900-03-01 lies 61 days after 1899-12-30 and stays 61, while 1900-01-01 lies 2 days after it
    // and drops to 1; a time of noon adds 0.5.
    qint64 days = QDate(1899, 12, 30).daysTo(date);
    // The 1900 system counts a 29 February 1900 that never was: days before it are one lower.
    if (date < QDate(1900, 3, 1))
        --days;
    return double(days) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QStringView WorkbookWriter::clipText(QStringView text)
{
    if (text.size() <= MaxTextLength)
        return text;
    qsizetype length = MaxTextLength;
    // When the cut would split a surrogate pair it moves back one, so the result can be
    // MaxTextLength - 1 units long.
    if (text[length - 1].isHighSurrogate() && text[length].isLowSurrogate())
        --length;
    return text.first(length);
}

} // namespace rowcrate
