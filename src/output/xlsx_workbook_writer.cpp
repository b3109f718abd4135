#include "output/xlsx_workbook_writer.h"

#include "core/pending_file.h"

#include <QDir>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rowcrate
{

namespace
{

int styleIndex(CellStyle style)
{
    return static_cast<int>(style);
}

} // namespace

XlsxWorkbookWriter::XlsxWorkbookWriter() = default;

XlsxWorkbookWriter::~XlsxWorkbookWriter()
{
    if (workbook_)
        lxw_workbook_free(workbook_);
}

bool XlsxWorkbookWriter::check(int error)
{
    if (error == LXW_NO_ERROR)
        return true;
    return fail(QString::fromUtf8(lxw_strerror(lxw_error(error))));
}

bool XlsxWorkbookWriter::open()
{
    temp_ = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                             QStringLiteral("/rowcrate-xlsx-XXXXXX.xlsx"));
    if (!temp_->open())
        return fail(QStringLiteral("Cannot create a temporary file: %1").arg(temp_->errorString()));
    temp_->close();

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(temp_->fileName());
    workbook_ = workbook_new_opt(name.constData(), &options);
    if (!workbook_)
        return fail(QStringLiteral("Cannot create the workbook"));

    // The workbook's default format is its first; it sets the font of empty cells and the unit
    // of column widths, so it gets the same font as the cells.
    lxw_format *defaults = STAILQ_FIRST(workbook_->formats);
    format_set_font_name(defaults, "Arial");
    format_set_font_size(defaults, 10);

    for (CellStyle style :
         {CellStyle::Normal, CellStyle::Header, CellStyle::Date, CellStyle::DateTime}) {
        lxw_format *format = workbook_add_format(workbook_);
        format_set_font_name(format, "Arial");
        format_set_font_size(format, 10);
        if (style == CellStyle::Header)
            format_set_bold(format);
        else if (style == CellStyle::Date)
            format_set_num_format(format, "yyyy-mm-dd");
        else if (style == CellStyle::DateTime)
            format_set_num_format(format, "yyyy-mm-dd hh:mm:ss");
        formats_[styleIndex(style)] = format;
    }
    return true;
}

lxw_format *XlsxWorkbookWriter::format(CellStyle style) const
{
    return formats_[styleIndex(style)];
}

bool XlsxWorkbookWriter::beginSheet(const QString &name)
{
    if (!workbook_ && !open())
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook_, name.toUtf8().constData());
    if (!sheet)
        return fail(QStringLiteral("Cannot add the sheet \"%1\"").arg(name));
    worksheets_.push_back(sheet);
    return true;
}

bool XlsxWorkbookWriter::putNumber(int row, int col, double value, CellStyle style)
{
    return check(worksheet_write_number(worksheets_.back(), lxw_row_t(row), lxw_col_t(col), value,
                                        format(style)));
}

bool XlsxWorkbookWriter::putText(int row, int col, QStringView text, CellStyle style)
{
    utf8_ = text.toUtf8();
    return check(worksheet_write_string(worksheets_.back(), lxw_row_t(row), lxw_col_t(col),
                                        utf8_.constData(), format(style)));
}

bool XlsxWorkbookWriter::putBlank(int row, int col, CellStyle style)
{
    return check(
        worksheet_write_blank(worksheets_.back(), lxw_row_t(row), lxw_col_t(col), format(style)));
}

bool XlsxWorkbookWriter::writeFile(const QString &path)
{
    // The library spools rows to temporary files without checking those writes: a full disk
    // would give a complete-looking workbook that lacks rows.
    for (lxw_worksheet *sheet : worksheets_) {
        FILE *spool = sheet->optimize_tmpfile;
        if (spool && (std::fflush(spool) != 0 || std::ferror(spool)))
            return fail(QStringLiteral("Cannot write the workbook's temporary files: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    for (size_t i = 0; i < worksheets_.size(); ++i) {
        const Sheet &sheet = sheets()[i];
        for (int col = 0; col < sheet.columnCount(); ++col) {
            const double width = sheet.columnWidth(col);
            if (width > 0 && !check(worksheet_set_column(worksheets_[i], lxw_col_t(col),
                                                         lxw_col_t(col), width, nullptr)))
                return false;
        }
    }
    const lxw_error closed = workbook_close(workbook_);
    workbook_ = nullptr; // closing frees it, also on failure
    if (!check(closed))
        return false;
    return copyTo(path);
}

bool XlsxWorkbookWriter::copyTo(const QString &path)
{
    QFile source(temp_->fileName());
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read the temporary file: %1").arg(source.errorString()));
    PendingFile target(path);
    if (!target.open())
        return fail(target.errorString());
    constexpr qint64 Chunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(Chunk);
        if (chunk.isEmpty() || target.device()->write(chunk) != chunk.size())
            return fail(QStringLiteral("Cannot write \"%1\": %2")
                            .arg(path, target.device()->errorString()));
    }
    if (!target.commit())
        return fail(target.errorString());
    return true;
}

} // namespace rowcrate
