/*
 * Draws a histogram, bar or line chart from the rows a results grid shows, and saves or copies it.
 * The constructor chooses the first kind and columns. From then on, each combo change, model
 * reset, layout change or row removal calls rebuild(), which recomputes the chart from the shown
 * rows and displays either the chart or an error. m_filling and the signal blockers stop
 * programmatic combo changes from redrawing halfway through. Saving and copying go through
 * m_output, which is the shared system instance.
 */
#include "query/widgets/chart_dialog.h"

#include "core/memory_table.h"
#include "query/chart_builder.h"
#include "query/chart_file_writer.h"
#include "query/column_profiler.h"
#include "query/data_set_table_model.h"
#include "query/widgets/chart_view.h"
#include "query/widgets/results_view.h"
#include "query/widgets/system_chart_output.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/scoped_busy_cursor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace rowcrate
{

ChartDialog::ChartDialog(ResultsView *view, int field, QWidget *parent)
    : QDialog(parent), m_view(view), m_output(&SystemChartOutput::instance())
{
    setObjectName(QStringLiteral("dlgChart"));
    setWindowTitle(tr("Chart"));
    setSizeGripEnabled(true);
    buildUi();
    applyFontFix(this);
    fillColumns();

    const MemoryTable &table = view->memData();
    // A column that can be binned starts as a histogram. Otherwise a bar chart uses the first
    // number column other than the chosen one, or -1 when there is none, which rebuild() reports.
    if (ChartBuilder::canBin(table, field)) {
        setKind(ChartKind::Histogram);
        setFields(field, -1);
    } else {
        int y = -1;
        for (int i = 0; i < m_y->count() && y < 0; ++i) {
            if (m_y->itemData(i).toInt() != field)
                y = m_y->itemData(i).toInt();
        }
        setKind(ChartKind::Bar);
        setFields(field, y);
    }
    // The chart follows the grid: a new filter or sort, or new rows, draw it again.
    DataSetTableModel *model = view->model();
    // A reset may change the columns, so the combos are refilled before drawing; layout changes
    // and removed rows only redraw.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        fillColumns();
        rebuild();
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, &ChartDialog::rebuild);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ChartDialog::rebuild);
    resize(720, 520);
}

void ChartDialog::buildUi()
{
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("cbChartKind"));
    m_kind->addItem(tr("Histogram"), int(ChartKind::Histogram));
    m_kind->addItem(tr("Bar chart"), int(ChartKind::Bar));
    m_kind->addItem(tr("Line chart"), int(ChartKind::Line));
    m_x = new QComboBox;
    m_x->setObjectName(QStringLiteral("cbChartX"));
    m_y = new QComboBox;
    m_y->setObjectName(QStringLiteral("cbChartY"));
    auto *kindLabel = new QLabel(tr("&Chart:"));
    kindLabel->setBuddy(m_kind);
    auto *xLabel = new QLabel(tr("&Column:"));
    xLabel->setBuddy(m_x);
    m_yLabel = new QLabel(tr("&Values:"));
    m_yLabel->setBuddy(m_y);
    for (QComboBox *box : {m_kind, m_x, m_y}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Any combo change redraws, except while setFields() sets both combos, which would draw
        // with a half-updated pair.
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                rebuild();
        });
    }

    auto *choices = new QHBoxLayout;
    for (QWidget *w :
         std::initializer_list<QWidget *>{kindLabel, m_kind, xLabel, m_x, m_yLabel, m_y})
        choices->addWidget(w);
    choices->addStretch(1);

    m_chart = new ChartView;
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("lblChartError"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_save = buttons->addButton(tr("&Save..."), QDialogButtonBox::ActionRole);
    m_save->setObjectName(QStringLiteral("btnChartSave"));
    m_copy = buttons->addButton(tr("C&opy"), QDialogButtonBox::ActionRole);
    m_copy->setObjectName(QStringLiteral("btnChartCopy"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    connect(m_save, &QPushButton::clicked, this, &ChartDialog::save);
    connect(m_copy, &QPushButton::clicked, this, &ChartDialog::copy);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_error);
    layout->addWidget(m_chart, 1);
    layout->addWidget(buttons);
}

// Refills both combos in grid column order, keeping the selection when its field is still there,
// and offers only number columns as values. Signals are blocked, so clearing does not redraw.
void ChartDialog::fillColumns()
{
    if (!m_view)
        return;
    const int x = xField();
    const int y = yField();
    const QSignalBlocker blockX(m_x);
    const QSignalBlocker blockY(m_y);
    m_x->clear();
    m_y->clear();
    const MemoryTable &table = m_view->memData();
    const DataSetTableModel *model = m_view->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        const int field = model->fieldAt(c);
        const QString label = table.field(field).label();
        m_x->addItem(label, field);
        if (ChartBuilder::isNumber(table, field))
            m_y->addItem(label, field);
    }
    // A vanished X field falls back to the first column; a vanished Y field leaves no selection,
    // which rebuild() reports.
    m_x->setCurrentIndex(std::max(0, m_x->findData(x)));
    m_y->setCurrentIndex(m_y->findData(y));
}

