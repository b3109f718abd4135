/*
 * Builds and wires the query window, then answers the base class's questions about its data sets.
 * The constructor creates the data-set registry, builds the widgets, hands them to the registry,
 * sizes the navigator's columns and restores the stored panel layout. It then connects splitters,
 * result tabs, notes panel, binary viewer and the print, export and find actions to handlers that
 * each act on the current results view. The destructor empties the registry's hooks and cuts every
 * connection into the window before the children go. The remaining methods read row counts, tables
 * and package input out of the registry.
 */
#include "query/widgets/query_window.h"

#include "core/help_topics.h"
#include "core/message_service.h"
#include "packages/table_store.h"
#include "query/cell_notes_export.h"
#include "query/widgets/cell_content_panel.h"
#include "query/widgets/notes_panel.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/header_panel.h"
#include "widgetkit/page_control.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/results_output.h"
#include "widgetkit/sql_editor_defaults.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>

namespace rowcrate
{

QueryWindowBase *QueryWindow::Factory::createQueryWindow(QWidget *parent)
{
    // Every window a factory makes gets its own copy of the factory's Services.
    return new QueryWindow(m_services, parent);
}

// `settings` is already dereferenced to build m_settings before the body's assert runs, so it must
// be set by the caller.
QueryWindow::QueryWindow(const Services &services, QWidget *parent)
    : QueryWindowBase(parent), m_services(services), m_settings(*services.settings)
{
    Q_ASSERT(m_services.settings && m_services.messages);
    setObjectName(QStringLiteral("frmSQL"));
    HelpTopics::setContext(this, HelpTopics::kQueryWindow);
    resize(kInitialSize);

    m_registry = new DataDisplayController(this);
    buildUi();
    // init needs the navigator and the result tabs, which buildUi creates, so it must follow
    // buildUi.
    m_registry->init(m_navigator, m_results);
    // The captions are sized to the widest after each load and "Rows" follows them, 60 wide
    // where there is room; a narrow panel scrolls rather than cutting the captions.
    QHeaderView *header = m_navigator->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    m_registry->setNavigatorRowsWidth(kRowsColumnWidth);
    m_registry->setNavigatorPanel(m_splMain, 1);
    m_navigator->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSQLEditorDefaults(m_sqlEditor, m_services.lexer);
    m_registry->hideMessagesTab();
    applyFontFix(this);
    m_imgDb->setFixedSize(kImageSize, kImageSize); // a picture, not text: it does not scale

    m_notes->outlinePages()->setMinimumHeight(m_pnlNotes->headerHeight());
    // The stored sizes are applied only now, once buildUi has made the splitters they size.
    applyLayout(m_settings.loadQueryWindowLayout());
    m_cellContent->clear();
    // With no results view yet, this leaves "Print results" and "Export..." off.
    updateResultsActions();

    // The notes panel's own splitter is watched too, so the outline height is stored with the
    // window's panels.
    for (QSplitter *splitter : {m_splMain, m_splSql, m_splRight, m_notes->splitter()})
        connect(splitter, &QSplitter::splitterMoved, this, &QueryWindow::storeLayout);
    // A new load can put new results views on the tabs, so they are hooked up again and given the
    // null-marker setting.
    connect(m_registry, &DataDisplayController::valueCountsShown, this, [this] {
        m_registry->sizeNavigatorCaptions();
        attachResultsViewEvents();
        settingsChanged();
    });
    // The notes panel, the cell-content panel and the two actions all follow whichever tab becomes
    // current.
    connect(m_results, &QTabWidget::currentChanged, this, [this] {
        syncNoteCell();
        showCurrentCellContent();
        updateResultsActions();
    });
    connect(m_connections, &QComboBox::currentIndexChanged, this, &QueryWindow::connectionChanged);
    connect(m_notes, &NotesPanel::cellHintChanged, this, [this] {
        // Repainting the current cell lets a changed note mark show at once.
        if (ResultsView *view = currentResultsView())
            view->refreshCurrentCell();
    });
    connect(m_notes, &NotesPanel::jumpRequested, this, [this](int tab, qint64 rowId, int field) {
        ResultsView *view = currentResultsView();
        // A jump is taken only when the note's tab is the one on screen; otherwise it is dropped.
        if (view && m_results->indexOf(view) == tab)
            view->gotoNote(field, rowId);
    });
    connect(m_notes, &NotesPanel::gridFocusRequested, this, [this] {
        if (ResultsView *view = currentResultsView())
            view->grid()->setFocus();
    });
    connect(m_binaryViewer, &BinaryViewer::errorOccurred, this,
            [this](const QString &message) { m_services.messages->showErrorBox(message, {}); });
    connect(m_printAction, &QAction::triggered, this, [this] {
        ResultsView *view = currentResultsView();
        if (!view)
            return;
        // The signal goes out whenever a view is current; the printing itself happens only when an
        // output service was given.
        Q_EMIT printRequested(view);
        if (m_services.output)
            m_services.output->printData(view->memData(), this);
    });
    connect(m_exportAction, &QAction::triggered, this, [this] {
        ResultsView *view = currentResultsView();
        if (!view)
            return;
        Q_EMIT exportRequested(view);
        // The cell notes passed along are only those of this view's tab, together with its
        // data-set notes.
        if (m_services.output)
            m_services.output->exportDataSet(view->memData(),
                                             CellNotesExport::collect(m_notes->cellNotes(),
                                                                      m_results->indexOf(view),
                                                                      view->dataSetNotes()),
                                             this);
    });

    // Ctrl+F belongs to the SQL editor's search.
    m_findFilterAction = new QAction(tr("Find and filter"), this);
    m_findFilterAction->setObjectName(QStringLiteral("actFindFilter"));
    m_findFilterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    // The shortcut fires only while focus is inside this window, so windows on other main-window
    // tabs do not react to it.
    m_findFilterAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_findFilterAction);
    connect(m_findFilterAction, &QAction::triggered, this, [this] {
        if (ResultsView *view = currentResultsView())
            view->showFilterBar();
    });
}

