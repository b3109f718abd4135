#pragma once

#include "core/settings_section.h"
#include "query/widgets/binary_viewer.h"
#include "query/widgets/data_display_controller.h"
#include "widgetkit/query_window_base.h"
#include "widgetkit/query_window_factory.h"

#include <QSize>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QSplitter;
class QTextEdit;
class QTreeWidget;
class QsciLexer;
class QsciScintilla;

namespace rowcrate
{

class CellContentPanel;
class HeaderPanel;
class LoadProgress;
class MessageService;
class NotesPanel;
class PageControl;
class ResultsOutput;
class QueryProgressDialog;
class ScriptSavePrompter;
class SettingsStore;
class TableStore;

/**
 * The working area of one main-window tab ("frmSQL"): the SQL editor with its connection row on
 * top, the data-set tabs ("pgcResults") under a toolbar with "Print results" and "Export...", and
 * on the right the navigator of data sets, the cell-notes panel and the image viewer for binary
 * cells.
 *
 * It owns its data-set registry, the results views on its tabs, the cell notes, the binary
 * viewer and, from its first package load on, an embedded table store whose folder goes with
 * the window. Its five panel sizes come from the settings when it is created and are written
 * back (and flushed) whenever one of its splitters is moved.
 *
 * loadPackage() fills the window from a package file and reports every failure itself through
 * the message service; the window then keeps whatever was read. runQuery() runs the editor's
 * current statement over the package's data sets and shows the result as "Data set (local SQL)",
 * or the engine's error on the Messages tab. Printing and exporting the current data set are
 * handed out through printRequested() and exportRequested().
 *
 * Script files move between the SQL editor and disk through loadScript(), saveScript() and
 * saveScriptAs() (ScriptFile: read by byte-order mark, written as UTF-16 LE); the window keeps
 * the name of its script and reports read and write errors itself.
 */
class QueryWindow : public QueryWindowBase
{
    Q_OBJECT

  public:
    /// What a query window works with; none is owned and each must outlive the window.
    /// `settings` and `messages` are required; the rest may be missing.
    struct Services {
        SettingsStore *settings = nullptr;
        MessageService *messages = nullptr;
        /// The shared SQL highlighter (the program's SqlLexer), attached to the window's SQL
        /// editor.
        QsciLexer *lexer = nullptr;
        /// Receives the files the image viewer writes for other programs ("Open").
        BinaryViewer::TempFileRegistrar registerTempFile;
        BinaryViewer::LinkOpener *linkOpener = nullptr;
        BinaryViewer::SaveDialog *saveDialog = nullptr;
        /// Told how package loads advance.
        LoadProgress *loadProgress = nullptr;
        /// Runs "Print results" and "Export..."; without it they are only signalled.
        ResultsOutput *output = nullptr;
        /// Asks where "Save SQL script as..." writes; without it nothing is saved under a new
        /// name.
        ScriptSavePrompter *scriptSavePrompter = nullptr;
    };

    /// Makes query windows with one set of services.
    class Factory : public QueryWindowFactory
    {
      public:
        explicit Factory(Services services) : m_services(std::move(services)) {}
        QueryWindowBase *createQueryWindow(QWidget *parent) override;
        Services &services() { return m_services; }

      private:
        Services m_services;
    };

    static constexpr QSize kInitialSize{652, 579};
    static constexpr int kConnectionRowHeight = 49;
    static constexpr int kResultsTabHeight = 19;
    static constexpr int kImageSize = 24;
    static constexpr int kRowsColumnWidth = 60;
    /// A stored outline lower than this opens at half the "Notes" panel's height.
    static constexpr int kMinOutlineHeight = 30;

    explicit QueryWindow(const Services &services, QWidget *parent = nullptr);
    ~QueryWindow() override;

    // QueryWindowBase
    void loadPackage(const QString &fileName, const QByteArray &password) override;
    bool isPackageLoaded() const override { return m_packageLoaded; }
    void runQuery() override;
    bool hasVisibleDataSet() const override;
    QList<qint64> dataSetRowCounts() const override;
    const MemoryTable *dataSetTable(int resultSetId) const override;
    std::optional<PackageDataSetInput> packageInput(int resultSetId,
                                                    bool includeSql) const override;
    void toggleNotesFocus() override;
    QWidget *sqlEditor() const override;
    void focusSqlEditor() override;
    void loadScript(const QString &fileName) override;
    void saveScript() override;
    void saveScriptAs() override;
    bool notesChangedSinceLoad() const override;
    /// Reads `Settings\ShowNullMarker` (0 or 1, default 0) and gives it to every results view.
    void settingsChanged() override;
    bool isBusy() const override { return m_queryRunning; }
    void stopWork() override { m_stopRequested = true; }

