#include "query/widgets/query_window.h"

#include "core/freed_memory.h"
#include "core/help_topics.h"
#include "core/load_progress.h"
#include "core/message_service.h"
#include "core/row_identifier.h"
#include "packages/package_reader.h"
#include "packages/table_store.h"
#include "query/cell_notes_export.h"
#include "query/current_statement.h"
#include "query/data_set_table_model.h"
#include "query/large_object.h"
#include "query/widgets/cell_content_panel.h"
#include "query/widgets/notes_panel.h"
#include "query/widgets/query_progress_dialog.h"
#include "sqleditor/script_file.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/header_panel.h"
#include "widgetkit/page_control.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/results_output.h"
#include "widgetkit/scoped_busy_cursor.h"
#include "widgetkit/scoped_updates_suspended.h"
#include "widgetkit/script_save_prompter.h"
#include "widgetkit/script_saved_event.h"
#include "widgetkit/sql_editor_defaults.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace rowcrate
{

namespace
{

/// What a data set without a table shows: no columns, no rows, but the identifier a results
/// view needs.
MemoryTable emptyDataSetTable()
{
    MemoryTable table;
    table.setFields({FieldDef::of(kRowIdentifierField.toString(), FieldType::AutoInc)});
    return table;
}

/// Lines as a text file holds them: a final line break ends the last line, it does not start
/// an empty one.
QStringList textLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

HeaderPanel *makeHeaderPanel(const char *name, const QString &caption)
{
    auto *panel = new HeaderPanel;
    panel->setObjectName(QLatin1String(name));
    panel->setCaption(caption);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    return panel;
}

QSplitter *makeSplitter(Qt::Orientation orientation, const char *name)
{
    auto *splitter = new QSplitter(orientation);
    splitter->setObjectName(QLatin1String(name));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(5);
    return splitter;
}

} // namespace

QueryWindowBase *QueryWindow::Factory::createQueryWindow(QWidget *parent)
{
    return new QueryWindow(m_services, parent);
}

QueryWindow::QueryWindow(const Services &services, QWidget *parent)
    : QueryWindowBase(parent), m_services(services), m_settings(*services.settings)
{
    Q_ASSERT(m_services.settings && m_services.messages);
    setObjectName(QStringLiteral("frmSQL"));
    HelpTopics::setContext(this, HelpTopics::kQueryWindow);
    resize(kInitialSize);

    m_registry = new DataDisplayController(this);
    buildUi();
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
    applyLayout(m_settings.loadQueryWindowLayout());
    m_cellContent->clear();
    updateResultsActions();

    for (QSplitter *splitter : {m_splMain, m_splSql, m_splRight, m_notes->splitter()})
        connect(splitter, &QSplitter::splitterMoved, this, &QueryWindow::storeLayout);
    connect(m_registry, &DataDisplayController::valueCountsShown, this, [this] {
        m_registry->sizeNavigatorCaptions();
        attachResultsViewEvents();
        settingsChanged();
    });
    connect(m_results, &QTabWidget::currentChanged, this, [this] {
        syncNoteCell();
        showCurrentCellContent();
        updateResultsActions();
    });
    connect(m_connections, &QComboBox::currentIndexChanged, this, &QueryWindow::connectionChanged);
    connect(m_notes, &NotesPanel::cellHintChanged, this, [this] {
        if (ResultsView *view = currentResultsView())
            view->refreshCurrentCell();
    });
    connect(m_notes, &NotesPanel::jumpRequested, this, [this](int tab, qint64 rowId, int field) {
        ResultsView *view = currentResultsView();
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
        Q_EMIT printRequested(view);
        if (m_services.output)
            m_services.output->printData(view->memData(), this);
    });
    connect(m_exportAction, &QAction::triggered, this, [this] {
        ResultsView *view = currentResultsView();
        if (!view)
            return;
        Q_EMIT exportRequested(view);
        if (m_services.output)
            m_services.output->exportDataSet(
                view->memData(),
                CellNotesExport::collect(m_notes->cellNotes(), m_results->indexOf(view),
                                         view->dataSetNotes()),
                this);
    });

    // Ctrl+F belongs to the SQL editor's search.
    m_findFilterAction = new QAction(tr("Find and filter"), this);
    m_findFilterAction->setObjectName(QStringLiteral("actFindFilter"));
    m_findFilterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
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
    for (int i = 0; i < m_results->count(); ++i) {
        if (ResultsView *view = DataDisplayController::resultsViewOfTab(m_results->widget(i)))
            view->disconnect(this);
    }
    for (QObject *sender : std::initializer_list<QObject *>{
             m_results, m_notes, m_binaryViewer, m_connections, m_splMain, m_splSql, m_splRight,
             m_notes->splitter(), m_printAction, m_exportAction, m_findFilterAction})
        sender->disconnect(this);
}

void QueryWindow::buildUi()
{
    m_splSql = makeSplitter(Qt::Vertical, "splSQL");
    m_splSql->addWidget(buildSqlPanel());
    m_splSql->addWidget(buildResultsPanel());
    m_splSql->setStretchFactor(0, 0);
    m_splSql->setStretchFactor(1, 1);

    m_splMain = makeSplitter(Qt::Horizontal, "splMain");
    m_splMain->addWidget(m_splSql);
    m_splMain->addWidget(buildRightPanel());
    m_splMain->setStretchFactor(0, 1);
    m_splMain->setStretchFactor(1, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splMain);
}

QWidget *QueryWindow::buildSqlPanel()
{
    m_pnlSql = new QWidget;
    m_pnlSql->setObjectName(QStringLiteral("pnlSQL"));
    // The connection row always stays in view above the editor.
    m_pnlSql->setMinimumHeight(kConnectionRowHeight);

    m_pnlConnections = new QWidget(m_pnlSql);
    m_pnlConnections->setObjectName(QStringLiteral("pnlConnections"));
    m_pnlConnections->setFixedHeight(kConnectionRowHeight);
    m_lblConnections = new QLabel(tr("&Connection"), m_pnlConnections);
    m_lblConnections->setObjectName(QStringLiteral("lblConnections"));
    m_connections = new QComboBox(m_pnlConnections);
    m_connections->setObjectName(QStringLiteral("cbConnections"));
    m_connections->setEditable(false);
    m_connections->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_lblConnections->setBuddy(m_connections);
    m_imgDb = new QLabel(m_pnlConnections);
    m_imgDb->setObjectName(QStringLiteral("imgDB"));
    m_imgDb->setFixedSize(kImageSize, kImageSize);
    auto *row = new QGridLayout(m_pnlConnections);
    row->setContentsMargins(4, 3, 4, 4);
    row->setHorizontalSpacing(6);
    row->setVerticalSpacing(2);
    row->addWidget(m_lblConnections, 0, 0, 1, 2);
    row->addWidget(m_connections, 1, 0);
    row->addWidget(m_imgDb, 1, 1, Qt::AlignVCenter);

    m_sqlEditor = new QsciScintilla(m_pnlSql);
    m_sqlEditor->setObjectName(QStringLiteral("mmSQL"));

    auto *layout = new QVBoxLayout(m_pnlSql);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pnlConnections);
    layout->addWidget(m_sqlEditor, 1);
    return m_pnlSql;
}