QueryWindow::~QueryWindow()
{
    // The children go after this object's members: nothing they report while going may
    // reach the window.
    m_registry->attachResultsViewEvents([](ResultsView *, int) { return ResultsViewHooks{}; });
    // These are the sorted and filtered connections made in attachResultsViewEvents.
    for (int i = 0; i < m_results->count(); ++i) {
        if (ResultsView *view = DataDisplayController::resultsViewOfTab(m_results->widget(i)))
            view->disconnect(this);
    }
    // The same senders the constructor connected to this window.
    for (QObject *sender : std::initializer_list<QObject *>{
             m_results, m_notes, m_binaryViewer, m_connections, m_splMain, m_splSql, m_splRight,
             m_notes->splitter(), m_printAction, m_exportAction, m_findFilterAction})
        sender->disconnect(this);
}

void QueryWindow::connectionChanged()
{
    if (m_services.lexer)
        attachSqlLexer(m_sqlEditor, m_services.lexer);
    // The picture is drawn at the screen's device pixel ratio, kImageSize logical pixels square.
    m_imgDb->setPixmap(
        AppIcons::pixmap(AppIcons::Picture::PackageWindow, kImageSize, devicePixelRatioF()));
    // The tooltip carries the whole connection name.
    m_connections->setToolTip(m_connections->currentText());
}

void QueryWindow::updateResultsActions()
{
    m_registry->updateResultsActions(m_printAction, m_exportAction);
}

void QueryWindow::settingsChanged()
{
    // Any non-zero value turns the marker on; a missing setting reads as 0, off.
    const bool showNull = m_settings.readSetting(QStringLiteral("ShowNullMarker"), 0) != 0;
    for (int i = 0; i < m_results->count(); ++i) {
        // Tabs without a results view, such as Messages, are skipped.
        if (ResultsView *view = DataDisplayController::resultsViewOfTab(m_results->widget(i)))
            view->setShowNullMarker(showNull);
    }
}

bool QueryWindow::hasVisibleDataSet() const
{
    return m_registry->hasVisibleDataSet();
}

QList<qint64> QueryWindow::dataSetRowCounts() const
{
    const std::vector<qint64> counts = m_registry->dataSetRowCounts();
    // The registry's std::vector is copied into the QList the base class expects.
    return QList<qint64>(counts.begin(), counts.end());
}

const MemoryTable *QueryWindow::dataSetTable(int resultSetId) const
{
    const std::optional<DataSetRef> ref = dataSet(resultSetId);
    // An unknown data-set number gives nullptr.
    return ref ? ref->table : nullptr;
}

std::optional<PackageDataSetInput> QueryWindow::packageInput(int resultSetId, bool includeSql) const
{
    const std::optional<DataSetRef> ref = dataSet(resultSetId);
    // A data set with no results view gives no input at all.
    if (!ref || !ref->view)
        return std::nullopt;
    PackageDataSetInput input;
    input.table = ref->table;
    input.notes = ref->notes;
    if (includeSql)
        input.sql = ref->view->sqlText();
    input.layoutIni = ref->view->columnLayout().toIni();
    // The cell notes are keyed by the data set's tab index, data-set number less one.
    if (m_notes) {
        // For example, data set 2 takes the notes stored under tab 1, each as row identifier,
        // field and text.
        for (const CellNotes::Note &note : m_notes->cellNotes().notesOf(resultSetId - 1))
            input.cellNotes.push_back({note.key.rowId, note.key.field, note.text});
    }
    return input;
}

QWidget *QueryWindow::sqlEditor() const
{
    return m_sqlEditor;
}

void QueryWindow::focusSqlEditor()
{
    m_sqlEditor->setFocus();
}

} // namespace rowcrate
