/*
 * Helpers here send synthetic key and mouse events straight to a widget. ViewerHarness is a gtest
 * fixture that wires a real main window and query window factory to fake message, question,
 * desktop and file services inside a temporary folder. The constructor builds the factory, start()
 * creates and shows the main window, writePackage() puts packages in the folder, and openWindow()
 * opens one and returns the active query window. Members are declared so that the main window is
 * destroyed first.
 */
#pragma once

// The viewer as main() assembles it (main window, package opener, query windows), with the
// message box, the questions, the password prompt, the file dialog and the desktop replaced.

#include "app/widgets/main_window.h"
#include "app/widgets/package_open_controller.h"
#include "core/settings_store.h"
#include "core/shell_helpers.h"
#include "core/temp_file_list.h"
#include "packages/package_writer.h"
#include "packages/table_store.h"
#include "query/data_set_table_model.h"
#include "query/widgets/query_window.h"
#include "query/widgets/results_view.h"
#include "query/widgets/shell_link_opener.h"
#include "sqleditor/widgets/sql_lexer.h"
#include "support/fake_desktop_shell.h"
#include "support/fake_message_service.h"
#include "support/fake_question_service.h"
#include "support/main_window_fakes.h"
#include "support/timer_flush.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace rowcrate::test
{

inline void sendKeyTo(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString &text = {})
{
    // A ShortcutOverride comes before the press, as with real input. It starts ignored, so the
    // target decides whether it takes the key over a shortcut.
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
    override.ignore();
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

inline void typeInto(QWidget *target, const QString &text)
{
    for (const QChar c : text)
        sendKeyTo(target, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

inline void clickAt(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button,
                      modifiers);
    QApplication::sendEvent(widget, &press);
    // On release the event names the button let go, while the set of held buttons is empty.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button,
                        Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &release);
}

/// Clicks the cell of a view's grid at a grid row and a field.
inline void clickGridCell(ResultsView *view, int row, int field,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTableView *grid = view->grid();
    const QModelIndex index = view->model()->index(row, view->model()->columnOfField(field));
    // Scrolling first keeps the cell's visual rectangle inside the viewport, so the click lands on
    // the cell.
    grid->scrollTo(index);
    clickAt(grid->viewport(), grid->visualRect(index).center(), Qt::LeftButton, modifiers);
}

class ViewerHarness : public ::testing::Test
{
  protected:
    ViewerHarness()
    {
        QueryWindow::Services query;
        query.settings = &store;
        query.messages = &messages;
        query.lexer = &lexer;
        // Files the viewer hands to the desktop go when the test ends, as they go at exit.
        query.registerTempFile = [this](const QString &file) { m_tempFiles.addTempFile(file); };
        query.linkOpener = &linkOpener;
        factory = std::make_unique<QueryWindow::Factory>(query);
    }

    ~ViewerHarness() override
    {
        // Query windows close while the services they use still exist. main is null when start()
        // was never called.
        if (main)
            main->closeAllQueryWindows();
    }

    /// The main window shown with its start-up prompt cancelled.
    MainWindow &start()
    {
        MainWindowServices services;
        services.settings = &store;
        services.messages = &messages;
        services.shell = &shell;
        services.files = &files;
        services.packageOpener = &opener;
        services.queryWindows = factory.get();
        services.questions = &questions;
        main = std::make_unique<MainWindow>(services);
        main->resize(1000, 700);
        main->show();
        // Fires the start-up timer now instead of after its interval, then lets the events it
        // posted run.
        flushTimer(main->findChild<QTimer *>(QStringLiteral("timerMain")));
        QCoreApplication::processEvents();
        return *main;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString writePackage(const QString &name, const std::vector<PackageDataSetInput> &inputs)
    {
        PackageWriteOptions options;
        options.outputPath = path(name);
        auto tables = TableStore::create();
        // The writer gets a fresh table store and a progress callback that drops every message.
        const PackageWriter::Result written =
            PackageWriter().write(inputs, options, *tables, [](const QString &) {});
        // A failed write is reported, but the path is still returned, so the test carries on.
        EXPECT_TRUE(written.success) << written.errorText.toStdString();
        return options.outputPath;
    }

    /// A package of one data set.
    QString writeTablePackage(const QString &name, const MemoryTable &table,
                              std::vector<PackageCellNote> cellNotes = {})
    {
        std::vector<PackageDataSetInput> inputs(1);
        inputs[0].table = &table;
        inputs[0].cellNotes = std::move(cellNotes);
        return writePackage(name, inputs);
    }

    QueryWindow *openWindow(const QString &file)
    {
        main->openPackage(file);
        // Null when the active window is missing or is not a query window.
        return qobject_cast<QueryWindow *>(main->activeQueryWindow());
    }

    QTemporaryDir m_dir;
    TempFileList m_tempFiles;
    SettingsStore store{m_dir.filePath(QStringLiteral("settings.ini"))};
    FakeMessageService messages;
    FakeQuestionService questions;
    FakeDesktopShell desktop;
    ShellHelpers shell{desktop, messages};
    ShellLinkOpener linkOpener{shell};
    FakeFilePrompter files;
    // The opener's callback leaves the byte array unchanged and returns false each time.
    PackageOpenController opener{messages, [](QByteArray &) { return false; }};
    SqlLexer lexer;
    // Built in the constructor, since the services it holds point at the members above.
    std::unique_ptr<QueryWindow::Factory> factory;
    std::unique_ptr<MainWindow> main; // destroyed before everything it uses
};

} // namespace rowcrate::test
