/*
 * Shows a per-column profile of a results view's table: a grid of column figures, under it the
 * selected column's most frequent values and histogram chart, and a status line with a progress
 * bar. refresh builds one empty profile per grid column, loads it into the model and starts
 * ProfileJob over the rows the filter shows. The job's progressed, columnProfiled and finished
 * signals move the bar, fill the model row by row and write the summary. A reset or row removal in
 * the data model stops the job first and reruns it afterwards: at once when the view is visible,
 * otherwise at the next show through m_stale.
 */
#include "query/widgets/profile_view.h"

#include "core/memory_table.h"
#include "query/column_profile_model.h"
#include "query/column_profiler.h"
#include "query/data_set_table_model.h"
#include "query/profile_job.h"
#include "query/widgets/chart_view.h"
#include "query/widgets/histogram_delegate.h"
#include "query/widgets/results_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace rowcrate
{

namespace
{

// Steps of the progress bar, so progress inside a single column still moves it.
constexpr int kProgressRange = 1000;
// Upper limit in pixels for the figure columns after they are fitted to contents.
constexpr int kMaxFigureWidth = 220;

} // namespace

ProfileView::ProfileView(ResultsView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("tabProfile"));
    m_job = new ProfileJob(this);
    m_model = new ColumnProfileModel(this);
    buildUi();

    connect(m_job, &ProfileJob::progressed, this, &ProfileView::onProgress);
    connect(m_job, &ProfileJob::columnProfiled, this, &ProfileView::onColumnProfiled);
    connect(m_job, &ProfileJob::finished, this, &ProfileView::onFinished);

    // The job reads the table: it stops before any change and starts again after it.
    DataSetTableModel *data = view->model();
    connect(data, &QAbstractItemModel::modelAboutToBeReset, this, &ProfileView::stop);
    connect(data, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ProfileView::stop);
    connect(data, &QAbstractItemModel::modelReset, this, &ProfileView::rowsChanged);
    connect(data, &QAbstractItemModel::rowsRemoved, this, &ProfileView::rowsChanged);
}

// A running job is stopped before the view and its children are destroyed.
ProfileView::~ProfileView()
{
    stop();
}

void ProfileView::buildUi()
{
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblProfileStatus"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("pbProfile"));
    m_progress->setRange(0, kProgressRange);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(160);
    m_progress->hide();
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(4, 2, 4, 2);
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_progress);

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("grdProfile"));
    m_grid->setModel(m_model);
    // The delegate is a child of the grid and is deleted with it.
    m_grid->setItemDelegateForColumn(ColumnProfileModel::ColHistogram,
                                     new HistogramDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Moves the histogram column on screen to where the top-values column sat; the model's column
    // order is unchanged.
    m_grid->horizontalHeader()->moveSection(ColumnProfileModel::ColHistogram,
                                            ColumnProfileModel::ColTopValues);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ProfileView::showDetails);

    m_values = new QTreeWidget;
    m_values->setObjectName(QStringLiteral("lstProfileValues"));
    m_values->setRootIsDecorated(false);
    m_values->setColumnCount(3);
    m_values->setHeaderLabels({tr("Most frequent"), tr("Count"), tr("Share (%)")});
    m_values->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_values->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_histogram = new ChartView;
    m_histogram->setObjectName(QStringLiteral("chtProfileHistogram"));

    auto *details = new QSplitter(Qt::Horizontal);
    details->setObjectName(QStringLiteral("splProfileDetails"));
    details->addWidget(m_values);
    details->addWidget(m_histogram);
    details->setStretchFactor(0, 2);
    details->setStretchFactor(1, 3);
    auto *split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("splProfile"));
    split->addWidget(m_grid);
    split->addWidget(details);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(statusRow);
    layout->addWidget(split, 1);
}

QString ProfileView::statusText() const
{
    return m_status->text();
}

bool ProfileView::isWorking() const
{
    return m_job->isRunning();
}

void ProfileView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Changes that came while hidden are profiled now; an already running job is left to finish.
    if (m_stale && !m_job->isRunning())
        refresh();
}

void ProfileView::stop()
{
    if (!m_job->isRunning())
        return;
    m_job->stop();
    m_progress->hide();
}

void ProfileView::rowsChanged()
{
    m_stale = true;
    if (isVisible())
        refresh();
}

