#pragma once

#include "output/workbook_writer.h"

#include <QJsonObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace rowcrate::test
{

/// One cell the tests write and expect to read back.
struct CellSpec {
    enum Kind { Number, Text, Date, DateTime, Blank };
    int row = 0;
    int col = 0;
    Kind kind = Number;
    double number = 0; ///< the number, or the date serial
    QString text;
    CellStyle style = CellStyle::Normal;
    /// When set, the cell is written by writeNumber() with this value (and may read back as text).
    std::optional<double> writtenNumber;
    /// When set, the cell is written by writeDate() with this value (and may read back as text).
    std::optional<QDateTime> writtenDate;
    bool writtenWithTime = true;
};

CellSpec numberCell(int row, int col, double value, CellStyle style = CellStyle::Normal);
CellSpec textCell(int row, int col, const QString &text, CellStyle style = CellStyle::Normal);
CellSpec dateCell(int row, int col, double serial, bool withTime);
CellSpec blankCell(int row, int col, CellStyle style = CellStyle::Normal);

struct SheetSpec {
    QString name;
    std::vector<CellSpec> cells;
    std::map<int, double> widths; ///< explicit column widths
};

/// How far a reader's view of a workbook may differ from what was written.
struct ReadTolerance {
    double relativeNumber = 0;     ///< relative difference allowed for numbers
    double dateDays = 0;           ///< absolute difference allowed for date serials
    bool emptyTextIsBlank = false; ///< an empty text may come back blank or not at all
    bool blanksMayVanish = false;  ///< a blank cell without looks may be dropped
    bool checkFormats = true;
    bool cjkTextFontMayDiffer = false; ///< a reader may give CJK text a font of its own
};

/// Two sheets with headers, numbers, dates, blanks and texts of every kind the writers must
/// carry: 8-bit and UTF-16, surrogate pairs, empty, multi-line, longer than one record and
/// longer than a cell holds. extraRows adds rows of mixed cells to the first sheet.
std::vector<SheetSpec> mixedWorkbook(int extraRows = 0);

/// Writes the sheets into writer; returns false (with the writer's error) on the first failure.
bool writeSpec(WorkbookWriter &writer, const std::vector<SheetSpec> &sheets);

/// Adds a test failure for every difference between book (one entry of read_workbook.py's
/// output) and the sheets, at most a few per sheet.
void expectBookMatches(const QJsonObject &book, const std::vector<SheetSpec> &sheets,
                       const ReadTolerance &tolerance);

} // namespace rowcrate::test
