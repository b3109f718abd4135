#include "query/widgets/query_window.h"

#include "core/freed_memory.h"
#include "core/load_progress.h"
#include "core/message_service.h"
#include "core/row_identifier.h"
#include "packages/package_reader.h"
#include "packages/table_store.h"
#include "query/widgets/notes_panel.h"
#include "widgetkit/page_control.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/scoped_updates_suspended.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>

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

} // namespace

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

} // namespace rowcrate
