/*
 * Builds expected workbook contents as CellSpec and SheetSpec values, writes them through a
 * WorkbookWriter and checks a reader's JSON view of the file against them. mixedWorkbook()
 * produces the specs, writeSpec() replays them into the writer, and expectBookMatches() walks the
 * read sheets in order, handing each to expectSheetMatches(), which pairs read cells with specs by
 * position and calls compareCell() on each pair. A read cell is a JSON array of row, column, kind,
 * value and style index. A style is an array of font name, size, bold flag and number format.
 * Failures are capped per sheet so that one broken writer cannot bury the test log.
 */
#include "support/workbook_spec.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace rowcrate::test
{

namespace
{

// Only the first this-many differences in a sheet become failures; expectSheetMatches still counts
// the rest and reports the total at the end.
constexpr int MaxReportsPerSheet = 8;

// Removing backslash escapes and quotes and lowercasing makes spellings such as YYYY\-MM\-DD and
// "yyyy-mm-dd" compare equal.
QString normalizedFormat(QString format)
{
    return format.remove(u'\\').remove(u'"').toLower();
}

// Only cells written through writeDate() with a non-zero millisecond part get the millisecond
// format. For example, row 3's time is 3 * 3723123 ms = 03:06:09.369, so msec is 369. Cells made
// by dateCell() alone have no writtenDate.
QString expectedFormat(const CellSpec &cell)
{
    if (cell.kind == CellSpec::Date)
        return QStringLiteral("yyyy-mm-dd");
    if (cell.kind == CellSpec::DateTime && cell.writtenDate && cell.writtenDate->time().msec() != 0)
        return QStringLiteral("yyyy-mm-dd hh:mm:ss.000");
    if (cell.kind == CellSpec::DateTime)
        return QStringLiteral("yyyy-mm-dd hh:mm:ss");
    return QStringLiteral("general");
}

// The difference between one read cell and its spec, or an empty string.
QString compareCell(const CellSpec &cell, const QJsonArray &read, const QJsonArray &styles,
                    const ReadTolerance &tolerance)
{
    // The read array holds row, column, kind, value and style index, in that order.
    const QString kind = read[2].toString();
    const QJsonValue value = read[3];
    switch (cell.kind) {
    case CellSpec::Number:
        if (kind != QLatin1String("number"))
            return QStringLiteral("kind %1, expected number").arg(kind);
        // With the default relativeNumber of 0, or an expected value of 0, this demands exact
        // equality. The message uses 17 significant digits so that values differing in the last
        // bit still print differently.
        if (std::abs(value.toDouble() - cell.number) >
            tolerance.relativeNumber * std::abs(cell.number))
            return QStringLiteral("%1 != %2")
                .arg(value.toDouble(), 0, 'g', 17)
                .arg(cell.number, 0, 'g', 17);
        break;
    case CellSpec::Text: {
        // The writer clips long texts, so the comparison uses the clipped form. For example, a
        // 40000-character text is compared with whatever clipText() keeps.
        const QString expected = WorkbookWriter::clipText(cell.text).toString();
        if (expected.isEmpty() && tolerance.emptyTextIsBlank && kind == QLatin1String("blank"))
            break;
        if (kind != QLatin1String("text"))
            return QStringLiteral("kind %1, expected text").arg(kind);
        // The message gives only lengths, so texts of thousands of characters stay out of the log.
        if (value.toString() != expected)
            return QStringLiteral("text of %1 characters differs from the %2 written")
                .arg(value.toString().size())
                .arg(expected.size());
        break;
    }
    case CellSpec::Date:
    case CellSpec::DateTime:
        if (kind != QLatin1String("date"))
            return QStringLiteral("kind %1, expected date").arg(kind);
        // Date serials use an absolute tolerance in days, not a relative one.
        if (std::abs(value.toDouble() - cell.number) > tolerance.dateDays)
            return QStringLiteral("serial %1 != %2")
                .arg(value.toDouble(), 0, 'g', 17)
                .arg(cell.number, 0, 'g', 17);
        break;
    case CellSpec::Blank:
        if (kind != QLatin1String("blank"))
            return QStringLiteral("kind %1, expected blank").arg(kind);
        break;
    }
    const int styleIndex = read[4].toInt();
    // A negative index means the reader recorded no style, so only the value was checked.
    // checkFormats switches off every look check.
    if (!tolerance.checkFormats || styleIndex < 0)
        return {};
    const QJsonArray style = styles[styleIndex].toArray();
    // Header-styled cells must read back bold and all others not bold, whatever their kind.
    const bool bold = cell.style == CellStyle::Header;
    // The exemption applies only to text cells holding a character in U+3000..U+9FFF, and only
    // when the tolerance allows it. The size must still be 10.
    const bool fontMayDiffer = tolerance.cjkTextFontMayDiffer && cell.kind == CellSpec::Text &&
                               std::any_of(cell.text.begin(), cell.text.end(), [](QChar c) {
                                   return c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF;
                               });
    if ((style[0].toString() != QLatin1String("Arial") && !fontMayDiffer) ||
        style[1].toDouble() != 10.0 || style[2].toBool() != bold)
        return QStringLiteral("font %1 %2 bold=%3")
            .arg(style[0].toString())
            .arg(style[1].toDouble())
            .arg(style[2].toBool());
    // A blank has no value to format, so its number format is not compared.
    if (kind != QLatin1String("blank") &&
        normalizedFormat(style[3].toString()) != expectedFormat(cell))
        return QStringLiteral("number format \"%1\"").arg(style[3].toString());
    return {};
}

void expectSheetMatches(const QJsonObject &read, const SheetSpec &sheet, const QJsonArray &styles,
                        const ReadTolerance &tolerance)
{
    EXPECT_EQ(read[QLatin1String("name")].toString(), sheet.name);
    // If the reader lists a position twice, the later entry replaces the earlier one.
    std::map<std::pair<int, int>, QJsonArray> cells;
    for (const QJsonValue &value : read[QLatin1String("cells")].toArray()) {
        const QJsonArray cell = value.toArray();
        cells[{cell[0].toInt(), cell[1].toInt()}] = cell;
    }
    int reports = 0;
    auto report = [&](const CellSpec *cell, int row, int col, const QString &what) {
        if (++reports <= MaxReportsPerSheet)
            ADD_FAILURE() << sheet.name.toStdString() << " (" << row << ", " << col << ")"
                          << (cell ? "" : " unexpected") << ": " << what.toStdString();
    };
    // Each matched read cell is erased, so whatever is left after this loop was never written and
    // is reported as unexpected.
    for (const CellSpec &cell : sheet.cells) {
        const auto found = cells.find({cell.row, cell.col});
        if (found == cells.end()) {
            // Missing is tolerated only for blanks when blanksMayVanish is set, and for empty
            // texts when emptyTextIsBlank is set.
            const bool mayVanish =
                (cell.kind == CellSpec::Blank && tolerance.blanksMayVanish) ||
                (cell.kind == CellSpec::Text && cell.text.isEmpty() && tolerance.emptyTextIsBlank);
            if (!mayVanish)
                report(&cell, cell.row, cell.col, QStringLiteral("missing"));
            continue;
        }
        const QString difference = compareCell(cell, found->second, styles, tolerance);
        if (!difference.isEmpty())
            report(&cell, cell.row, cell.col, difference);
        cells.erase(found);
    }
    for (const auto &[place, cell] : cells)
        report(nullptr, place.first, place.second, cell[2].toString());
    EXPECT_LE(reports, MaxReportsPerSheet)
        << reports << " differences in " << sheet.name.toStdString();
}

} // namespace

// The other builders start from this one, so every spec gets the same defaults before its kind is
// changed.
CellSpec numberCell(int row, int col, double value, CellStyle style)
{
    CellSpec cell;
    cell.row = row;
    cell.col = col;
    cell.kind = CellSpec::Number;
    cell.number = value;
    cell.style = style;
    return cell;
}

CellSpec textCell(int row, int col, const QString &text, CellStyle style)
{
    CellSpec cell = numberCell(row, col, 0, style);
    cell.kind = CellSpec::Text;
    cell.text = text;
    return cell;
}

// The serial goes into number. No writtenDate is set, so writeSpec() writes the serial as it
// stands.
CellSpec dateCell(int row, int col, double serial, bool withTime)
{
    CellSpec cell = numberCell(row, col, serial);
    cell.kind = withTime ? CellSpec::DateTime : CellSpec::Date;
    return cell;
}

CellSpec blankCell(int row, int col, CellStyle style)
{
    CellSpec cell = numberCell(row, col, 0, style);
    cell.kind = CellSpec::Blank;
    return cell;
}

// Column 6 is the only one with an explicit width. Column 1 cycles through the texts and column 2
// through the numbers by row. Row 5, for example, gets texts[5], which is the empty string, and
// numbers[5].
std::vector<SheetSpec> mixedWorkbook(int extraRows)
{
    const QStringList texts = {
        QStringLiteral("plain"),
        QStringLiteral("Grüße aus Köln"),
        QStringLiteral("Ελληνικά"),
        QStringLiteral("日本語テキスト"),
        QStringLiteral("emoji 😀 pair"),
        QString(),
        QStringLiteral("line one\nline two"),
        QStringLiteral("tab\tquote\"comma,;"),
        QStringLiteral("  padded  "),
        QStringLiteral("ÿ and ā"),
    };
    const QStringList longTexts = {
        QString(9000, u'x'),                            // 8-bit, over one record
        QString(5000, QChar(0x0416)),                   // UTF-16, over one record
        QString(40000, u'k'),                           // cut to what a cell holds
        QString(32766, u'a') + QStringLiteral("😀tail"), // the cut would split the pair
        QStringLiteral("short"),
    };
    const double numbers[] = {0,  -1.5,   1e300, -2.5e-300, 0.1 + 0.2, 123456789012345678.0,
                              42, 3.14159};
    const double oddNumbers[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    const QStringList oddTexts = {QStringLiteral("NaN"), QStringLiteral("INF"),
                                  QStringLiteral("-INF")};

    SheetSpec first;
    first.name = QStringLiteral("Sheet1");
    first.widths[6] = 25.5;
    const QStringList headers = {QStringLiteral("Id"),     QStringLiteral("Name"),
                                 QStringLiteral("Amount"), QStringLiteral("Created"),
                                 QStringLiteral("Day"),    QStringLiteral("Note"),
                                 QStringLiteral("Wide")};
    for (int col = 0; col < headers.size(); ++col)
        first.cells.push_back(textCell(0, col, headers[col], CellStyle::Header));
    // The first sheet holds rows 1 to 24 + extraRows plus the header row 0.
    const int rows = 24 + extraRows;
    for (int r = 1; r <= rows; ++r) {
        first.cells.push_back(numberCell(r, 0, r));
        first.cells.push_back(textCell(r, 1, texts[r % texts.size()]));
        first.cells.push_back(numberCell(r, 2, numbers[r % std::size(numbers)]));

        CellSpec created = dateCell(r, 3, 0, true);
        created.writtenDate =
            QDateTime(QDate(2024, 1, 1).addDays(r), QTime(0, 0).addMSecs(int(qint64(r) * 3723123 % 86400000)));
        // The expected serial comes from the writer's own conversion, so this check covers how the
        // serial is stored and read, not the date arithmetic.
        created.number = *WorkbookWriter::dateSerial(*created.writtenDate);
        // A date before 1900 is expected back as text. An invalid date is expected back as a
        // blank.
        if (r == 1) {
            created.writtenDate = QDateTime(QDate(1899, 12, 31), QTime(10, 0));
            created.kind = CellSpec::Text;
            created.text = QStringLiteral("1899-12-31 10:00:00");
        } else if (r == 2) {
            created.writtenDate = QDateTime(QDate(2024, 2, 31), QTime(10, 0)); // invalid
            created.kind = CellSpec::Blank;
        }
        first.cells.push_back(created);

        first.cells.push_back(dateCell(r, 4, 45000.0 + r, false));

        // The row number mod 3 picks the note. For example, r = 4 gives longTexts[(4 / 3) % 5] =
        // longTexts[1], and r = 2 gives "NaN" written as a NaN number.
        if (r % 3 == 0) {
            first.cells.push_back(blankCell(r, 5));
        } else if (r % 3 == 1) {
            first.cells.push_back(textCell(r, 5, longTexts[(r / 3) % longTexts.size()]));
        } else {
            CellSpec odd = textCell(r, 5, oddTexts[(r / 3) % oddTexts.size()]);
            // Non-finite numbers go in through writeNumber() but are expected back as these texts.
            odd.writtenNumber = oddNumbers[(r / 3) % std::size(oddNumbers)];
            first.cells.push_back(odd);
        }
        // Odd rows get text and even rows a header-styled number, so bold also has to survive on
        // numbers.
        if (r % 2)
            first.cells.push_back(textCell(r, 6, QStringLiteral("wide column")));
        else
            first.cells.push_back(numberCell(r, 6, r * 1000.0, CellStyle::Header));
    }

    SheetSpec second;
    second.name = QStringLiteral("Second");
    // These sparse cells leave gaps in rows and columns. They include a header-styled blank, the
    // small serial 61 and a text longer than a cell holds.
    second.cells = {
        textCell(0, 0, QStringLiteral("Name"), CellStyle::Header),
        textCell(1, 0, QStringLiteral("abc")),
        textCell(2, 0, QStringLiteral("abcdefghij")),
        numberCell(2, 3, 7),
        blankCell(5, 1, CellStyle::Header),
        dateCell(7, 2, 61, false),
        textCell(7, 3, QString(40000, u'z')),
    };
    return {first, second};
}

// Within a sheet, widths are set before any cell is written. For each cell, writtenNumber wins
// over writtenDate, and both win over kind. The first call that fails stops the whole write.
bool writeSpec(WorkbookWriter &writer, const std::vector<SheetSpec> &sheets)
{
    for (const SheetSpec &sheet : sheets) {
        if (!writer.addSheet(sheet.name))
            return false;
        for (const auto &[col, width] : sheet.widths) {
            if (!writer.setColumnWidth(col, width))
                return false;
        }
        for (const CellSpec &cell : sheet.cells) {
            bool ok = false;
            if (cell.writtenNumber) {
                if (!writer.writeNumber(cell.row, cell.col, *cell.writtenNumber, cell.style))
                    return false;
                continue;
            }
            if (cell.writtenDate) {
                if (!writer.writeDate(cell.row, cell.col, *cell.writtenDate, cell.writtenWithTime))
                    return false;
                continue;
            }
            switch (cell.kind) {
            case CellSpec::Number:
                ok = writer.writeNumber(cell.row, cell.col, cell.number, cell.style);
                break;
            case CellSpec::Text:
                ok = writer.writeText(cell.row, cell.col, cell.text, cell.style);
                break;
            case CellSpec::Date:
            case CellSpec::DateTime:
                ok = writer.writeDate(cell.row, cell.col, cell.number,
                                      cell.kind == CellSpec::DateTime);
                break;
            case CellSpec::Blank:
                ok = writer.writeBlank(cell.row, cell.col, cell.style);
                break;
            }
            if (!ok)
                return false;
        }
    }
    return true;
}

void expectBookMatches(const QJsonObject &book, const std::vector<SheetSpec> &sheets,
                       const ReadTolerance &tolerance)
{
    // Any reader warning fails the book, even if every cell matches.
    EXPECT_EQ(book[QLatin1String("warnings")].toArray(), QJsonArray());
    const QJsonArray read = book[QLatin1String("sheets")].toArray();
    // ASSERT returns from this function on a count mismatch, so the sheets are never paired up
    // wrongly. Sheets are matched by position, and expectSheetMatches checks the names.
    ASSERT_EQ(read.size(), qsizetype(sheets.size()));
    const QJsonArray styles = book[QLatin1String("styles")].toArray();
    for (size_t i = 0; i < sheets.size(); ++i)
        expectSheetMatches(read[qsizetype(i)].toObject(), sheets[i], styles, tolerance);
}

} // namespace rowcrate::test
