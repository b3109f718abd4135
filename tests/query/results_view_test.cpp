/*
 * Tests the results grid widget. They cover loading package tables and data sets, hiding the
 * identifier column and reading row identifiers back in display order, header-click sorting,
 * caption room beside the sort arrow, tooltips for cut cell values, column layouts parsed, applied
 * and written to a file, note navigation with its hooks, the Ctrl+N toggle event and column
 * autosizing. The helpers in the anonymous namespace read back what the view shows: identifiers
 * per displayed row, visible captions in visual order, and whether a caption fits beside the arrow
 * as the style lays it out. clickHeader sends real mouse clicks, so tests that sort by click
 * resize and show the view first.
 */
#include "query/cell_value_tip.h"
#include "query/widgets/header_caption_width.h"
#include "query/widgets/results_view.h"

#include "query/data_set_table_model.h"
#include "support/query_fixtures.h"
#include "widgetkit/toggle_notes_focus_event.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QStyleOptionHeader>
#include <QTemporaryDir>
#include <QTest>

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace rowcrate;
using namespace rowcrate::test;

namespace {

// Asks rowIdAt for each row index from 0 up to rowCount, so the list follows the grid's current
// sort order and shows any reordering.
std::vector<qint64> rowIds(const ResultsView &v)
{
    std::vector<qint64> ids;
    for (qsizetype r = 0; r < v.rowCount(); ++r)
        ids.push_back(v.rowIdAt(r));
    return ids;
}

// Walks the header sections in visual order, maps each to its logical column and keeps the
// captions of sections not hidden, so moving or hiding a section changes this list.
QStringList captionsOnScreen(const ResultsView &v)
{
    const QHeaderView *h = v.grid()->horizontalHeader();
    QStringList out;
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            out << v.model()->headerData(logical, Qt::Horizontal).toString();
    }
    return out;
}

// Tests name fields by index; the grid column for a field is asked of the model instead of being
// taken as equal.
int columnOf(const ResultsView &v, int field)
{
    return v.model()->columnOfField(field);
}

/// A real mouse click on the middle of a header section.
void clickHeader(ResultsView &v, int column)
{
    QHeaderView *header = v.grid()->horizontalHeader();
    // Scrolls the section into view first, because sectionViewportPosition is relative to the
    // visible area and an off-screen section would give a point outside the header.
    v.grid()->scrollTo(v.model()->index(0, column));
    // For example, a section at viewport x 100 that is 80 wide is clicked at x 140, half the
    // header's height down.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

/// Whether the header paints a section's caption without cutting it, its sort arrow beside it:
/// the label rectangle the style gives the caption, as the header's painting asks for it.
bool captionFitsBesideArrow(const QHeaderView &header, int column)
{
    // Builds a header option like the one header painting uses, always with a descending sort
    // indicator so the style reserves arrow room whether or not the column is sorted; the caption
    // fits when its text advance is no wider than the SE_HeaderLabel rectangle.
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    // The rectangle starts at 0 because only the section's width and height affect the label
    // width.
    option.rect = QRect(0, 0, header.sectionSize(column), header.height());
    option.sortIndicator = QStyleOptionHeader::SortDown;
    option.text = header.model()->headerData(column, Qt::Horizontal).toString();
    const QRect label = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    return header.fontMetrics().horizontalAdvance(option.text) <= label.width();
}

// Records each event type it receives and accepts it, so a test can see which events reached this
// object and when.
struct EventRecorder : QObject {
    QList<int> types;
    bool event(QEvent *e) override
    {
        types << e->type();
        return true;
    }
};

} // namespace