    /// The script file the editor was last loaded from or saved to; empty before either.
    const QString &scriptFileName() const { return m_scriptFileName; }

    bool isPackageLoading() const { return m_packageLoading; }
    /// Runs the current statement in the table store (only once a package has loaded).
    void runLocalQuery();
    /// The editor's selection, or the block of non-blank lines at the caret.
    QString currentStatement() const;
    /// Data set number n (1-based), for package creation and the SQLite export.
    std::optional<DataSetRef> dataSet(int n) const { return m_registry->dataSet(n); }
    /// The results view on the active data-set tab, or none.
    ResultsView *currentResultsView() const { return m_registry->currentResultsView(); }
    DataDisplayController &registry() const { return *m_registry; }
    NotesPanel *notesPanel() const { return m_notes; }
    BinaryViewer *binaryViewer() const { return m_binaryViewer; }
    CellContentPanel *cellContent() const { return m_cellContent; }
    QsciScintilla *sqlEditorControl() const { return m_sqlEditor; }
    QAction *printAction() const { return m_printAction; }
    QAction *exportAction() const { return m_exportAction; }
    /// The window's table store; none before the first package load.
    TableStore *tableStore() const { return m_store.get(); }

    /// The five panel sizes as they are now.
    QueryWindowLayout currentLayout() const;
    /// Enables "Print results" and "Export..." exactly when a results view is current.
    void updateResultsActions();
    /// Hooks every results view up to the cell notes and the image viewer (again).
    void attachResultsViewEvents();

    /// Package comments as the editor shows them: "/*", each line after a tab, "*/"; empty
    /// when the comments have no line. Comments holding "*/" become line comments instead,
    /// each line after "--" and a tab, so no part of them can run as SQL.
    static QString commentBlock(const QString &comments);

  Q_SIGNALS:
    void printRequested(rowcrate::ResultsView *view);
    void exportRequested(rowcrate::ResultsView *view);

  private:
    void buildUi();
    QWidget *buildSqlPanel();
    QWidget *buildResultsPanel();
    QWidget *buildRightPanel();
    void applyLayout(const QueryWindowLayout &layout);
    void storeLayout();
    void connectionChanged();
    void syncNoteCell();
    void showCellContent(ResultsView *view, int field, qsizetype row);
    void showCurrentCellContent();
    void readPackage(const QString &fileName, const QByteArray &password);
    ResultsViewHooks hooksFor(ResultsView *view);
    void reportLoadError(const QString &fileName, const QString &error);
    void showConnectedFile(const QString &fileName);
    void finishDataSets();
    bool writeScript(const QString &fileName);

    Services m_services;
    SettingsSection m_settings;
    DataDisplayController *m_registry = nullptr;
    std::unique_ptr<TableStore> m_store;
    bool m_packageLoading = false;
    bool m_packageLoaded = false;
    bool m_queryRunning = false;
    bool m_stopRequested = false;
    QueryProgressDialog *m_queryProgress = nullptr;
    QString m_scriptFileName;

    QSplitter *m_splMain = nullptr;
    QSplitter *m_splSql = nullptr;
    QSplitter *m_splRight = nullptr;
    QWidget *m_pnlRight = nullptr;
    QWidget *m_pnlSql = nullptr;
    QWidget *m_pnlConnections = nullptr;
    HeaderPanel *m_pnlResultsList = nullptr;
    HeaderPanel *m_pnlNotes = nullptr;
    HeaderPanel *m_pnlHexViewer = nullptr;
    QTreeWidget *m_navigator = nullptr;
    NotesPanel *m_notes = nullptr;
    BinaryViewer *m_binaryViewer = nullptr;
    CellContentPanel *m_cellContent = nullptr;
    QLabel *m_lblConnections = nullptr;
    QComboBox *m_connections = nullptr;
    QLabel *m_imgDb = nullptr;
    QsciScintilla *m_sqlEditor = nullptr;
    PageControl *m_results = nullptr;
    QWidget *m_tabMessages = nullptr;
    QTextEdit *m_messages = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_findFilterAction = nullptr;
};

} // namespace rowcrate