QWidget *QueryWindow::buildResultsPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlResults"));

    m_printAction = new QAction(tr("Print results"), this);
    m_printAction->setObjectName(QStringLiteral("actPrintGrid"));
    m_printAction->setToolTip(tr("Print"));
    m_printAction->setEnabled(false);
    m_exportAction = new QAction(tr("Export..."), this);
    m_exportAction->setObjectName(QStringLiteral("actExport"));
    m_exportAction->setToolTip(tr("Export"));
    // Set explicitly, or tool buttons drop the "..." of the caption.
    m_exportAction->setIconText(m_exportAction->text());
    auto *toolBar = new QToolBar(panel);
    toolBar->setObjectName(QStringLiteral("tbResults"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(m_printAction);
    toolBar->addAction(m_exportAction);
    // Raised buttons: flat text on a toolbar reads as a label, not as something to press.
    for (QAction *action : {m_printAction, m_exportAction}) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
            button->setAutoRaise(false);
    }

    m_results = new PageControl(kResultsTabHeight, panel);
    m_results->setObjectName(QStringLiteral("pgcResults"));
    m_results->setIconSize(QSize(16, 16));
    m_tabMessages = new QWidget;
    m_tabMessages->setObjectName(QStringLiteral("tabMessages"));
    m_messages = new QTextEdit(m_tabMessages);
    m_messages->setObjectName(QStringLiteral("mmMessages"));
    m_messages->setReadOnly(true);
    m_messages->setLineWrapMode(QTextEdit::NoWrap);
    auto *messagesLayout = new QVBoxLayout(m_tabMessages);
    messagesLayout->setContentsMargins(0, 0, 0, 0);
    messagesLayout->addWidget(m_messages);
    m_results->addTab(m_tabMessages, AppIcons::icon(AppIcons::Picture::Error), tr(" Messages"));

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_results, 1);
    return panel;
}

