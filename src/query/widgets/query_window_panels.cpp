/*
 * Builds the query window's widget tree and moves its splitter sizes to and from a saved layout.
 * buildUi nests three splitters: a vertical one with the SQL panel over the results panel, a
 * horizontal main one with that column beside the right panel, and a vertical right one stacking
 * the results list, notes and image viewer. Each build function stores the widgets it creates in
 * the window's members, so applyLayout, currentLayout and storeLayout need buildUi to have run
 * first. applyLayout spreads the window's initial size over the panes, and currentLayout reads the
 * same fixed-size panes back for storeLayout to save.
 */
#include "query/widgets/query_window.h"

#include "core/help_topics.h"
#include "query/widgets/cell_content_panel.h"
#include "query/widgets/notes_panel.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/header_panel.h"
#include "widgetkit/page_control.h"
#include "widgetkit/qscintilla.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSplitter>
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

// Creates a framed panel with a caption; its body has no margins, so the widget added to it
// reaches the frame.
HeaderPanel *makeHeaderPanel(const char *name, const QString &caption)
{
    auto *panel = new HeaderPanel;
    panel->setObjectName(QLatin1String(name));
    panel->setCaption(caption);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    return panel;
}

// The 5-pixel handle set here is the width applyLayout subtracts for each handle when it divides
// the space.
QSplitter *makeSplitter(Qt::Orientation orientation, const char *name)
{
    auto *splitter = new QSplitter(orientation);
    splitter->setObjectName(QLatin1String(name));
    // A pane dragged to its minimum stops there instead of disappearing.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(5);
    return splitter;
}

} // namespace