ChartKind ChartDialog::kind() const
{
    return ChartKind(m_kind->currentData().toInt());
}

void ChartDialog::setKind(ChartKind kind)
{
    m_kind->setCurrentIndex(m_kind->findData(int(kind)));
}

int ChartDialog::xField() const
{
    // Item data is the table field index, not the grid column position.
    return m_x->currentIndex() < 0 ? -1 : m_x->currentData().toInt();
}

int ChartDialog::yField() const
{
    return m_y->currentIndex() < 0 ? -1 : m_y->currentData().toInt();
}

void ChartDialog::setFields(int x, int y)
{
    m_filling = true;
    m_x->setCurrentIndex(m_x->findData(x));
    m_y->setCurrentIndex(m_y->findData(y));
    m_filling = false;
    rebuild();
}

const ChartData &ChartDialog::chart() const
{
    return m_chart->chart();
}

QString ChartDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void ChartDialog::rebuild()
{
    const bool histogram = kind() == ChartKind::Histogram;
    // Histograms use only the X column, so the values combo is disabled for them.
    m_yLabel->setEnabled(!histogram);
    m_y->setEnabled(!histogram);
    ChartData data;
    QString error;
    bool ok = false;
    if (!m_view) {
        error = tr("The data set is gone.");
    } else if (xField() < 0) {
        error = tr("Choose a column.");
    } else {
        const ScopedBusyCursor busy;
        const MemoryTable &table = m_view->memData();
        // Only the rows the grid shows, after its filter, so the chart matches what the user sees.
        const std::vector<uint32_t> rows = ColumnProfiler::shownRows(table);
        if (histogram)
            ok = ChartBuilder::histogram(table, xField(), rows, data, &error);
        else if (yField() < 0)
            error = tr("The data set has no column of numbers to draw.");
        else
            ok = ChartBuilder::series(table, xField(), yField(), rows, kind(), data, &error);
    }
    // On failure the chart is replaced by an empty one and Save and Copy are disabled, so neither
    // acts on a stale chart.
    m_error->setText(ok ? QString() : error);
    m_error->setHidden(ok);
    m_save->setEnabled(ok);
    m_copy->setEnabled(ok);
    m_chart->setChart(ok ? std::move(data) : ChartData());
    setWindowTitle(ok ? tr("Chart - %1").arg(chart().title) : tr("Chart"));
}

QString ChartDialog::suggestedFileName() const
{
    // Each run of characters other than word characters, hyphens and spaces becomes one
    // underscore, e.g. "Sales/Region" becomes "Sales_Region"; a blank result becomes "chart",
    // saved as .png in the home folder.
    static const QRegularExpression unsafe(QStringLiteral("[^\\w\\- ]+"));
    QString name = chart().title;
    name.replace(unsafe, QStringLiteral("_"));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("chart");
    return QDir::home().filePath(name.trimmed() + QStringLiteral(".png"));
}

bool ChartDialog::saveTo(const QString &path)
{
    QString error;
    const ScopedBusyCursor busy;
    if (ChartFileWriter::save(chart(), path, &error, ChartFileWriter::kDefaultSize, font()))
        return true;
    // The failure is shown to the user here as well as returned.
    m_output->showError(this, error);
    return false;
}

void ChartDialog::save()
{
    // Guards direct calls; the button is already disabled while there is no chart.
    if (chart().isEmpty())
        return;
    const QString path = m_output->saveFileName(this, suggestedFileName());
    if (!path.isEmpty())
        saveTo(path);
}

void ChartDialog::copy()
{
    // Renders at the same default size and font as a saved file.
    if (!chart().isEmpty())
        m_output->copyImage(ChartFileWriter::image(chart(), ChartFileWriter::kDefaultSize, font()));
}

} // namespace rowcrate
