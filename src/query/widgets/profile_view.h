#pragma once

#include "query/column_profile.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QTableView;
class QTreeWidget;

namespace rowcrate
{

class ChartView;
class ColumnProfileModel;
class ProfileJob;
class ResultsView;

/**
 * The "Profile" page of a results view ("tabProfile"): one line per shown column of the view's
 * table with its figures ("grdProfile", a ColumnProfileModel with a small histogram painted in
 * its last column), and for the selected line its most frequent values ("lstProfileValues")
 * and its histogram drawn large ("chtProfileHistogram").
 *
 * The figures are worked out by a ProfileJob off the user-interface thread, over the rows the
 * grid shows (the filter's rows when one is on), the first time the page is shown and again
 * whenever the rows change while it is shown (when hidden, on its next showing). The job is
 * stopped before the view's table changes, so it never reads a table in change.
 */
class ProfileView : public QWidget
{
    Q_OBJECT

  public:
    explicit ProfileView(ResultsView *view, QWidget *parent = nullptr);
    ~ProfileView() override;

    ColumnProfileModel *profileModel() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QTreeWidget *valueList() const { return m_values; }
    ChartView *histogram() const { return m_histogram; }
    QString statusText() const;
    bool isWorking() const;
    /// Figures are out of date (rows changed since they were worked out, or never done).
    bool isStale() const { return m_stale; }

    /// Works the figures out again from the rows the grid shows now.
    void refresh();

  Q_SIGNALS:
    /// Every column has its figures.
    void profiled();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void buildUi();
    void stop();
    void rowsChanged();
    void onProgress(int columnsDone, int columnCount, qint64 rowsDone, qint64 rowsTotal);
    void onColumnProfiled(const ColumnProfile &profile);
    void onFinished();
    void showDetails();

    ResultsView *m_view;
    ProfileJob *m_job = nullptr;
    ColumnProfileModel *m_model = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QTableView *m_grid = nullptr;
    QTreeWidget *m_values = nullptr;
    ChartView *m_histogram = nullptr;
    bool m_stale = true;
    qint64 m_rows = 0;
    qint64 m_allRows = 0;
};

} // namespace rowcrate