QWidget *QueryWindow::buildRightPanel()
{
    m_pnlResultsList = makeHeaderPanel("pnlResultsList", tr("Query results"));
    m_navigator = new QTreeWidget;
    m_navigator->setObjectName(QStringLiteral("lvNavigator"));
    m_navigator->setRootIsDecorated(false);
    m_navigator->setUniformRowHeights(true);
    m_navigator->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_navigator->setSelectionMode(QAbstractItemView::SingleSelection);
    m_navigator->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_navigator->setFrameShape(QFrame::NoFrame);
    m_pnlResultsList->bodyLayout()->addWidget(m_navigator);

    m_pnlNotes = makeHeaderPanel("pnlNotes", tr("Notes"));
    HelpTopics::setContext(m_pnlNotes, HelpTopics::kNotesPanel);
    m_notes = new NotesPanel;
    m_pnlNotes->bodyLayout()->addWidget(m_notes);

    m_pnlHexViewer = makeHeaderPanel("pnlHexViewer", tr("Image viewer"));
    HelpTopics::setContext(m_pnlHexViewer, HelpTopics::kImageViewer);
    m_binaryViewer = new BinaryViewer;
    m_binaryViewer->setTempFileRegistrar(m_services.registerTempFile);
    if (m_services.linkOpener)
        m_binaryViewer->setLinkOpener(m_services.linkOpener);
    if (m_services.saveDialog)
        m_binaryViewer->setSaveDialog(m_services.saveDialog);
    auto *toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("tbBinary"));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(m_binaryViewer->openAction());
    toolBar->addAction(m_binaryViewer->saveAction());
    m_pnlHexViewer->bodyLayout()->addWidget(toolBar);
    m_cellContent = new CellContentPanel(m_binaryViewer);
    m_pnlHexViewer->bodyLayout()->addWidget(m_cellContent, 1);

    m_splRight = makeSplitter(Qt::Vertical, "splRight");
    m_splRight->addWidget(m_pnlResultsList);
    m_splRight->addWidget(m_pnlNotes);
    m_splRight->addWidget(m_pnlHexViewer);
    m_splRight->setStretchFactor(0, 0);
    m_splRight->setStretchFactor(1, 1);
    m_splRight->setStretchFactor(2, 0);

    m_pnlRight = new QWidget;
    m_pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *layout = new QVBoxLayout(m_pnlRight);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splRight);
    return m_pnlRight;
}