TEST(ResultsView, LoadsAPackageTableWithHiddenIdentifierAndRowIds)
{
    ResultsView v;
    EXPECT_EQ(v.objectName(), "frmResults");
    EXPECT_EQ(v.kind(), ResultsViewKind::None);
    ASSERT_TRUE(v.loadFromPackageTable(samplePackageTable(), "select * from t", "set notes"));
    EXPECT_EQ(v.kind(), ResultsViewKind::Package);
    EXPECT_EQ(captionsOnScreen(v), QStringList({"name", "qty", "price", "born", "memo", "flag"}));
    EXPECT_FALSE(v.memData().field(RowId).visible);
    EXPECT_EQ(rowIds(v), (std::vector<qint64>{11, 12, 13, 14}));
    // Row indexes past the end or below zero answer -1 instead of failing.
    EXPECT_EQ(v.rowIdAt(4), -1);
    EXPECT_EQ(v.rowIdAt(-1), -1);
    // After the load, the first row (identifier 11) is current and the Name field is the selected
    // column.
    EXPECT_EQ(v.currentRowIdentifier(), 11);
    EXPECT_EQ(v.selectedColumn(), Name);
    EXPECT_EQ(v.dataSetNotes(), "set notes");
    EXPECT_TRUE(v.isSqlTabVisible());
    EXPECT_EQ(v.sqlText(), "select * from t");

    // Without SQL text the SQL tab stays hidden.
    ResultsView noSql;
    ASSERT_TRUE(noSql.loadFromPackageTable(samplePackageTable(), QString(), QString()));
    EXPECT_FALSE(noSql.isSqlTabVisible());
}

TEST(ResultsView, RefusesAPackageTableWithoutIdentifier)
{
    ResultsView v;
    ASSERT_TRUE(v.loadFromPackageTable(samplePackageTable(), QString(), QString()));
    MemoryTable bare;
    bare.setFields({FieldDef::of("x", FieldType::Integer)});
    bare.appendRow();
    QString error;
    // The table has no identifier field, so the load fails, the error text names the missing
    // field, and the view keeps its earlier four rows.
    EXPECT_FALSE(v.loadFromPackageTable(std::move(bare), QString(), QString(), &error));
    EXPECT_TRUE(error.contains("SQLROWSUNIQUEIDENTIFIER"));
    EXPECT_EQ(v.rowCount(), 4) << "the view keeps what it showed";
}

