#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace rowcrate
{

/// Cell looks shared by the spreadsheet writers; every one uses 10-point Arial.
enum class CellStyle {
    Normal,
    Header,       ///< bold
    Date,         ///< number shown as yyyy-mm-dd
    DateTime,     ///< number shown as yyyy-mm-dd hh:mm:ss
    DateTimeMsecs ///< number shown as yyyy-mm-dd hh:mm:ss.000
};

/// Where one data row lands when rows are spread over sheets that each begin with a header row.
struct SheetPlace {
    int sheet = 0; ///< 0-based sheet index
    int row = 0;   ///< 0-based row in that sheet; the first data row of a sheet is row 1
};

/// A note attached to a cell of a sheet.
struct CellComment {
    int row = 0;
    int col = 0;
    QString text;
};

/**
 * Common contract of the spreadsheet writers: a workbook is built sheet by sheet and cell by cell,
 * then written out by save().
 *
 * Cells go to the sheet added last, in row-major order: each cell must come after the previous
 * one of its sheet in (row, column) order. Rows and columns are 0-based and must stay below
 * maxRowsPerSheet() and maxColumns(). A call that breaks a limit or the order writes nothing,
 * returns false and sets errorString(). Texts are cut to MaxTextLength UTF-16 units without
 * splitting a surrogate pair. Non-finite numbers are written as the texts "NaN", "INF", "-INF".
 * Column widths are in characters; a column without an explicit width gets one fitted to its
 * longest value (at most MaxFittedWidth). After save(), successful or not, the writer accepts
 * nothing more; save() never leaves a partly written target file behind.
 */
class WorkbookWriter
{
  public:
    static constexpr int MaxTextLength = 32767;
    static constexpr int MaxSheetNameLength = 31;
    static constexpr double MaxFittedWidth = 80.0;
    static constexpr double MaxColumnWidth = 255.0;

    virtual ~WorkbookWriter() = default;
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    virtual int maxRowsPerSheet() const = 0;
    virtual int maxColumns() const = 0;

    /// Starts a new sheet; names must be 1..31 characters, without : \ / ? * [ ], without a
    /// leading or trailing apostrophe, and unique ignoring case.
    bool addSheet(const QString &name);
    /// Fixes the width of a column of the current sheet (0 < chars <= MaxColumnWidth).
    bool setColumnWidth(int col, double chars);

    bool writeNumber(int row, int col, double value, CellStyle style = CellStyle::Normal);
    bool writeText(int row, int col, QStringView text, CellStyle style = CellStyle::Normal);
    /// Writes a date serial number (1900 date system, see dateSerial) with a date look.
    bool writeDate(int row, int col, double serial, bool withTime);
    /// An invalid value is written as a blank cell; a date outside 1900-01-01..9999-12-31 as
    /// ISO text (with milliseconds when it has some), since the 1900 date system cannot hold it.
    /// A date-time with milliseconds shows them, so no reader rounds them into the seconds.
    bool writeDate(int row, int col, const QDateTime &value, bool withTime = true);
    bool writeBlank(int row, int col, CellStyle style = CellStyle::Normal);
    /// Attaches a comment (a cell note, shown by spreadsheet programs when the mouse rests on
    /// the cell) to a cell of the current sheet; the cell need not hold a value. The caller gives
    /// each cell one comment at most; texts are cut like cell texts.
    bool addComment(int row, int col, QStringView text);
    /// The author every comment names.
    static QString commentAuthor() { return QStringLiteral("Rowcrate"); }

    /// Writes the workbook to path; needs at least one sheet.
    bool save(const QString &path);
    QString errorString() const { return error_; }

    /// Heard while save() writes: the share of the writing done (0 to 1); false stops it, and
    /// save() then fails with saveCancelled() set, leaving no file.
    using SaveProgress = std::function<bool(double done)>;
    void setSaveProgress(SaveProgress progress) { saveProgress_ = std::move(progress); }
    bool saveCancelled() const { return saveCancelled_; }
    /// save()'s cost against writing the cells: 0 for a writer that only copies them out.
    virtual double saveWeight() const { return 0.0; }

    /// Sheet and row of data row dataRow (0-based) when every sheet repeats a one-row header.
    SheetPlace placeDataRow(qint64 dataRow) const;
    /// The default name of the sheet with 0-based index sheet: "Sheet1", "Sheet2", ...
    static QString sheetName(int sheet);
    /// Serial day number of the 1900 date system (1 = 1900-01-01, with the phantom 1900-02-29 as
    /// 60), the time of day as fraction; the date and time are taken as shown, without time zone
    /// conversion. Empty for invalid values and dates outside 1900-01-01..9999-12-31.
    static std::optional<double> dateSerial(const QDateTime &value);
    /// text cut to MaxTextLength UTF-16 units, never between the halves of a surrogate pair.
    static QStringView clipText(QStringView text);

  protected:
    WorkbookWriter() = default;

    /// What the writers need to know of a sheet when they lay it out.
    struct Sheet {
        QString name;
        std::vector<CellComment> comments; ///< in the order they were added
        int firstRow = -1; ///< -1 while the sheet has no cell
        int lastRow = -1;
        int firstCol = -1;
        int lastCol = -1;
        std::vector<double> fitted;    ///< per column: longest value in characters
        std::vector<double> explicit_; ///< per column: width set by the caller, 0 when unset
        /// Width for column col in characters, or 0 when the column keeps the default width.
        double columnWidth(int col) const;
        int columnCount() const { return int(std::max(fitted.size(), explicit_.size())); }
    };

    const std::vector<Sheet> &sheets() const { return sheets_; }
    bool fail(const QString &message);
    /// For writers whose writeFile() takes long; false once the progress asked to stop.
    bool reportSave(double done);

    /// Most comments one sheet can carry.
    virtual int maxCommentsPerSheet() const { return std::numeric_limits<int>::max(); }
    virtual bool beginSheet(const QString &name) = 0;
    virtual bool putNumber(int row, int col, double value, CellStyle style) = 0;
    virtual bool putText(int row, int col, QStringView text, CellStyle style) = 0;
    virtual bool putBlank(int row, int col, CellStyle style) = 0;
    virtual bool writeFile(const QString &path) = 0;

  private:
    bool checkCell(int row, int col);
    void noteWidth(int col, double chars);
    QString validateSheetName(const QString &name) const;

    std::vector<Sheet> sheets_;
    int lastRow_ = -1;
    int lastCol_ = -1;
    bool closed_ = false;
    QString error_;
    SaveProgress saveProgress_;
    bool saveCancelled_ = false;
};

} // namespace rowcrate