void QueryWindow::applyLayout(const QueryWindowLayout &layout)
{
    // The panels that fill take what the others leave; these sizes count for the window's
    // initial size, and only the filling panels change when it is resized.
    const int handle = m_splMain->handleWidth();
    const int height = kInitialSize.height();
    m_splMain->setSizes(
        {std::max(1, kInitialSize.width() - layout.pnlRightWidth - handle), layout.pnlRightWidth});
    m_splSql->setSizes({layout.pnlSQLHeight, std::max(1, height - layout.pnlSQLHeight - handle)});
    const int notesHeight =
        std::max(1, height - layout.pnlResultsListHeight - layout.pnlHexViewerHeight - 2 * handle);
    m_splRight->setSizes({layout.pnlResultsListHeight, notesHeight, layout.pnlHexViewerHeight});
    const int outline = layout.pgcNotesOutlineHeight < kMinOutlineHeight
                            ? notesHeight / 2
                            : layout.pgcNotesOutlineHeight;
    m_notes->setOutlineHeight(outline);
}

QueryWindowLayout QueryWindow::currentLayout() const
{
    QueryWindowLayout layout;
    layout.pnlSQLHeight = m_splSql->sizes().value(0);
    layout.pnlRightWidth = m_splMain->sizes().value(1);
    const QList<int> right = m_splRight->sizes();
    layout.pnlResultsListHeight = right.value(0);
    layout.pnlHexViewerHeight = right.value(2);
    layout.pgcNotesOutlineHeight = m_notes->outlineHeight();
    return layout;
}

void QueryWindow::storeLayout()
{
    m_settings.saveQueryWindowLayout(currentLayout());
}

void QueryWindow::connectionChanged()
{
    if (m_services.lexer)
        attachSqlLexer(m_sqlEditor, m_services.lexer);
    m_imgDb->setPixmap(
        AppIcons::pixmap(AppIcons::Picture::PackageWindow, kImageSize, devicePixelRatioF()));
    m_connections->setToolTip(m_connections->currentText());
}

void QueryWindow::updateResultsActions()
{
    m_registry->updateResultsActions(m_printAction, m_exportAction);
}

void QueryWindow::syncNoteCell()
{
    ResultsView *view = currentResultsView();
    if (!view) {
        m_notes->setCurrentCell(-1, -1, -1, false);
        return;
    }
    const qint64 row = view->currentRowIdentifier();
    const int field = view->selectedColumn();
    m_notes->setCurrentCell(m_results->indexOf(view), row, field, row >= 0 && field >= 0);
}

void QueryWindow::showCurrentCellContent()
{
    ResultsView *view = currentResultsView();
    if (view)
        showCellContent(view, view->selectedColumn(), view->grid()->currentIndex().row());
    else
        m_cellContent->clear();
}

void QueryWindow::showCellContent(ResultsView *view, int field, qsizetype row)
{
    if (m_packageLoading || view != currentResultsView())
        return;
    m_cellContent->showCell(view->memData(), row, field);
}

ResultsViewHooks QueryWindow::hooksFor(ResultsView *view)
{
    ResultsViewHooks hooks;
    hooks.afterRowChange = [this, view](qint64) {
        if (view == currentResultsView() && !m_packageLoading)
            syncNoteCell();
    };
    // Hints are looked up under the view's own tab, so a view never shows another's marks.
    const int tab = m_results->indexOf(view);
    hooks.cellHint = [this, tab](qint64 rowId, int field) {
        return m_notes->cellNotes().hint({tab, rowId, field});
    };
    hooks.cellSelected = [this, view](int field, qsizetype row) {
        if (view != currentResultsView() || m_packageLoading)
            return;
        syncNoteCell();
        showCellContent(view, field, row);
    };
    hooks.cellDoubleClicked = [this](int, qsizetype) { m_binaryViewer->openContentIfNotEmpty(); };
    return hooks;
}

