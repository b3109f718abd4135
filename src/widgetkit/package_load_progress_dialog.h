#pragma once

#include "core/load_progress.h"
#include "core/load_progress_meter.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace rowcrate
{

/**
 * Shows how far the loading of a package has come: the bar follows the rows read against the
 * rows all table files hold, the caption names the data set being read. Window-modal over its
 * parent, with a "Cancel" button (or Escape, or closing it) that asks the loader to stop; the
 * data sets read by then stay. It appears only once a load has taken kShowDelayMs, so quick
 * loads never flash it; it is never run with exec(), so nothing waits on it. It is wide enough
 * for its title and for the longest caption, so neither is cut.
 *
 * Calls go begin(), unpacking(), totalRows(), then dataSet() and rows() for each data set, then
 * end(), which hides it. While it is visible, pending events (repaints and its own button) run at
 * most every kRepaintIntervalMs; being modal, it is the only window that takes input meanwhile.
 */
class PackageLoadProgressDialog : public QProgressDialog, public LoadProgress
{
    Q_OBJECT

  public:
    static constexpr int kShowDelayMs = 500;
    static constexpr int kRepaintIntervalMs = 100;

    explicit PackageLoadProgressDialog(QWidget *parent = nullptr);

    /// A load of `dataSetCount` data sets starts; an earlier cancel is forgotten.
    void begin(int dataSetCount) override;
    /// Unpacking the table files: the bar follows the bytes until the first data set.
    void unpacking(qint64 bytesDone, qint64 bytesTotal) override;
    /// The table files hold `rows` rows in all.
    void totalRows(qint64 rows) override;
    /// Reading the data set at 0-based `index`, from the table `tableName`, starts.
    void dataSet(int index, const QString &tableName) override;
    /// `count` rows of the current data set have been read.
    void rows(qint64 count) override;
    /// Whether "Cancel" was pressed since begin().
    bool cancelRequested() const override;
    /// The load is over; hides the dialog.
    void end() override;

  private:
    void updateText();
    void keepCurrent();
    QString captionText(int index, int count, const QString &tableName, qint64 rowsRead,
                        qint64 totalRows) const;
    int minimumReadableWidth() const;

    LoadProgressMeter m_meter;
    QString m_tableName;
    QElapsedTimer m_sinceBegin;
    QElapsedTimer m_sinceRepaint;
    QElapsedTimer m_sinceUnpackShown;
    bool m_reading = false; ///< a data set has started: unpacking() no longer shows
};

} // namespace rowcrate
