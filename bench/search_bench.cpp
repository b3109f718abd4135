// Timings of the SQL editor's script and search work on a large script: reading a script file
// into the editor, finding a match at the end from the top, and replacing every match.
// Run with QT_QPA_PLATFORM=offscreen.
#include "sqleditor/script_file.h"
#include "sqleditor/search_engine.h"
#include "sqleditor/widgets/editor_search_target.h"
#include "sqleditor/widgets/sql_lexer.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/sql_editor_defaults.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace rowcrate;

namespace
{

/// `lines` lines of SQL, each holding the word "customer" once.
QString makeScript(int lines)
{
    QStringList out;
    out.reserve(lines);
    for (int i = 0; i < lines; ++i)
        out << QStringLiteral("SELECT c.id, c.name FROM customer c WHERE c.id = %1; -- line")
                   .arg(i);
    return out.join(QLatin1Char('\n'));
}

void BM_LoadScriptIntoEditor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.sql"));
    QString error;
    ScriptFile::write(file, makeScript(static_cast<int>(state.range(0))), error);
    SqlLexer lexer;
    QsciScintilla editor;
    setSQLEditorDefaults(&editor, &lexer);
    for (auto _ : state) {
        ScriptFile::Content content;
        ScriptFile::read(file, content, error);
        editor.setText(content.text);
    }
}
BENCHMARK(BM_LoadScriptIntoEditor)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_FindLastLineFromTop(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    QsciScintilla editor;
    setSQLEditorDefaults(&editor);
    editor.setText(makeScript(lines));
    EditorSearchTarget target(editor);
    const QString pattern = QStringLiteral("= %1;").arg(lines - 1);
    for (auto _ : state) {
        editor.setCursorPosition(0, 0);
        benchmark::DoNotOptimize(SearchEngine::find(target, pattern, {}));
    }
}
BENCHMARK(BM_FindLastLineFromTop)->Arg(40000)->Unit(benchmark::kMillisecond);

/// Replace-all as the search window does it: in a copy, applied as one edit.
void BM_ReplaceAll(benchmark::State &state)
{
    const QString script = makeScript(static_cast<int>(state.range(0)));
    SqlLexer lexer;
    QsciScintilla editor;
    setSQLEditorDefaults(&editor, &lexer);
    EditorSearchTarget target(editor);
    SearchOptions entire;
    entire.entireDocument = true;
    for (auto _ : state) {
        state.PauseTiming();
        editor.setText(script);
        state.ResumeTiming();
        benchmark::DoNotOptimize(target.replaceAll(QStringLiteral("customer"),
                                                   QStringLiteral("customer_archive"), entire));
    }
}
BENCHMARK(BM_ReplaceAll)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

/// For comparison: the same loop editing the editor once per match.
void BM_ReplaceAllMatchByMatch(benchmark::State &state)
{
    const QString script = makeScript(static_cast<int>(state.range(0)));
    QsciScintilla editor;
    setSQLEditorDefaults(&editor);
    EditorSearchTarget target(editor);
    SearchOptions entire;
    entire.entireDocument = true;
    for (auto _ : state) {
        state.PauseTiming();
        editor.setText(script);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SearchEngine::replaceAll(
            target, QStringLiteral("customer"), QStringLiteral("customer_archive"), entire));
    }
}
BENCHMARK(BM_ReplaceAllMatchByMatch)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