void QueryWindow::settingsChanged()
{
    const bool showNull = m_settings.readSetting(QStringLiteral("ShowNullMarker"), 0) != 0;
    for (int i = 0; i < m_results->count(); ++i) {
        if (ResultsView *view = DataDisplayController::resultsViewOfTab(m_results->widget(i)))
            view->setShowNullMarker(showNull);
    }
}

void QueryWindow::attachResultsViewEvents()
{
    m_registry->attachResultsViewEvents([this](ResultsView *view, int) { return hooksFor(view); });
    settingsChanged();
    // A sort shows another row under the selected cell without moving the selection.
    for (int i = 0; i < m_results->count(); ++i) {
        ResultsView *view = DataDisplayController::resultsViewOfTab(m_results->widget(i));
        if (!view)
            continue;
        view->disconnect(this);
        const auto rowsMoved = [this, view] {
            if (view != currentResultsView())
                return;
            syncNoteCell();
            showCurrentCellContent();
        };
        connect(view, &ResultsView::sorted, this, rowsMoved);
        connect(view, &ResultsView::filtered, this, rowsMoved);
    }
}

bool QueryWindow::hasVisibleDataSet() const
{
    return m_registry->hasVisibleDataSet();
}

QList<qint64> QueryWindow::dataSetRowCounts() const
{
    const std::vector<qint64> counts = m_registry->dataSetRowCounts();
    return QList<qint64>(counts.begin(), counts.end());
}

const MemoryTable *QueryWindow::dataSetTable(int resultSetId) const
{
    const std::optional<DataSetRef> ref = dataSet(resultSetId);
    return ref ? ref->table : nullptr;
}

std::optional<PackageDataSetInput> QueryWindow::packageInput(int resultSetId, bool includeSql) const
{
    const std::optional<DataSetRef> ref = dataSet(resultSetId);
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
        for (const CellNotes::Note &note : m_notes->cellNotes().notesOf(resultSetId - 1))
            input.cellNotes.push_back({note.key.rowId, note.key.field, note.text});
    }
    return input;
}

void QueryWindow::toggleNotesFocus()
{
    ResultsView *view = currentResultsView();
    m_notes->toggleFocus(view ? view->grid() : nullptr);
}

bool QueryWindow::notesChangedSinceLoad() const
{
    return m_notes->cellNotes().changedSinceMark();
}

QWidget *QueryWindow::sqlEditor() const
{
    return m_sqlEditor;
}

void QueryWindow::focusSqlEditor()
{
    m_sqlEditor->setFocus();
}

void QueryWindow::loadScript(const QString &fileName)
{
    ScriptFile::Content content;
    QString error;
    if (!ScriptFile::read(fileName, content, error)) {
        m_services.messages->showErrorBox(
            tr("Error loading SQL script."),
            tr("File name: %1\r\n\r\nError: %2").arg(fileName, error));
        return;
    }
    m_sqlEditor->setText(content.text);
    m_sqlEditor->setCursorPosition(0, 0);
    m_scriptFileName = fileName;
}

void QueryWindow::saveScript()
{
    if (m_scriptFileName.isEmpty())
        saveScriptAs();
    else
        writeScript(m_scriptFileName);
}

void QueryWindow::saveScriptAs()
{
    if (!m_services.scriptSavePrompter)
        return;
    const QString fileName = m_services.scriptSavePrompter->saveScriptFile(this);
    if (fileName.isEmpty())
        return;
    m_scriptFileName = fileName;
    // The main window moves the name to the front of its recent scripts once this command has
    // returned.
    if (writeScript(fileName))
        ScriptSavedEvent::post(window(), fileName);
}

bool QueryWindow::writeScript(const QString &fileName)
{
    QString error;
    if (ScriptFile::write(fileName, m_sqlEditor->text(), error))
        return true;
    m_services.messages->showErrorBox(tr("Error saving SQL script."),
                                      tr("File name: %1\r\n\r\nError: %2").arg(fileName, error));
    return false;
}