void ProfileView::refresh()
{
    // Any running job is stopped before the table is read again.
    stop();
    const MemoryTable &table = m_view->memData();
    const DataSetTableModel *data = m_view->model();
    std::vector<ColumnProfile> columns;
    std::vector<int> fields;
    for (int c = 0; c < data->columnCount(); ++c) {
        ColumnProfile p;
        p.field = data->fieldAt(c);
        p.name = table.field(p.field).label();
        p.type = table.field(p.field).type;
        columns.push_back(p);
        fields.push_back(p.field);
    }
    // The current row is read before setColumns replaces the rows, then clamped: row 7 with 5
    // columns now becomes row 4.
    const int selected = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
    m_model->setColumns(columns);
    m_stale = false;
    // Shown rows against stored rows; onFinished compares them to mention the filter.
    m_rows = table.rowCount();
    m_allRows = table.storedRowCount();
    if (!columns.empty())
        m_grid->setCurrentIndex(m_model->index(std::min(selected, int(columns.size()) - 1), 0));
    // No column is done yet, so this clears the value list and hides the chart.
    showDetails();
    if (fields.empty()) {
        m_status->setText(tr("The data set has no columns."));
        return;
    }
    m_status->setText(tr("Profiling..."));
    m_progress->setValue(0);
    m_progress->show();
    m_job->start(table, std::move(fields), ColumnProfiler::shownRows(table));
}

void ProfileView::onProgress(int columnsDone, int columnCount, qint64 rowsDone, qint64 rowsTotal)
{
    const double inColumn = rowsTotal > 0 ? double(rowsDone) / double(rowsTotal) : 1.0;
    // Done columns plus the fraction of the current one: 4 columns, 1 done and 500 of 1000 rows
    // gives (1 + 0.5) / 4 * 1000 = 375. The max() guards against a zero column count; the status
    // counts columns from 1.
    m_progress->setValue(int(kProgressRange * (columnsDone + inColumn) / std::max(1, columnCount)));
    m_status->setText(tr("Profiling column %1 of %2...").arg(columnsDone + 1).arg(columnCount));
}

void ProfileView::onColumnProfiled(const ColumnProfile &profile)
{
    m_model->setProfile(profile);
    // The details are refreshed only when the column just profiled is the selected row.
    if (m_grid->currentIndex().isValid() &&
        m_model->profileAt(m_grid->currentIndex().row())->field == profile.field)
        showDetails();
}

void ProfileView::onFinished()
{
    m_progress->hide();
    const QLocale locale;
    // With a filter hiding rows the text reads, for example, "1,234 of 5,000 rows (the rows the
    // filter shows)", digits grouped by the locale.
    const QString rows = m_rows == m_allRows
                             ? tr("%1 rows").arg(locale.toString(m_rows))
                             : tr("%1 of %2 rows (the rows the filter shows)")
                                   .arg(locale.toString(m_rows), locale.toString(m_allRows));
    const int columns = m_model->rowCount();
    m_status->setText((columns == 1 ? tr("1 column, ") : tr("%1 columns, ").arg(columns)) + rows);
    m_grid->resizeColumnsToContents();
    // Long values must not push the small histograms out of sight.
    QHeaderView *header = m_grid->horizontalHeader();
    // The columns from ColMinimum to ColTopValues are capped at kMaxFigureWidth after fitting.
    for (int c = ColumnProfileModel::ColMinimum; c <= ColumnProfileModel::ColTopValues; ++c)
        header->resizeSection(c, std::min(header->sectionSize(c), kMaxFigureWidth));
    Q_EMIT profiled();
}

void ProfileView::showDetails()
{
    m_values->clear();
    const int row = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
    const ColumnProfile *p = m_model->profileAt(row);
    // No selection or an unfinished column leaves the list empty and hides the chart.
    if (!p || !m_model->isDone(row)) {
        m_histogram->setChart({});
        m_histogram->hide();
        return;
    }
    const QLocale locale;
    for (const ValueFrequency &v : p->topValues) {
        // Share of the profiled rows in percent: 25 of 200 shows "12.50"; zero rows gives 0.
        const double share = p->rows > 0 ? 100.0 * double(v.count) / double(p->rows) : 0.0;
        auto *item =
            new QTreeWidgetItem({v.text, locale.toString(v.count), locale.toString(share, 'f', 2)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        m_values->addTopLevelItem(item);
    }
    m_values->resizeColumnToContents(0);
    // A column without histogram bins shows its frequent values but no chart.
    if (p->histogram.isEmpty()) {
        m_histogram->setChart({});
        m_histogram->hide();
        return;
    }
    ChartData chart;
    chart.kind = ChartKind::Histogram;
    chart.title = p->name;
    chart.xTitle = p->name;
    chart.yTitle = tr("rows");
    chart.labels = p->histogram.labels;
    for (const qint64 c : p->histogram.counts)
        chart.values.push_back(double(c));
    chart.upperLabel = p->histogram.upperLabel;
    m_histogram->setChart(std::move(chart));
    m_histogram->show();
}

} // namespace rowcrate
