/*
 * Query window and factory doubles for main-window tests. The factory builds each window, lets the
 * test's setup callback preset its fields, then keeps the window in a list so the test can inspect
 * it afterwards. Each window stores what it was asked to load, counts commands and answers state
 * queries from plain fields the test sets.
 */
#pragma once

#include "widgetkit/query_window_base.h"
#include "widgetkit/query_window_factory.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace rowcrate::test
{

/// A query window that records what the main window asks of it.
class FakeQueryWindow : public QueryWindowBase
{
  public:
    explicit FakeQueryWindow(QWidget *parent = nullptr) : QueryWindowBase(parent)
    {
        // A real text editor child is needed because sqlEditor() and focusSqlEditor() hand out and
        // focus an actual widget.
        auto *layout = new QVBoxLayout(this);
        editor = new QPlainTextEdit(this);
        layout->addWidget(editor);
    }

    void loadPackage(const QString &fileName, const QByteArray &password) override
    {
        packageFile = fileName;
        packagePassword = password;
        loaded = true;
    }
    bool isPackageLoaded() const override { return loaded; }
    void runQuery() override { ++runs; }
    bool hasVisibleDataSet() const override { return visibleDataSet; }
    QList<qint64> dataSetRowCounts() const override { return rowCounts; }
    void toggleNotesFocus() override { ++notesToggles; }
    QWidget *sqlEditor() const override { return editor; }
    void focusSqlEditor() override { editor->setFocus(); }
    void loadScript(const QString &fileName) override { scripts.append(fileName); }
    void saveScript() override { ++saves; }
    void saveScriptAs() override { ++savesAs; }
    bool notesChangedSinceLoad() const override { return notesChanged; }

    QPlainTextEdit *editor = nullptr;
    QString packageFile;
    QByteArray packagePassword;
    bool loaded = false;
    bool visibleDataSet = false;
    bool notesChanged = false;
    QList<qint64> rowCounts;
    QStringList scripts;
    int runs = 0;
    int notesToggles = 0;
    int saves = 0;
    int savesAs = 0;
};

/// Makes FakeQueryWindows, each set up by `setup` when given, and keeps a list of them.
class FakeQueryWindowFactory : public QueryWindowFactory
{
  public:
    QueryWindowBase *createQueryWindow(QWidget *parent) override
    {
        auto *window = new FakeQueryWindow(parent);
        // Runs before the window is recorded or returned, so the caller gets it already
        // configured.
        if (setup)
            setup(*window);
        created.append(window);
        return window;
    }

    std::function<void(FakeQueryWindow &)> setup;
    QList<FakeQueryWindow *> created;
};

} // namespace rowcrate::test