QString QueryWindow::commentBlock(const QString &comments)
{
    const QStringList lines = textLines(comments);
    if (lines.isEmpty())
        return {};
    // A "*/" in the comments would end the block early and leave the rest to run as SQL:
    // such comments are shown unchanged as line comments instead.
    if (comments.contains(QLatin1String("*/"))) {
        QStringList commented;
        for (const QString &line : lines)
            commented << QStringLiteral("--\t") + line;
        return commented.join(QLatin1Char('\n'));
    }
    QStringList block{QStringLiteral("/*")};
    for (const QString &line : lines)
        block << QLatin1Char('\t') + line;
    block << QStringLiteral("*/");
    return block.join(QLatin1Char('\n'));
}

void QueryWindow::reportLoadError(const QString &fileName, const QString &error)
{
    m_services.messages->showErrorBox(tr("Error opening data file."),
                                      tr("File name: %1 \r\n\r\nError: %2").arg(fileName, error));
}

void QueryWindow::finishDataSets()
{
    m_registry->sizeNavigatorCaptions();
    m_registry->hideMessagesTab();
    if (m_results->count() >= 2)
        m_results->setCurrentIndex(0);
}

void QueryWindow::showConnectedFile(const QString &fileName)
{
    m_connections->clear();
    m_lblConnections->setText(tr("File name"));
    m_connections->addItem(QFileInfo(fileName).absoluteFilePath());
    m_connections->setCurrentIndex(0);
}

void QueryWindow::loadPackage(const QString &fileName, const QByteArray &password)
{
    {
        m_packageLoading = true;
        m_notes->setPackageLoading(true);
        const auto cleared = qScopeGuard([this] {
            m_packageLoading = false;
            m_notes->setPackageLoading(false);
        });
        readPackage(fileName, password);
        attachResultsViewEvents();
        m_results->update();
        QCoreApplication::processEvents();
        showConnectedFile(fileName);
        m_packageLoaded = true;
    }
    m_notes->cellNotes().markUnchanged();
    syncNoteCell();
    showCurrentCellContent();
    updateResultsActions();
}

