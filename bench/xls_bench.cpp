// Writes 1,000,000 rows of 8 columns (numbers, repeated and unique texts, date-times) to .xls and
// .xlsx, sheet after sheet as the row limit demands, and reports rows per second.
#include "output/xls_workbook_writer.h"
#include "output/xlsx_workbook_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

using namespace rowcrate;

// Sizes the header array and bounds the header loop.
constexpr int Columns = 8;

// Peak resident memory of the process so far, in MiB.
double peakResidentMiB()
{
    // Reads VmHWM, which the kernel gives in kB, so "VmHWM: 524288 kB" yields 512. The function
    // returns 0 where the file cannot be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

bool writeRows(WorkbookWriter &writer, qint64 rows)
{
    static const QString headers[Columns] = {QStringLiteral("id"),      QStringLiteral("customer"),
                                             QStringLiteral("amount"),  QStringLiteral("quantity"),
                                             QStringLiteral("comment"), QStringLiteral("code"),
                                             QStringLiteral("created"), QStringLiteral("flag")};
    // UTC keeps time-zone lookups of the test data itself out of the measurement.
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC);
    QString comment;
    // Starts at -1, so the first row always opens a sheet.
    int sheet = -1;
    for (qint64 n = 0; n < rows; ++n) {
        // placeDataRow maps the running row n to a sheet and a row in it. A new sheet index adds a
        // sheet and writes its headers in row 0.
        const SheetPlace place = writer.placeDataRow(n);
        if (place.sheet != sheet) {
            sheet = place.sheet;
            if (!writer.addSheet(WorkbookWriter::sheetName(sheet)))
                return false;
            for (int col = 0; col < Columns; ++col)
                writer.writeText(0, col, headers[col], CellStyle::Header);
        }
        const int r = place.row;
        // One string is reused across rows, so only its contents change per row.
        comment = QStringLiteral("comment for row ") + QString::number(n);
        // The && chain stops at the first write that fails.
        const bool ok = writer.writeNumber(r, 0, double(n)) &&
                        writer.writeText(r, 1, QStringLiteral("customer %1").arg(n % 1000)) &&
                        writer.writeNumber(r, 2, double(n % 100000) / 100.0) &&
                        writer.writeNumber(r, 3, double(n % 37)) &&
                        writer.writeText(r, 4, comment) &&
                        writer.writeText(r, 5, QStringLiteral("C%1").arg(n % 50)) &&
                        writer.writeDate(r, 6, start.addSecs(n * 61)) &&
                        writer.writeNumber(r, 7, double(n % 2));
        if (!ok)
            return false;
    }
    return true;
}

template <typename Writer> void writeWorkbook(benchmark::State &state, const char *suffix)
{
    const qint64 rows = state.range(0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench") + QLatin1String(suffix));
    for (auto _ : state) {
        Writer writer;
        // On failure the function returns before the counters, so a failed run reports only the
        // error.
        if (!writeRows(writer, rows) || !writer.save(path)) {
            state.SkipWithError(writer.errorString().toUtf8().constData());
            return;
        }
    }
    // kIsRate divides by the elapsed time, so one million rows written in 20 s shows 50,000
    // rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    // The file size is that of the last save.
    state.counters["file_MiB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

void BM_WriteXls(benchmark::State &state)
{
    writeWorkbook<XlsWorkbookWriter>(state, ".xls");
}

void BM_WriteXlsx(benchmark::State &state)
{
    writeWorkbook<XlsxWorkbookWriter>(state, ".xlsx");
}

BENCHMARK(BM_WriteXls)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_WriteXlsx)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