TEST(ResultsView, HeaderClicksSortEveryColumnAndRebuildRowIds)
{
    ResultsView v;
    ASSERT_TRUE(v.loadFromPackageTable(samplePackageTable(), QString(), QString()));
    v.resize(900, 300);
    v.show();
    QHeaderView *header = v.grid()->horizontalHeader();
    const int born = columnOf(v, Born);

    clickHeader(v, born); // ascending: NULL first
    EXPECT_EQ(rowIds(v), (std::vector<qint64>{14, 12, 11, 13}));
    clickHeader(v, born); // descending
    EXPECT_EQ(rowIds(v), (std::vector<qint64>{13, 11, 12, 14}));
    EXPECT_EQ(v.rowIdAt(3), 14) << "the last row has its identifier";
    EXPECT_EQ(header->sortIndicatorSection(), born);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(v.sortMarkedField(), Born);

    // Every other type sorts too, each starting ascending; ties keep their stored order.
    const struct {
        int field;
        std::vector<qint64> ids;
    } cases[] = {
        {Price, {12, 11, 14, 13}}, // 0.25, 1.5, 3.75, 12: by value
        {Flag, {12, 14, 11, 13}},  // False before True
        {Memo, {13, 14, 11, 12}},  // NULL, then the texts in the language's order
        {Name, {12, 14, 13, 11}},
    };
    // Each field here is a new sort column, so its first click sorts ascending and moves the
    // indicator onto it.
    for (const auto &c : cases) {
        clickHeader(v, columnOf(v, c.field));
        EXPECT_EQ(rowIds(v), c.ids) << "field " << c.field;
        EXPECT_EQ(header->sortIndicatorSection(), columnOf(v, c.field));
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
}

TEST(ResultsView, TheSortedColumnKeepsItsCaptionWholeBesideTheArrow)
{
    MemoryTable t;
    t.setFields({FieldDef::of("id", FieldType::Integer), FieldDef::of("quantity", FieldType::Integer),
                 FieldDef::of("credit_limit", FieldType::Currency),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    // Three rows of integers and currency values; the identifier field in the last column is not
    // set here.
    for (int i = 0; i < 3; ++i) {
        const qsizetype r = t.appendRow();
        t.setInt(r, 0, i);
        t.setInt(r, 1, 3 - i);
        t.setFloat(r, 2, 1000.5 * i);
    }
    ResultsView v;
    ASSERT_TRUE(v.loadFromPackageTable(std::move(t), QString(), QString()));
    v.resize(600, 300);
    v.show();
    QHeaderView *header = v.grid()->horizontalHeader();
    // For each of the three visible columns, the caption must fit before sorting, after a click
    // puts the arrow on it, and after the section is narrowed to 12 pixels and sorted again
    // through sortByField.
    for (int column = 0; column < 3; ++column) {
        EXPECT_TRUE(captionFitsBesideArrow(*header, column)) << "column " << column << " unsorted";
        clickHeader(v, column);
        EXPECT_TRUE(captionFitsBesideArrow(*header, column)) << "column " << column;
        // A layout file may make the column narrower than its caption: the sort mark widens it.
        header->resizeSection(column, 12);
        // The sort made through sortByField is what widens the narrowed section again.
        v.sortByField(v.model()->fieldAt(column), false);
        EXPECT_TRUE(captionFitsBesideArrow(*header, column)) << "column " << column << " narrowed";
    }
}

TEST(ResultsView, CutValuesShowWholeInTheirTooltipBoundedAndLiteral)
{
    MemoryTable t;
    t.setFields({FieldDef::of("m", FieldType::Memo),
                 FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc)});
    // 20000 characters, far past the tooltip bound, so the tip must show a cut text.
    const QString longValue(20000, u'x');
    const QString values[] = {"short", "call first,\nthen write", "<b>bold?</b>\r\nno", longValue,
                              "noted"};
    for (const QString &value : values) {
        const qsizetype row = t.appendRow();
        t.setText(row, 0, value);
        // Identifiers run 1 to 5 in row order, so the hint hook's row id 5 is the last row,
        // "noted".
        t.setInt(row, 1, row + 1);
    }
    ResultsView v;
    ASSERT_TRUE(v.loadFromPackageTable(std::move(t), QString(), QString()));
    ResultsViewHooks hooks;
    // The hint hook returns a note only for row id 5 and an empty string for every other cell.
    hooks.cellHint = [](qint64 rowId, int) {
        return rowId == 5 ? QStringLiteral("a note") : QString();
    };
    v.setHooks(hooks);
    // A 200-pixel column shows "short" whole; the later values cannot all be shown whole in one
    // line of it.
    v.grid()->horizontalHeader()->resizeSection(0, 200);
    v.resize(500, 400);
    v.show();

    // Hides any earlier tip, sends a tooltip help event at the cell's centre, then reads the tip
    // as plain text through a QTextDocument; an empty string means no tip was visible.
    const auto tipAt = [&v](int row) {
        QToolTip::hideText();
        const QRect cell = v.grid()->visualRect(v.model()->index(row, 0));
        QHelpEvent help(QEvent::ToolTip, cell.center(),
                        v.grid()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(v.grid()->viewport(), &help);
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        return QToolTip::isVisible() ? shown.toPlainText() : QString();
    };
    EXPECT_EQ(tipAt(0), "") << "a value the cell shows whole needs no tooltip";
    EXPECT_EQ(tipAt(1), "call first,\nthen write");
    EXPECT_EQ(tipAt(2), "<b>bold?</b>\nno") << "markup is shown as it is";
    const QString bounded = tipAt(3);
    // The bounded text is kMaxChars characters plus a trailing ellipsis, so one more in all.
    EXPECT_EQ(bounded.size(), CellValueTip::kMaxChars + 1);
    EXPECT_TRUE(bounded.endsWith(u'\u2026'));
    EXPECT_EQ(tipAt(4), "a note") << "a cell note keeps the tooltip";

    // One hundred numbers on separate lines must be cut to kMaxLines lines, that is kMaxLines - 1
    // newlines.
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString::number(i);
    EXPECT_EQ(CellValueTip::bounded(lines.join(u'\n')).count(u'\n'), CellValueTip::kMaxLines - 1);
}

TEST(ResultsView, LoadFromDataSetDropsIdentifierColumnsAndNumbersRows)
{
    MemoryTable source;
    source.setFields({
        FieldDef::of("ID", FieldType::AutoInc),
        FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc),
        FieldDef::of("name", FieldType::String, 10),
        FieldDef::of("SQLROWSUNIQUEIDENTIFIER_1", FieldType::Integer),
        FieldDef::of("sqlrowsuniqueidentifier2", FieldType::Integer),
        FieldDef::of("SQLROWSUNIQUEIDENTIFIE", FieldType::Integer),
    });
    const char *names[] = {"c", "a", "b"};
    for (int i = 0; i < 3; ++i) {
        const qsizetype r = source.appendRow();
        source.setInt(r, 0, 500 + 100 * i); // pushes the shared auto-increment counter
        source.setText(r, 2, QString::fromLatin1(names[i]));
        source.setInt(r, 3, 7);
        source.setInt(r, 5, i);
    }
    source.sort(2, true); // the result follows the source's display order

    ResultsView v;
    v.setKind(ResultsViewKind::LocalSql);
    ASSERT_TRUE(v.loadFromDataSet(source));
    QStringList names2;
    for (const FieldDef &f : v.memData().fields())
        names2 << f.name;
    // The identifier column, its "_1" form and the lower-case "2" form are dropped while the name
    // one letter short stays; a fresh identifier field is appended last and hidden from the
    // captions.
    EXPECT_EQ(names2, QStringList({"ID", "name", "SQLROWSUNIQUEIDENTIFIE",
                                   "SQLROWSUNIQUEIDENTIFIER"}));
    EXPECT_EQ(captionsOnScreen(v), QStringList({"ID", "name", "SQLROWSUNIQUEIDENTIFIE"}));
    // The new identifiers run 1, 2, 3 in the source's display order, not its stored order.
    EXPECT_EQ(rowIds(v), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(v.model()->index(0, 1).data().toString(), "a");
    // Sorted by name, the first row is "a", which was source row 1 with ID 500 + 100 = 600.
    EXPECT_EQ(v.model()->index(0, 0).data().toString(), "600");
    EXPECT_EQ(v.kind(), ResultsViewKind::LocalSql);
    EXPECT_EQ(v.currentRowIdentifier(), 1);

    // A second load replaces the rows and numbers from 1 again, and its
    // columns start from the default layout.
    QHeaderView *h = v.grid()->horizontalHeader();
    // The sections are moved and hidden before the reload so the test can show that the reload
    // does not keep them.
    h->moveSection(2, 0);
    h->setSectionHidden(1, true);
    source.clearOrder();
    ASSERT_TRUE(v.loadFromDataSet(source));
    EXPECT_EQ(captionsOnScreen(v), QStringList({"ID", "name", "SQLROWSUNIQUEIDENTIFIE"}));
    EXPECT_EQ(rowIds(v), (std::vector<qint64>{1, 2, 3}));
    // With the source order cleared, the first row is source row 0, "c".
    EXPECT_EQ(v.model()->index(0, 1).data().toString(), "c");
}

TEST(ResultsView, EmptyDataSetShowsColumnsWithoutSelection)
{
    MemoryTable source = samplePackageTable();
    // The fields stay but every row is removed.
    source.clearRows();
    ResultsView v;
    ASSERT_TRUE(v.loadFromDataSet(source));
    EXPECT_EQ(v.model()->columnCount(), 6);
    EXPECT_EQ(v.rowCount(), 0);
    // With no rows there is no current index, and every identifier lookup answers -1.
    EXPECT_FALSE(v.grid()->currentIndex().isValid());
    EXPECT_TRUE(v.rowIds().empty());
    EXPECT_EQ(v.rowIdAt(0), -1);
    EXPECT_EQ(v.currentRowIdentifier(), -1);

    ResultsView filled;
    ASSERT_TRUE(filled.loadFromPackageTable(samplePackageTable(), QString(), QString()));
    QHeaderView *h = filled.grid()->horizontalHeader();
    // Memo is widened to 222 and moved first so the test can check that emptyData leaves the
    // header as it was.
    h->resizeSection(columnOf(filled, Memo), 222);
    h->moveSection(h->visualIndex(columnOf(filled, Memo)), 0);
    filled.emptyData();
    EXPECT_EQ(filled.model()->columnCount(), 6);
    EXPECT_EQ(filled.rowCount(), 0);
    EXPECT_EQ(h->sectionSize(columnOf(filled, Memo)), 222) << "the columns stay as they were";
    EXPECT_EQ(h->logicalIndex(0), columnOf(filled, Memo));
    EXPECT_EQ(filled.rowIdAt(0), -1);
}

TEST(ResultsView, AppliesLayoutWithoutResorting)
{
    ResultsView v;
    ASSERT_TRUE(v.loadFromPackageTable(samplePackageTable(), QString(), QString()));
    // Grid columns are fields 0..6; field 6 is the identifier.
    const QByteArray ini = "[Columns Sort Kind]\r\nColumn1=Descending\r\n"
                           "[Visible Columns]\r\nColumn2=0\r\nColumn6=1\r\n"
                           "[Sorted]\r\nColumn1=1\r\n"
                           "[Positions]\r\nColumn0=5\r\nColumn1=0\r\nColumn3=1\r\nColumn6=2\r\n"
                           "[Columns Sizes]\r\nColumn0=150\r\nColumn4=33\r\nColumn9=5\r\n";
    // The Flag column's width before the layout; the layout has no size key for Flag's field
    // index.
    const int memoWidthBefore = v.grid()->horizontalHeader()->sectionSize(columnOf(v, Flag));
    // The parse is given the table's field count, seven here with the identifier last.
    v.applyColumnLayout(ColumnLayout::parse(ini, v.memData().fieldCount()));

    // Unpositioned fields keep their index as position: price(2, hidden), memo(4), flag(5).
    EXPECT_EQ(captionsOnScreen(v), QStringList({"qty", "born", "memo", "name", "flag"}));
    const QHeaderView *h = v.grid()->horizontalHeader();
    EXPECT_EQ(h->sectionSize(columnOf(v, Name)), 150);
    EXPECT_EQ(h->sectionSize(columnOf(v, Memo)), 33);
    EXPECT_EQ(h->sectionSize(columnOf(v, Flag)), memoWidthBefore) << "no key: width kept";
    // The sort sections only place the indicator on qty, descending; the rows keep their loaded
    // order and the table is not marked ordered.
    EXPECT_EQ(h->sortIndicatorSection(), columnOf(v, Qty));
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(rowIds(v), (std::vector<qint64>{11, 12, 13, 14})) << "the data is not re-sorted";
    EXPECT_FALSE(v.memData().isOrdered());

    // Clicking the marked column flips its direction.
    v.headerClicked(columnOf(v, Qty));
    EXPECT_EQ(rowIds(v), (std::vector<qint64>{13, 11, 14, 12}));
}

TEST(ResultsView, LayoutRoundTripsThroughAFile)
{
    ResultsView v;
    ASSERT_TRUE(v.loadFromPackageTable(samplePackageTable(), QString(), QString()));
    QHeaderView *h = v.grid()->horizontalHeader();
    // Moves Flag first, sets two widths, hides Born and sorts by Name, so the saved layout has
    // positions, sizes, visibility and a sort to carry.
    h->moveSection(h->visualIndex(columnOf(v, Flag)), 0);
    h->resizeSection(columnOf(v, Price), 91);
    h->resizeSection(columnOf(v, Born), 77);
    h->setSectionHidden(columnOf(v, Born), true);
    v.sortByField(Name, false);
    const ColumnLayout saved = v.columnLayout();
    // The identifier is saved hidden at the last position, 6, while Flag and Name take positions 0
    // and 1.
    EXPECT_EQ(saved.columns[RowId].visible, false);
    EXPECT_EQ(saved.columns[Flag].position, 0);
    EXPECT_EQ(saved.columns[Name].position, 1);
    EXPECT_EQ(saved.columns[RowId].position, 6);

    QTemporaryDir dir;
    const QString path = dir.filePath("ds1.ini");
    // The same layout read into a fresh view must show the same captions and write back the same
    // INI text.
    ASSERT_TRUE(saved.writeFile(path, nullptr));
    ResultsView restored;
    ASSERT_TRUE(restored.loadFromPackageTable(samplePackageTable(), QString(), QString()));
    ASSERT_TRUE(restored.applyLayoutFile(path));
    EXPECT_EQ(captionsOnScreen(restored), captionsOnScreen(v));
    EXPECT_EQ(restored.columnLayout().toIni(), saved.toIni());
}

TEST(ResultsView, GotoNoteFollowsRowIdentifiersAndFiresHooks)
{
    ResultsView v;
    ASSERT_TRUE(v.loadFromPackageTable(samplePackageTable(), QString(), QString()));
    QStringList log;
    ResultsViewHooks hooks;
    hooks.beforeRowChange = [&] { log << "before"; };
    hooks.afterRowChange = [&](qint64 id) { log << QString("after %1").arg(id); };
    hooks.cellSelected = [&](int field, qsizetype row) {
        log << QString("cell %1,%2").arg(field).arg(row);
    };
    v.setHooks(hooks);
    v.sortByField(Name, true); // Apple 12, banana 14, fig 13, pear 11

    // After the sort, row id 14 is at display row 1, so going there fires the before and after row
    // hooks and then the cell hook with the field and row.
    v.gotoNote(Memo, 14);
    EXPECT_EQ(v.grid()->currentIndex().row(), 1);
    EXPECT_EQ(v.selectedColumn(), Memo);
    EXPECT_EQ(v.currentRowIdentifier(), 14);
    EXPECT_EQ(log, QStringList({"before", "after 14", QString("cell %1,1").arg(Memo)}));

    log.clear();
    v.gotoNote(Name, 14); // same row, other cell
    EXPECT_EQ(log, QStringList({QString("cell %1,1").arg(Name)}));
    log.clear();
    // An unknown row id, the identifier field and a row index past the last row all do nothing: no
    // hooks fire and row 14 stays current.
    v.gotoNote(Name, 99);
    v.gotoCell(RowId, 0);
    v.gotoCell(Name, 4);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(v.currentRowIdentifier(), 14);
}

TEST(ResultsView, CtrlNPostsTheToggleMessage)
{
    ResultsView v;
    EventRecorder target;
    v.setNotesToggleTarget(&target);
    // A plain N typed into the grid must not reach the target.
    QKeyEvent plainN(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, "n");
    QCoreApplication::sendEvent(v.grid(), &plainN);
    QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::sendEvent(v.grid(), &ctrlN);
    // Ctrl+N is posted, so nothing arrives until posted events are delivered to the target; then
    // exactly one event of the expected type arrives.
    EXPECT_TRUE(target.types.isEmpty()) << "posted, not sent";
    QCoreApplication::sendPostedEvents(&target);
    EXPECT_EQ(target.types, QList<int>({2996}));
}

TEST(ResultsView, SizesColumnsToTheirWidestText)
{
    MemoryTable source;
    source.setFields({FieldDef::of("a rather long caption", FieldType::Integer),
                      FieldDef::of("t", FieldType::String, 200)});
    // The widest text is not the one with most characters: many long runs of
    // a narrow letter hide a shorter run of a wide one.
    for (int i = 0; i < 500; ++i) {
        const qsizetype r = source.appendRow();
        source.setInt(r, 0, i * 7 - 1000);
        const bool wide = i == 317;
        // Row 317 holds 40 W characters; every other row holds 45 to 59 i characters.
        source.setText(r, 1, QString(wide ? 40 : 45 + i % 15, QChar(wide ? u'W' : u'i')));
    }
    ResultsView v;
    ASSERT_TRUE(v.loadFromDataSet(source));
    const QFontMetrics cells(v.grid()->font());
    // Checks the premise that forty W are wider in the grid font than the longest run of i, so the
    // test can tell width from length.
    ASSERT_GT(cells.horizontalAdvance(QString(40, u'W')),
              cells.horizontalAdvance(QString(59, u'i')));
    // Expected padding: the focus frame margin plus one on each side, plus five pixels.
    const int extra = 2 * (v.grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 5;
    QHeaderView *header = v.grid()->horizontalHeader();
    for (int c = 0; c < 2; ++c) {
        int widest = 0;
        for (int r = 0; r < 500; ++r)
            widest = std::max(widest, cells.horizontalAdvance(source.displayText(r, c)));
        // The caption counts with room for a sort arrow beside it.
        const int caption = captionWidthBesideSortArrow(*header, source.field(c).name);
        // Each section is the widest cell text plus padding or the caption with arrow room,
        // whichever is larger.
        EXPECT_EQ(header->sectionSize(c), std::max(widest + extra, caption)) << "column " << c;
        EXPECT_TRUE(captionFitsBesideArrow(*header, c)) << "column " << c;
    }
}