void QueryWindow::readPackage(const QString &fileName, const QByteArray &password)
{
    QString error;
    if (!m_store)
        m_store = TableStore::create(&error);
    if (!m_store) {
        reportLoadError(fileName, error);
        return;
    }

    LoadProgress *progress = m_services.loadProgress;
    bool begun = false;
    int dataSetCount = 0;
    int dataSetsRead = 0;
    QStringList missingTables;
    QString addError;
    PackageReader::Extras extras;
    PackageReader::Callbacks callbacks;
    callbacks.summaryRead = [progress, &begun, &dataSetCount](int count) {
        begun = true;
        dataSetCount = count;
        if (progress)
            progress->begin(count);
    };
    if (progress) // counting the rows costs a pass over each table's pages
        callbacks.rowsCounted = [progress](qint64 rows) { progress->totalRows(rows); };
    callbacks.dataSetStarted = [progress](int position, const QString &tableName) {
        if (progress)
            progress->dataSet(position, tableName);
    };
    callbacks.progress = [progress](int, qint64 rowsRead) {
        if (progress)
            progress->rows(rowsRead);
        // Keeps the window painted during long reads; input waits, so nothing can act on a
        // half-filled window.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !(progress && progress->cancelRequested());
    };
    callbacks.stopRequested = [progress] { return progress && progress->cancelRequested(); };
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    callbacks.unpacking = [progress, &sinceEvents](qint64 done, qint64 total) {
        if (progress)
            progress->unpacking(done, total);
        // As between rows: the window stays painted and a request to end the program is seen.
        if (sinceEvents.elapsed() >= 100) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.start();
        }
        return !(progress && progress->cancelRequested());
    };
    callbacks.dataSetRead = [&](PackageDataSet &dataSet) {
        // A data set without its table still takes its tab, so later data sets keep their
        // numbers and their cell notes.
        MemoryTable table = dataSet.hasTable ? std::move(dataSet.table) : emptyDataSetTable();
        if (!dataSet.hasTable)
            missingTables << dataSet.tableName;
        ++dataSetsRead;
        return m_registry->addPackageDataSet(
            dataSet.position, std::move(table), dataSet.hasSql ? dataSet.sql : QString(),
            dataSet.notes, dataSet.hasLayout ? dataSet.layoutIni : QByteArray(), &addError);
    };

    PackageReader::Result result;
    {
        const ScopedUpdatesSuspended suspended(m_results);
        const auto ended = qScopeGuard([progress, &begun] {
            if (progress && begun)
                progress->end();
        });
        result = PackageReader().read(fileName, password, *m_store, callbacks, extras);
        finishDataSets();
    }

    if (result.status == PackageReader::Status::NotAPackage) {
        m_services.messages->showErrorBox(tr("Error opening data file."),
                                          tr("File name: %1 \r\n\r\nIs not a valid %2 data file.")
                                              .arg(fileName, QStringLiteral("Rowcrate Viewer")));
        return;
    }
    if (result.status == PackageReader::Status::Cancelled) {
        // The half-read table is gone; its pages need not wait for the window to close.
        releaseFreedMemory();
        // Like a failed read: the data sets read stay, the rest of the package is not loaded.
        m_registry->showQueryError(tr("Loading was cancelled: %1 of %2 data sets were read.")
                                       .arg(dataSetsRead)
                                       .arg(dataSetCount));
        return;
    }
    if (!addError.isEmpty())
        return reportLoadError(fileName, addError);
    if (!result.ok())
        return reportLoadError(fileName, result.errorText);
    if (extras.hasNotes && !m_notes->loadPackageNotes(extras.notes, &error))
        return reportLoadError(fileName, error);
    if (extras.hasComments) {
        m_sqlEditor->setText(commentBlock(extras.comments));
        m_sqlEditor->setCursorPosition(0, 0);
    }
    if (!missingTables.isEmpty())
        reportLoadError(fileName, tr("The package holds no table file for %1.")
                                      .arg(missingTables.join(QStringLiteral(", "))));
}

QString QueryWindow::currentStatement() const
{
    int line = 0;
    int index = 0;
    m_sqlEditor->getCursorPosition(&line, &index);
    return CurrentStatement::fromLines(CurrentStatement::splitLines(m_sqlEditor->text()), line,
                                       m_sqlEditor->selectedText());
}

void QueryWindow::runQuery()
{
    const ScopedBusyCursor busy;
    if (m_packageLoaded)
        runLocalQuery();
}

void QueryWindow::runLocalQuery()
{
    if (!m_packageLoaded || !m_store)
        return;
    const QString statement = currentStatement();
    if (statement.isEmpty())
        return;
    m_registry->removeLocalSqlNavigatorEntry();
    m_registry->emptyLocalSqlResult();

    // While the query holds the event loop the window must stay: a close asked for meanwhile
    // stops the query and waits for workEnded().
    m_queryRunning = true;
    m_stopRequested = false;
    const auto finished = qScopeGuard([this] {
        m_queryRunning = false;
        Q_EMIT workEnded();
    });
    if (!m_queryProgress)
        m_queryProgress = new QueryProgressDialog(this);
    m_queryProgress->begin();
    MemoryTable result;
    const TableStore::Result opened = m_store->openQuery(statement, result, [this](qint64 rows) {
        return m_queryProgress->advance(rows) && !m_stopRequested;
    });
    m_queryProgress->end();
    if (opened) {
        QString error;
        if (!m_registry->showLocalSqlResult(result, &error))
            m_services.messages->showErrorBox(error, {});
    } else {
        m_registry->showQueryError(opened.errorText);
        m_registry->hideLocalSqlResult();
    }
    m_registry->sizeNavigatorCaptions();
    attachResultsViewEvents();
    syncNoteCell();
    showCurrentCellContent();
    updateResultsActions();
}

} // namespace rowcrate
