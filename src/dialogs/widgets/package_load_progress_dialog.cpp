/*
 * Drives a window-modal progress dialog from the load callbacks. begin() resets the counters and
 * timers; dataSet() and rows() refresh the two-line label and call keepCurrent(), which shows the
 * dialog once the delay has passed and lets repaints run; end() stops the clock and hides it.
 */
#include "dialogs/widgets/package_load_progress_dialog.h"

#include "app/widgets/apply_font_fix.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace rowcrate
{

PackageLoadProgressDialog::PackageLoadProgressDialog(QWidget *parent) : QProgressDialog(parent)
{
    setObjectName(QStringLiteral("dlgLoadProgress"));
    setWindowTitle(tr("Loading package"));
    setWindowModality(Qt::WindowModal);
    setCancelButton(nullptr);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(kShowDelayMs);
    applyFontFix(this);
    // Not shown until a load begins.
    reset();
}

void PackageLoadProgressDialog::begin(int dataSetCount)
{
    m_dataSetCount = dataSetCount;
    m_index = 0;
    m_tableName.clear();
    m_rows = 0;
    // At least 1, so a package with no data sets still has a valid range.
    setRange(0, std::max(dataSetCount, 1));
    setLabelText(tr("Reading package..."));
    setValue(0);
    m_sinceBegin.start();
    m_sinceRepaint.start();
}

void PackageLoadProgressDialog::dataSet(int index, const QString &tableName)
{
    m_index = index;
    m_tableName = tableName;
    m_rows = 0;
    updateText();
    setValue(std::clamp(index, 0, maximum()));
    keepCurrent();
}

void PackageLoadProgressDialog::rows(qint64 count)
{
    m_rows = count;
    updateText();
    keepCurrent();
}

void PackageLoadProgressDialog::end()
{
    // An invalid timer keeps keepCurrent() from showing the dialog again until the next begin().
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
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceRepaint.start();
    }
}

void PackageLoadProgressDialog::updateText()
{
    // The index is 0-based, so index 0 of 3 reads "data set 1 of 3"; the row count gets the
    // locale's digit grouping.
    setLabelText(tr("Reading data set %1 of %2 (%3)...\n%4 rows read")
                     .arg(QString::number(m_index + 1), QString::number(m_dataSetCount),
                          m_tableName, QLocale().toString(m_rows)));
}

} // namespace rowcrate
