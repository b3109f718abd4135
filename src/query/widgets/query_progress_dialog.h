#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

namespace rowcrate
{

/**
 * Shows that a local query is still at work ("dlgQueryProgress"): a busy bar, the rows the
 * result holds so far, and "Cancel" (or Escape, or closing it), which asks the query to stop.
 * Window-modal over its parent, it appears only once the query has taken kShowDelayMs, so quick
 * queries never flash it; it is never run with exec(), so nothing waits on it.
 *
 * The query holds the event loop: advance(), called from the engine's progress callback, lets
 * pending events run at most every kRepaintIntervalMs, with user input only while the dialog
 * is shown (being modal, it is then the only window that takes it).
 */
class QueryProgressDialog : public QProgressDialog
{
    Q_OBJECT

  public:
    static constexpr int kShowDelayMs = 500;
    static constexpr int kRepaintIntervalMs = 100;

    explicit QueryProgressDialog(QWidget *parent = nullptr);

    /// A query starts; an earlier cancel is forgotten.
    void begin();
    /// The query has produced `rows` rows so far; false once the user asked to stop.
    bool advance(qint64 rows);
    /// The query is over; hides the dialog.
    void end();

  private:
    QElapsedTimer m_sinceBegin;
    QElapsedTimer m_sinceEvents;
    qint64 m_rows = -1;
};

} // namespace rowcrate
