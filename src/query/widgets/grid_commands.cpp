/*
 * Builds the actions and the two context menus of a results grid, and turns the grid's cell
 * selection into clipboard text. The constructor creates the actions, wires each one to a slot or
 * lambda, and fills the cell menu and the header menu. It also switches the grid and its
 * horizontal header to custom context menus, so right clicks reach showCellMenu and
 * showHeaderMenu. showHeaderMenu records the logical column under the mouse in m_menuColumn, which
 * the fit, count and chart actions read when they fire later. Copying maps the selection's model
 * columns to the header's on-screen order and hands runs of adjacent shown columns to
 * SelectionText::build.
 */
#include "query/widgets/grid_commands.h"

#include "query/data_set_table_model.h"
#include "query/selection_text.h"
#include "query/widgets/chart_dialog.h"
#include "query/widgets/results_view.h"
#include "widgetkit/scoped_busy_cursor.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include <algorithm>

namespace rowcrate
{

namespace
{

// The action is parented to parent, so it is deleted with it; name becomes its object name.
QAction *makeAction(QObject *parent, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

GridCommands::GridCommands(ResultsView *view) : QObject(view), m_view(view), m_grid(view->grid())
{
    m_copy = makeAction(this, "actCopyCells", tr("Copy"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copyWithHeaders = makeAction(this, "actCopyWithHeaders", tr("Copy with headers"));
    m_selectAll = makeAction(this, "actSelectAllCells", tr("Select all"));
    m_selectAll->setShortcut(QKeySequence::SelectAll);
    m_fitColumn = makeAction(this, "actFitColumn", tr("Fit column to contents"));
    m_fitAll = makeAction(this, "actFitAllColumns", tr("Fit all columns"));
    m_countValues = makeAction(this, "actCountValues", tr("Count values"));
    m_chart = makeAction(this, "actChart", tr("Chart..."));
    // The keys work while the grid has the focus, and only there.
    for (QAction *action : {m_copy, m_selectAll}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        m_grid->addAction(action);
    }

    // The same copy() serves both actions; the flag only decides whether the header labels go
    // first.
    connect(m_copy, &QAction::triggered, this, [this] { copy(false); });
    connect(m_copyWithHeaders, &QAction::triggered, this, [this] { copy(true); });
    connect(m_selectAll, &QAction::triggered, m_grid, &QTableView::selectAll);
    // m_menuColumn is written only by showHeaderMenu; -1 means the click fell outside every
    // section, and then the action does nothing.
    connect(m_fitColumn, &QAction::triggered, this, [this] {
        if (m_menuColumn >= 0)
            m_view->sizeColumnToContent(m_menuColumn);
    });
    connect(m_fitAll, &QAction::triggered, m_view, &ResultsView::sizeColumnsToContent);
    // fieldAt turns the grid's logical column into the data set's field index, which is what
    // listeners receive.
    connect(m_countValues, &QAction::triggered, this, [this] {
        if (m_menuColumn >= 0)
            Q_EMIT countValuesRequested(m_view->model()->fieldAt(m_menuColumn));
    });
    connect(m_chart, &QAction::triggered, this, [this] {
        if (m_menuColumn >= 0)
            openChart(m_view->model()->fieldAt(m_menuColumn));
    });

    // Both menus are children of the grid, so they live exactly as long as it does.
    m_cellMenu = new QMenu(m_grid);
    m_cellMenu->setObjectName(QStringLiteral("popupGrid"));
    m_cellMenu->addAction(m_copy);
    m_cellMenu->addAction(m_copyWithHeaders);
    m_cellMenu->addSeparator();
    m_cellMenu->addAction(m_selectAll);
    m_headerMenu = new QMenu(m_grid);
    m_headerMenu->setObjectName(QStringLiteral("popupGridHeader"));
    m_headerMenu->addAction(m_fitColumn);
    m_headerMenu->addAction(m_fitAll);
    m_headerMenu->addSeparator();
    m_headerMenu->addAction(m_countValues);
    m_headerMenu->addAction(m_chart);

    // With this policy a right click emits customContextMenuRequested; for a scroll area such as
    // the grid the position is in viewport coordinates, hence the viewport mapping in the
    // handlers.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &GridCommands::showCellMenu);
    QHeaderView *header = m_grid->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &GridCommands::showHeaderMenu);
}

QString GridCommands::selectedText(bool withHeaders) const
{
    const QHeaderView *header = m_grid->horizontalHeader();
    const DataSetTableModel *model = m_view->model();
    // On-screen columns that are shown, and where each model column sits among them.
    std::vector<int> fields;
    QStringList labels;
    // For each model column, its place among the shown columns in on-screen order, or -1 when
    // hidden. Example: header order 2,0,3,1 with column 3 hidden gives fields [f2,f0,f1] and
    // shownAt [1,2,0,-1].
    std::vector<int> shownAt(static_cast<size_t>(model->columnCount()), -1);
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        shownAt[static_cast<size_t>(column)] = static_cast<int>(fields.size());
        fields.push_back(model->fieldAt(column));
        labels << model->headerData(column, Qt::Horizontal).toString();
    }

    std::vector<SelectionText::Block> blocks;
    const QItemSelection selection = m_grid->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        // A range of model columns may be split on screen by moved columns: one block per run
        // of adjacent on-screen columns.
        std::vector<int> positions;
        for (int column = range.left(); column <= range.right(); ++column) {
            if (shownAt[static_cast<size_t>(column)] >= 0)
                positions.push_back(shownAt[static_cast<size_t>(column)]);
        }
        // Continuing the example: a range over model columns 1..2 gives positions [2,0], sorted
        // [0,2], so two blocks 0..0 and 2..2; columns 0..1 give [1,2] and one block 1..2.
        std::sort(positions.begin(), positions.end());
        for (size_t i = 0; i < positions.size();) {
            size_t j = i;
            while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1)
                ++j;
            blocks.push_back({range.top(), range.bottom(), positions[i], positions[j]});
            i = j + 1;
        }
    }
    // Block column bounds are positions in fields and labels, not model columns.
    return SelectionText::build(m_view->memData(), fields, blocks, withHeaders, labels);
}

void GridCommands::copy(bool withHeaders)
{
    // The busy cursor stays up while the text is built; an empty result leaves the clipboard as it
    // was.
    const ScopedBusyCursor busy;
    const QString text = selectedText(withHeaders);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

ChartDialog *GridCommands::openChart(int field)
{
    // The view owns the dialog and WA_DeleteOnClose deletes it when closed, so the returned
    // pointer is only valid until the user closes the window; show() is non-modal and returns at
    // once.
    auto *dialog = new ChartDialog(m_view, field, m_view);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

void GridCommands::showCellMenu(const QPoint &at)
{
    m_cellMenu->popup(m_grid->viewport()->mapToGlobal(at));
}

void GridCommands::showHeaderMenu(const QPoint &at)
{
    QHeaderView *header = m_grid->horizontalHeader();
    // logicalIndexAt gives -1 past the last section, which disables the three per-column actions
    // for this opening.
    m_menuColumn = header->logicalIndexAt(at);
    for (QAction *action : {m_fitColumn, m_countValues, m_chart})
        action->setEnabled(m_menuColumn >= 0);
    m_headerMenu->popup(header->viewport()->mapToGlobal(at));
}

} // namespace rowcrate
