#include "query/widgets/query_progress_dialog.h"

#include "widgetkit/apply_font_fix.h"

#include <QCoreApplication>
#include <QLocale>

namespace rowcrate
{

QueryProgressDialog::QueryProgressDialog(QWidget *parent) : QProgressDialog(parent)
{
    setObjectName(QStringLiteral("dlgQueryProgress"));
    setWindowTitle(tr("Running query"));
    setWindowModality(Qt::WindowModal);
    setCancelButtonText(tr("Cancel"));
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(kShowDelayMs);
    setRange(0, 0); // a busy bar: how long a statement runs cannot be known
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    applyFontFix(this);
    // Not shown until a query begins.
    reset();
}

void QueryProgressDialog::begin()
{
    reset(); // forgets a cancel of an earlier query
    m_rows = -1;
    setLabelText(tr("Running query..."));
    m_sinceBegin.start();
    m_sinceEvents.start();
}

bool QueryProgressDialog::advance(qint64 rows)
{
    if (rows != m_rows && rows > 0) {
        m_rows = rows;
        setLabelText(tr("Running query...") + QLatin1Char('\n') +
                     tr("%1 rows so far").arg(QLocale().toString(rows)));
    }
    // The query holds the event loop, so the dialog's own show timer cannot fire: show it here.
    if (!isVisible() && m_sinceBegin.isValid() && m_sinceBegin.elapsed() >= minimumDuration()) {
        show();
        setValue(0);
    }
    if (m_sinceEvents.elapsed() >= kRepaintIntervalMs) {
        // Until the dialog is up, nothing may act on the window; once it is, it alone can.
        QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents
                                                    : QEventLoop::ExcludeUserInputEvents);
        m_sinceEvents.start();
    }
    return !wasCanceled();
}

void QueryProgressDialog::end()
{
    m_sinceBegin.invalidate();
    reset();
    hide();
}

} // namespace rowcrate
