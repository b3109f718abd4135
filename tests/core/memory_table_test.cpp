#include "core/memory_table.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace rowcrate;

namespace {

MemoryTable makeTable()
{
    MemoryTable t;
    t.setFields({
        FieldDef::of("id", FieldType::AutoInc),
        FieldDef::of("n", FieldType::Integer),
        FieldDef::of("s", FieldType::WideString, 40),
        FieldDef::of("f", FieldType::Float),
        FieldDef::of("b", FieldType::Blob),
        FieldDef::of("d", FieldType::DateTime),
    });
    return t;
}

std::vector<qsizetype> order(const MemoryTable &t)
{
    std::vector<qsizetype> rows;
    for (qsizetype p = 0; p < t.rowCount(); ++p)
        rows.push_back(t.rowAt(p));
    return rows;
}

} // namespace

TEST(MemoryTable, StoresTypedValuesAndNulls)
{
    MemoryTable t = makeTable();
    const qsizetype r0 = t.appendRow();
    const qsizetype r1 = t.appendRow();
    t.setInt(r0, 1, -5);
    t.setText(r0, 2, u"héllo");
    t.setText(r1, 2, u"");
    t.setFloat(r0, 3, 2.5);
    t.setBytes(r0, 4, QByteArray("\0\1\2", 3));
    t.setDateTime(r0, 5, QDateTime(QDate(2014, 3, 1), QTime(13, 5, 9)));

    EXPECT_EQ(t.intValue(r0, 0), 1);
    EXPECT_EQ(t.intValue(r1, 0), 2);
    EXPECT_EQ(t.intValue(r0, 1), -5);
    EXPECT_TRUE(t.isNull(r1, 1));
    EXPECT_EQ(t.textValue(r0, 2), u"héllo");
    EXPECT_FALSE(t.isNull(r1, 2)) << "empty text is not NULL";
    EXPECT_TRUE(t.textValue(r1, 2).isEmpty());
    EXPECT_DOUBLE_EQ(t.floatValue(r0, 3), 2.5);
    EXPECT_EQ(t.bytesValue(r0, 4), QByteArrayView(QByteArray("\0\1\2", 3)));
    EXPECT_EQ(t.displayText(r0, 5), QStringLiteral("2014-03-01 13:05:09"));
    EXPECT_FALSE(t.value(r1, 3).isValid());

    t.setNull(r0, 2);
    EXPECT_TRUE(t.isNull(r0, 2));
}

TEST(MemoryTable, ManyTextValuesSurviveArenaGrowth)
{
    MemoryTable t;
    t.setFields({FieldDef::of("s", FieldType::Memo)});
    const QString big(3 << 20, QChar(u'x')); // larger than a chunk's share
    for (int i = 0; i < 200000; ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, 0, i == 777 ? QStringView(big) : QStringView(QString::number(i)));
    }
    EXPECT_EQ(t.textValue(0, 0), u"0");
    EXPECT_EQ(t.textValue(777, 0).size(), big.size());
    EXPECT_EQ(t.textValue(199999, 0), u"199999");
}

TEST(MemoryTable, AutoIncNumbersFollowSetValues)
{
    MemoryTable t = makeTable();
    t.setNextAutoIncValue(10);
    EXPECT_EQ(t.intValue(t.appendRow(), 0), 10);
    t.setInt(0, 0, 50);
    EXPECT_EQ(t.intValue(t.appendRow(), 0), 51);
    t.clearRows();
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.fieldCount(), 6);
    EXPECT_EQ(t.intValue(t.appendRow(), 0), 52) << "clearing rows keeps the counter";
}

TEST(MemoryTable, SortIsStableWithNullsAtTheLowEnd)
{
    MemoryTable t = makeTable();
    const std::vector<std::optional<int>> values = {3, std::nullopt, 1, 3, 2, std::nullopt, 1};
    for (const auto &v : values) {
        const qsizetype r = t.appendRow();
        if (v)
            t.setInt(r, 1, *v);
    }
    t.sort(1, true);
    EXPECT_EQ(order(t), (std::vector<qsizetype>{1, 5, 2, 6, 4, 0, 3}));
    t.sort(1, false);
    EXPECT_EQ(order(t), (std::vector<qsizetype>{0, 3, 4, 2, 6, 1, 5}));
    EXPECT_EQ(t.sortField(), 1);
    EXPECT_FALSE(t.sortAscending());
    EXPECT_EQ(t.positionOf(4), 2);
    t.clearOrder();
    EXPECT_EQ(t.rowAt(4), 4);
}