void QueryWindow::buildUi()
{
    m_splSql = makeSplitter(Qt::Vertical, "splSQL");
    m_splSql->addWidget(buildSqlPanel());
    m_splSql->addWidget(buildResultsPanel());
    // On a resize only the results panel grows or shrinks; the SQL panel keeps its height.
    m_splSql->setStretchFactor(0, 0);
    m_splSql->setStretchFactor(1, 1);

    m_splMain = makeSplitter(Qt::Horizontal, "splMain");
    m_splMain->addWidget(m_splSql);
    m_splMain->addWidget(buildRightPanel());
    // On a resize the SQL and results column takes the change in width; the right panel keeps its
    // width.
    m_splMain->setStretchFactor(0, 1);
    m_splMain->setStretchFactor(1, 0);

    // The layout is set on the window itself, so the main splitter fills it with no margin.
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
    // The row's fixed height equals the panel's minimum height, so when the splitter squeezes the
    // panel it is the editor that loses height.
    m_pnlConnections->setFixedHeight(kConnectionRowHeight);
    m_lblConnections = new QLabel(tr("&Connection"), m_pnlConnections);
    m_lblConnections->setObjectName(QStringLiteral("lblConnections"));
    m_connections = new QComboBox(m_pnlConnections);
    m_connections->setObjectName(QStringLiteral("cbConnections"));
    // Not editable: showConnectedFile fills the box with a single path, and the user never types
    // into it.
    m_connections->setEditable(false);
    m_connections->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The "&" in the label's caption gives it a mnemonic key that moves focus to the combo box.
    m_lblConnections->setBuddy(m_connections);
    m_imgDb = new QLabel(m_pnlConnections);
    m_imgDb->setObjectName(QStringLiteral("imgDB"));
    m_imgDb->setFixedSize(kImageSize, kImageSize);
    // Row 0 holds the label across both columns; row 1 holds the expanding combo box with the
    // fixed-size image to its right.
    auto *row = new QGridLayout(m_pnlConnections);
    row->setContentsMargins(4, 3, 4, 4);
    row->setHorizontalSpacing(6);
    row->setVerticalSpacing(2);
    row->addWidget(m_lblConnections, 0, 0, 1, 2);
    row->addWidget(m_connections, 1, 0);
    row->addWidget(m_imgDb, 1, 1, Qt::AlignVCenter);

    // loadScript and the package load replace this editor's text.
    m_sqlEditor = new QsciScintilla(m_pnlSql);
    m_sqlEditor->setObjectName(QStringLiteral("mmSQL"));

    auto *layout = new QVBoxLayout(m_pnlSql);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pnlConnections);
    // Stretch 1: the editor takes all the height left over by the connection row.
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
    // Text only, so the captions show and no icons are needed.
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(m_printAction);
    toolBar->addAction(m_exportAction);
    // Raised buttons: flat text on a toolbar reads as a label, not as something to press.
    for (QAction *action : {m_printAction, m_exportAction}) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
            button->setAutoRaise(false);
    }

    // The Messages tab is added first, so it sits at index 0 ahead of any tab added later.
    m_results = new PageControl(kResultsTabHeight, panel);
    m_results->setObjectName(QStringLiteral("pgcResults"));
    m_results->setIconSize(QSize(16, 16));
    m_tabMessages = new QWidget;
    m_tabMessages->setObjectName(QStringLiteral("tabMessages"));
    m_messages = new QTextEdit(m_tabMessages);
    m_messages->setObjectName(QStringLiteral("mmMessages"));
    m_messages->setReadOnly(true);
    // Long message lines scroll sideways instead of wrapping.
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
    // No expand markers: the navigator is a flat list of results, and each one is selected as a
    // whole row.
    m_navigator->setRootIsDecorated(false);
    // Equal row heights let the view skip measuring every row.
    m_navigator->setUniformRowHeights(true);
    m_navigator->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_navigator->setSelectionMode(QAbstractItemView::SingleSelection);
    m_navigator->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_navigator->setFrameShape(QFrame::NoFrame);
    m_pnlResultsList->bodyLayout()->addWidget(m_navigator);

    m_pnlNotes = makeHeaderPanel("pnlNotes", tr("Notes"));
    // Links the panel to its help topic.
    HelpTopics::setContext(m_pnlNotes, HelpTopics::kNotesPanel);
    m_notes = new NotesPanel;
    m_pnlNotes->bodyLayout()->addWidget(m_notes);

    m_pnlHexViewer = makeHeaderPanel("pnlHexViewer", tr("Image viewer"));
    HelpTopics::setContext(m_pnlHexViewer, HelpTopics::kImageViewer);
    m_binaryViewer = new BinaryViewer;
    // The link opener and the save dialog are passed on only when the services provide them;
    // otherwise they stay unset.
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
    // The cell content panel shows cells through the binary viewer and takes all the height below
    // the toolbar.
    m_cellContent = new CellContentPanel(m_binaryViewer);
    m_pnlHexViewer->bodyLayout()->addWidget(m_cellContent, 1);

    m_splRight = makeSplitter(Qt::Vertical, "splRight");
    m_splRight->addWidget(m_pnlResultsList);
    m_splRight->addWidget(m_pnlNotes);
    m_splRight->addWidget(m_pnlHexViewer);
    // Only the notes pane takes a change in height, which matches applyLayout giving notes
    // whatever the other two panes leave.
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
    // Example: if the initial width is 1000, the saved right width is 300 and the handle is 5, the
    // left column gets 695; max(1, …) keeps the size positive when the saved sizes exceed the
    // window.
    m_splMain->setSizes(
        {std::max(1, kInitialSize.width() - layout.pnlRightWidth - handle), layout.pnlRightWidth});
    m_splSql->setSizes({layout.pnlSQLHeight, std::max(1, height - layout.pnlSQLHeight - handle)});
    // Example: a height of 700 with saved panes of 150 and 200 and two 5-pixel handles leaves 700
    // − 150 − 200 − 10 = 340 for the notes.
    const int notesHeight =
        std::max(1, height - layout.pnlResultsListHeight - layout.pnlHexViewerHeight - 2 * handle);
    m_splRight->setSizes({layout.pnlResultsListHeight, notesHeight, layout.pnlHexViewerHeight});
    // A saved outline height below kMinOutlineHeight is replaced by half the notes height, which
    // is 170 in the example above.
    const int outline = layout.pgcNotesOutlineHeight < kMinOutlineHeight
                            ? notesHeight / 2
                            : layout.pgcNotesOutlineHeight;
    m_notes->setOutlineHeight(outline);
}

// Reads back only the panes applyLayout takes from the layout; the notes height is not stored
// because applyLayout derives it. value() gives 0 for a missing pane instead of reading out of
// range.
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

} // namespace rowcrate
