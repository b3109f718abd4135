/*
 * Appends one text line per paint of a recognised widget to a file named by an environment
 * variable. fromEnvironment creates the log only when the variable is set and the file opens.
 * painted is then called after each paint event: it skips hidden widgets, asks describe for a
 * summary, and writes a timestamp, the global rect, the window name and that summary. describe
 * chooses the summary by widget kind. It matches grid, page-view and text-edit viewports through
 * their parent, and returns empty for widgets that are not logged. quoted keeps each record on a
 * single line.
 */
#include "app/widgets/paint_log.h"

#include "output/widgets/report_page_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <time.h>

namespace rowcrate
{

namespace
{

// Line breaks become the two characters backslash-n or backslash-r, and double quotes become
// single quotes, so quoted text can neither split the record nor end the field early.
QString quoted(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString rectText(const QWidget *widget)
{
    // The position is global, so rects of widgets in different windows share one screen coordinate
    // system; width and height are the widget's own.
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("rect=%1,%2,%3,%4")
        .arg(at.x())
        .arg(at.y())
        .arg(widget->width())
        .arg(widget->height());
}

/// Row count, first visible row with its cell texts, column positions and the sort mark.
QString gridText(const QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    const QHeaderView *header = view->horizontalHeader();
    if (!model)
        return QStringLiteral("rows=0");
    // rowAt(0) is -1 when the viewport shows no row, as with an empty model; then no cells are
    // read and first=-1 is logged.
    const int first = view->rowAt(0);
    QStringList cells;
    QStringList columns;
    const int headerX = header->mapToGlobal(QPoint(0, 0)).x();
    // Sections are walked in visual order so columns are listed left to right as shown after any
    // moves, but each entry names the logical column; hidden sections are left out.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        columns << QStringLiteral("%1:%2:%3")
                       .arg(column)
                       .arg(headerX + header->sectionViewportPosition(column))
                       .arg(header->sectionSize(column));
        if (first >= 0)
            cells << model->index(first, column).data().toString();
    }
    const QPoint headerAt = header->mapToGlobal(QPoint(0, 0));
    // For 120 rows scrolled to the top and sorted ascending by column 2, the line begins "rows=120
    // first=0 sort=2A".
    return QStringLiteral("rows=%1 first=%2 sort=%3%4 header=%5,%6,%7,%8 columns=%9 cells=%10")
        .arg(model->rowCount())
        .arg(first)
        .arg(header->sortIndicatorSection())
        .arg(header->sortIndicatorOrder() == Qt::AscendingOrder ? QLatin1Char('A')
                                                                : QLatin1Char('D'))
        .arg(headerAt.x())
        .arg(headerAt.y())
        .arg(header->width())
        .arg(header->height())
        .arg(columns.join(QLatin1Char(';')), quoted(cells.join(QLatin1Char('|'))));
}

double monotonicMs()
{
    // CLOCK_MONOTONIC only moves forward, so stamps stay ordered even when the wall clock is
    // changed.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds are combined into fractional milliseconds: 2 s and 500000 ns give
    // 2000.5.
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

} // namespace

std::unique_ptr<PaintLog> PaintLog::fromEnvironment()
{
    const QString path = qEnvironmentVariable("ROWCRATE_PAINT_LOG");
    if (path.isEmpty())
        return nullptr;
    std::unique_ptr<PaintLog> log(new PaintLog(path));
    // An unset variable and a file that fails to open both yield null, so a caller never holds a
    // log that cannot write.
    if (!log->m_file.isOpen())
        return nullptr;
    return log;
}

PaintLog::PaintLog(const QString &path) : m_file(path)
{
    (void)m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

QString PaintLog::describe(QWidget *widget) const
{
    QWidget *parent = widget->parentWidget();
    // Paint events reach the viewport, not the scroll area, so viewports are recognised through
    // their parent.
    if (auto *view = qobject_cast<QTableView *>(parent); view && view->viewport() == widget)
        return QStringLiteral("grid %1 ").arg(view->objectName()) + gridText(view);
    if (auto *pages = qobject_cast<ReportPageView *>(parent); pages && pages->viewport() == widget)
        return QStringLiteral("pages %1 page=%2 count=%3")
            .arg(pages->objectName())
            .arg(pages->currentPage() + 1)
            .arg(pages->pageCount());
    if (auto *edit = qobject_cast<QPlainTextEdit *>(parent); edit && edit->viewport() == widget)
        return QStringLiteral("text %1 last=%2")
            .arg(edit->objectName(),
                 quoted(edit->document()->lastBlock().previous().text() + QLatin1Char('|') +
                        edit->document()->lastBlock().text()));
    if (auto *edit = qobject_cast<QTextEdit *>(parent); edit && edit->viewport() == widget)
        return QStringLiteral("text %1 last=%2")
            .arg(edit->objectName(), quoted(edit->document()->lastBlock().text()));
    if (auto *bar = qobject_cast<QProgressBar *>(widget))
        return QStringLiteral("progress %1 value=%2 max=%3")
            .arg(bar->objectName())
            .arg(bar->value())
            .arg(bar->maximum());
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        // A tab bar is named by its owner, such as its tab widget, when it has one.
        const QWidget *owner = tabs->parentWidget();
        return QStringLiteral("tabs %1 count=%2 current=%3 texts=%4")
            .arg(owner ? owner->objectName() : tabs->objectName())
            .arg(tabs->count())
            .arg(tabs->currentIndex())
            .arg(quoted(texts.join(QLatin1Char('|'))));
    }
    if (auto *pages = qobject_cast<QTabWidget *>(widget))
        return QStringLiteral("tabwidget %1 count=%2 current=%3")
            .arg(pages->objectName())
            .arg(pages->count())
            .arg(pages->currentIndex());
    const QString name = widget->objectName();
    // Labels whose names Qt gave them are skipped, except the message box's text label, so a
    // message box's text is still logged.
    if (auto *label = qobject_cast<QLabel *>(widget);
        label &&
        (name == QLatin1String("qt_msgbox_label") || !name.startsWith(QLatin1String("qt_"))))
        return QStringLiteral("label %1 text=%2").arg(name, quoted(label->text()));
    // A tool button with a default action is named by that action.
    if (auto *tool = qobject_cast<QToolButton *>(widget); tool && tool->defaultAction())
        return QStringLiteral("button %1 enabled=%2")
            .arg(tool->defaultAction()->objectName())
            .arg(tool->isEnabled() ? 1 : 0);
    // Buttons also without a name: a progress dialog's "Cancel" has none.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return QStringLiteral("button %1 enabled=%2 text=%3")
            .arg(name)
            .arg(button->isEnabled() ? 1 : 0)
            .arg(quoted(button->text()));
    // The remaining widgets are logged only with a name that Qt did not give them; an empty result
    // makes painted write nothing.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return {};
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return QStringLiteral("edit %1 text=%2").arg(name, quoted(edit->text()));
    return QStringLiteral("widget %1").arg(name);
}

void PaintLog::painted(QObject *receiver)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || !widget->isVisible())
        return;
    const QString what = describe(widget);
    if (what.isEmpty())
        return;
    // The rect first, so no text shown can be taken for it.
    const QString line = QString::number(monotonicMs(), 'f', 3) + QLatin1Char(' ') +
                         rectText(widget) + QStringLiteral(" win=") +
                         widget->window()->objectName() + QLatin1Char(' ') + what +
                         QLatin1Char('\n');
    m_file.write(line.toUtf8());
}

} // namespace rowcrate