TEST(MemoryTable, TextSortsIgnoringCaseThenByCase)
{
    MemoryTable t = makeTable();
    for (const char16_t *s : {u"beta", u"Alpha", u"alpha", u"ALPHA", u"Äpfel", u"b", u"alphabet", u""}) {
        t.setText(t.appendRow(), 2, s);
    }
    t.sort(2, true);
    QStringList sorted;
    for (qsizetype p = 0; p < t.rowCount(); ++p)
        sorted << t.textValue(t.rowAt(p), 2).toString();
    EXPECT_EQ(sorted, (QStringList{"", "ALPHA", "Alpha", "alpha", "alphabet", "b", "beta", "Äpfel"}));
}

TEST(MemoryTable, RemovingARowKeepsTheOrderConsistent)
{
    MemoryTable t = makeTable();
    for (int v : {5, 4, 3, 2, 1})
        t.setInt(t.appendRow(), 1, v);
    t.sort(1, true); // order: 4 3 2 1 0
    t.removeRow(2);  // the value 3
    ASSERT_EQ(t.rowCount(), 4);
    std::vector<qint64> seen;
    for (qsizetype p = 0; p < t.rowCount(); ++p)
        seen.push_back(t.intValue(t.rowAt(p), 1));
    EXPECT_EQ(seen, (std::vector<qint64>{1, 2, 4, 5}));
    const qsizetype added = t.appendRow();
    EXPECT_EQ(t.rowAt(4), added) << "new rows go to the end of the order";
}

TEST(MemoryTable, SetValueConvertsOrRefuses)
{
    MemoryTable t = makeTable();
    const qsizetype r = t.appendRow();
    EXPECT_TRUE(t.setValue(r, 1, QVariant(QStringLiteral("42"))));
    EXPECT_EQ(t.intValue(r, 1), 42);
    EXPECT_FALSE(t.setValue(r, 1, QVariant(QStringLiteral("forty"))));
    EXPECT_EQ(t.intValue(r, 1), 42);
    EXPECT_TRUE(t.setValue(r, 1, QVariant()));
    EXPECT_TRUE(t.isNull(r, 1));

    MemoryTable copy;
    copy.copyStructureFrom(t);
    copy.setNextAutoIncValue(100);
    const qsizetype c = copy.appendRow();
    t.setText(r, 2, u"x");
    for (int col = 1; col < t.fieldCount(); ++col)
        copy.copyValue(c, col, t, r, col);
    EXPECT_EQ(copy.textValue(c, 2), u"x");
    EXPECT_TRUE(copy.isNull(c, 1));
}

TEST(MemoryTable, TextSortMatchesAReferenceOrderInBothDirections)
{
    // Long shared prefixes, NUL padding, case pairs and duplicates exercise
    // every branch of the key-by-key sort.
    MemoryTable t;
    t.setFields({FieldDef::of("s", FieldType::WideMemo)});
    const QString prefix(300, QChar(u'p'));
    const QStringList pool = {"ab", QString("ab") + QChar(0), "AB", "aB", "abc", "", "Zeta", "zeta",
                              prefix + "b", prefix + "A", prefix + "a", prefix, "ÉCOLE", "école", "ecole"};
    uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        t.setText(t.appendRow(), 0, pool[(seed >> 8) % pool.size()]);
    }
    for (bool ascending : {true, false}) {
        std::vector<qsizetype> expected(static_cast<size_t>(t.rowCount()));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
            const QString x = t.textValue(a, 0).toString(), y = t.textValue(b, 0).toString();
            int c = x.toCaseFolded().compare(y.toCaseFolded());
            if (c == 0)
                c = x.compare(y);
            return ascending ? c < 0 : c > 0;
        });
        t.sort(0, ascending);
        EXPECT_EQ(order(t), expected) << (ascending ? "ascending" : "descending");
    }
}
