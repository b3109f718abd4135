#pragma once

#include "query/load_progress.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace rowcrate
{

/**
 * Shows how far the loading of a package has come: which data set of how many is being read
 * and how many of its rows so far. Window-modal over its parent and without a cancel button
 * (a load runs to its end). It appears only once a load has taken kShowDelayMs, so quick
 * loads never flash it; it is never run with exec(), so nothing waits on it.
 *
 * Calls go begin(), then dataSet() and rows() for each data set, then end(), which hides it.
 * While it is visible, pending events other than user input (repaints) run at most every
 * kRepaintIntervalMs.
 */
class PackageLoadProgressDialog : public QProgressDialog, public LoadProgress
{
    Q_OBJECT

  public:
    static constexpr int kShowDelayMs = 500;
    static constexpr int kRepaintIntervalMs = 100;

    explicit PackageLoadProgressDialog(QWidget *parent = nullptr);

    /// A load of `dataSetCount` data sets starts.
    void begin(int dataSetCount) override;
    /// Reading the data set at 0-based `index`, from the table `tableName`, starts.
    void dataSet(int index, const QString &tableName) override;
    /// `count` rows of the current data set have been read.
    void rows(qint64 count) override;
    /// The load is over; hides the dialog.
    void end() override;

  private:
    void updateText();
    void keepCurrent();

    int m_dataSetCount = 0;
    int m_index = 0;
    QString m_tableName;
    qint64 m_rows = 0;
    QElapsedTimer m_sinceBegin;
    QElapsedTimer m_sinceRepaint;
};

} // namespace rowcrate
