#include "widgetkit/package_load_progress_dialog.h"

#include "core/format_byte_size.h"
#include "widgetkit/apply_font_fix.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QStyle>

#include <algorithm>

namespace rowcrate
{

namespace
{

/// Room a title bar takes beside its text (icon and buttons), which the dialog cannot measure.
constexpr int kTitleBarReserve = 160;

} // namespace

PackageLoadProgressDialog::PackageLoadProgressDialog(QWidget *parent) : QProgressDialog(parent)
{
    setObjectName(QStringLiteral("dlgLoadProgress"));
    setWindowTitle(tr("Loading package"));
    setWindowModality(Qt::WindowModal);
    setCancelButtonText(tr("Cancel"));
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(kShowDelayMs);
    setRange(0, LoadProgressMeter::kSteps);
    applyFontFix(this);
    setMinimumWidth(minimumReadableWidth());
    // Not shown until a load begins.
    reset();
}

void PackageLoadProgressDialog::begin(int dataSetCount)
{
    reset(); // forgets a cancel of an earlier load
    m_meter.begin(dataSetCount);
    m_tableName.clear();
    m_reading = false;
    m_sinceUnpackShown.invalidate();
    setLabelText(tr("Reading package..."));
    setValue(0);
    m_sinceBegin.start();
    m_sinceRepaint.start();
}

void PackageLoadProgressDialog::unpacking(qint64 bytesDone, qint64 bytesTotal)
{
    // Chunks come every few microseconds: the text follows at the repaint pace.
    if (m_reading ||
        (m_sinceUnpackShown.isValid() && m_sinceUnpackShown.elapsed() < kRepaintIntervalMs))
        return;
    m_sinceUnpackShown.start();
    setLabelText(tr("Unpacking the package...") + QLatin1Char('\n') +
                 tr("%1 of %2").arg(formatByteSize(bytesDone), formatByteSize(bytesTotal)));
    setValue(bytesTotal > 0
                 ? int(std::min(bytesDone, bytesTotal) * LoadProgressMeter::kSteps / bytesTotal)
                 : 0);
    keepCurrent();
}

void PackageLoadProgressDialog::totalRows(qint64 rows)
{
    m_meter.setTotalRows(rows);
}

void PackageLoadProgressDialog::dataSet(int index, const QString &tableName)
{
    m_reading = true;
    m_meter.dataSet(index);
    m_tableName = tableName;
    updateText();
    setValue(m_meter.value());
    keepCurrent();
}

void PackageLoadProgressDialog::rows(qint64 count)
{
    m_meter.rows(count);
    updateText();
    setValue(m_meter.value());
    keepCurrent();
}

bool PackageLoadProgressDialog::cancelRequested() const
{
    return wasCanceled();
}

void PackageLoadProgressDialog::end()
{
    m_sinceBegin.invalidate();
    reset();
    hide();
}

void PackageLoadProgressDialog::keepCurrent()
{
    // The load holds the event loop, so the dialog's own show timer cannot fire: show it here.
    if (!isVisible() && m_sinceBegin.isValid() && m_sinceBegin.elapsed() >= minimumDuration())
        show();
    if (isVisible() && m_sinceRepaint.elapsed() >= kRepaintIntervalMs) {
        // Input included, so "Cancel" can be pressed; the dialog is modal, so nothing else can.
        QCoreApplication::processEvents();
        m_sinceRepaint.start();
    }
}

QString PackageLoadProgressDialog::captionText(int index, int count, const QString &tableName,
                                               qint64 rowsRead, qint64 totalRows) const
{
    const QLocale locale;
    const QString rowsLine =
        totalRows > 0
            ? tr("%1 of %2 rows read").arg(locale.toString(rowsRead), locale.toString(totalRows))
            : tr("%1 rows read").arg(locale.toString(rowsRead));
    return tr("Reading data set %1 of %2 (%3)...")
               .arg(QString::number(index + 1), QString::number(count), tableName) +
           QLatin1Char('\n') + rowsLine;
}

void PackageLoadProgressDialog::updateText()
{
    setLabelText(captionText(m_meter.position(), m_meter.dataSetCount(), m_tableName,
                             m_meter.rowsRead(), m_meter.totalRows()));
}

int PackageLoadProgressDialog::minimumReadableWidth() const
{
    // The widest caption a big package gives, and the title with the title bar around it.
    const QFontMetrics metrics(font());
    const QString widest = captionText(98, 99, QStringLiteral("ds99"), 888'888'888, 888'888'888);
    int width = 0;
    for (const QString &line : widest.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    const int margins = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + 24;
    return std::max(width + margins, metrics.horizontalAdvance(windowTitle()) + kTitleBarReserve);
}

} // namespace rowcrate
