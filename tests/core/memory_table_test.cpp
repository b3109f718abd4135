/*
 * Checks MemoryTable storage and ordering: typed setters and getters with NULL kept apart from
 * empty values, text storage growing in chunks, and the AutoInc counter. It also covers sort,
 * which changes the display order read through rowAt and positionOf rather than the stored rows.
 * Sorting puts NULL lowest and keeps ties in stored order in both directions. It compares each
 * type by its value, and text by the given locale's collation with code units as the tie-break.
 * makeTable builds a six-column table whose first column is AutoInc, and order lists stored rows
 * in display order.
 */
#include "core/memory_table.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QTime>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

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

    // Column 0 is AutoInc, so the two appends numbered the rows 1 and 2 without any setInt.
    EXPECT_EQ(t.intValue(r0, 0), 1);
    EXPECT_EQ(t.intValue(r1, 0), 2);
    EXPECT_EQ(t.intValue(r0, 1), -5);
    EXPECT_TRUE(t.isNull(r1, 1));
    EXPECT_EQ(t.textValue(r0, 2), u"héllo");
    EXPECT_FALSE(t.isNull(r1, 2)) << "empty text is not NULL";
    EXPECT_TRUE(t.textValue(r1, 2).isEmpty());
    EXPECT_DOUBLE_EQ(t.floatValue(r0, 3), 2.5);
    EXPECT_EQ(t.bytesValue(r0, 4), QByteArrayView(QByteArray("\0\1\2", 3)));
    // displayText shows a DateTime as year-month-day and 24-hour time with seconds.
    EXPECT_EQ(t.displayText(r0, 5), QStringLiteral("2014-03-01 13:05:09"));
    // A NULL cell reads back as an invalid QVariant.
    EXPECT_FALSE(t.value(r1, 3).isValid());

    t.setNull(r0, 2);
    EXPECT_TRUE(t.isNull(r0, 2));
}

TEST(MemoryTable, ManyTextValuesSurviveArenaGrowth)
{
    MemoryTable t;
    t.setFields({FieldDef::of("s", FieldType::Memo)});
    // 3 << 20 is 3,145,728 characters, so one value exceeds a chunk's share, and the rows before
    // and after it must still read back.
    const QString big(3 << 20, QChar(u'x')); // larger than a chunk's share
    for (int i = 0; i < 200000; ++i) {
        const qsizetype r = t.appendRow();
        t.setText(r, 0, i == 777 ? QStringView(big) : QStringView(QString::number(i)));
    }
    EXPECT_EQ(t.textValue(0, 0), u"0");
    EXPECT_EQ(t.textValue(777, 0).size(), big.size());
    EXPECT_EQ(t.textValue(199999, 0), u"199999");
}

// Text storage grows with what a column holds: many small data sets must not each pin
// megabytes, and values of every size between the chunk sizes read back whole.
TEST(MemoryTable, TextStorageGrowsWithTheColumn)
{
    MemoryTable small;
    small.setFields({FieldDef::of("s", FieldType::String, 20)});
    for (int i = 0; i < 10; ++i)
        small.setText(small.appendRow(), 0, QStringLiteral("value %1").arg(i));
    // Ten short strings must keep the whole table under 64 KiB.
    EXPECT_LT(small.memoryUsage(), size_t(64) << 10);

    MemoryTable mixed;
    mixed.setFields({FieldDef::of("s", FieldType::Memo)});
    // Tiny and large sizes alternate, so small values follow large ones and the reverse.
    const std::vector<qsizetype> sizes{1, 2000, 1, 3000, 5000, 9000, 70000, 600000, 1, 2, 700000};
    // The fill letter depends on the length, so a value read from the wrong place or cut short
    // fails the comparison.
    const auto text = [](qsizetype n) { return QString(n, QChar(char16_t(u'a' + n % 26))); };
    for (qsizetype n : sizes)
        mixed.setText(mixed.appendRow(), 0, text(n));
    for (size_t r = 0; r < sizes.size(); ++r)
        EXPECT_EQ(mixed.textValue(qsizetype(r), 0), text(sizes[r])) << "row " << r;
}

TEST(MemoryTable, AutoIncNumbersFollowSetValues)
{
    MemoryTable t = makeTable();
    // Trace: the counter starts at 10, an explicit 50 in row 0 moves it to 51, and clearRows
    // leaves it alone, so the next row gets 52.
    t.setNextAutoIncValue(10);
    EXPECT_EQ(t.intValue(t.appendRow(), 0), 10);
    t.setInt(0, 0, 50);
    EXPECT_EQ(t.intValue(t.appendRow(), 0), 51);
    t.clearRows();
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.fieldCount(), 6);
    EXPECT_EQ(t.intValue(t.appendRow(), 0), 52) << "clearing rows keeps the counter";
}

TEST(MemoryTable, AutoIncCounterStopsAtTheLargestValue)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // A table file may carry any 64-bit identifier; the counter must never wrap.
    for (const qint64 stored : {kMax, kMax - 1}) {
        MemoryTable t = makeTable();
        t.setInt(t.appendRow(), 0, stored);
        EXPECT_EQ(t.nextAutoIncValue(), kMax) << stored;
        EXPECT_EQ(t.intValue(t.appendRow(), 0), kMax) << stored;
        EXPECT_EQ(t.intValue(t.appendRow(), 0), kMax) << "saturated after " << stored;
        EXPECT_EQ(t.nextAutoIncValue(), kMax);
    }
    MemoryTable t = makeTable();
    t.setNextAutoIncValue(kMax);
    t.appendRow();
    EXPECT_EQ(t.nextAutoIncValue(), kMax) << "appending at the limit keeps it";
    // Column 1 is a plain Integer, so kMax there is ignored by the counter.
    t.setInt(0, 1, kMax);
    EXPECT_EQ(t.nextAutoIncValue(), kMax) << "plain integer columns do not move the counter";
}

TEST(MemoryTable, SortIsStableWithNullsAtTheLowEnd)
{
    MemoryTable t = makeTable();
    // Stored rows 0 to 6 hold 3, NULL, 1, 3, 2, NULL, 1.
    const std::vector<std::optional<int>> values = {3, std::nullopt, 1, 3, 2, std::nullopt, 1};
    for (const auto &v : values) {
        const qsizetype r = t.appendRow();
        if (v)
            t.setInt(r, 1, *v);
    }
    t.sort(1, true);
    // Ascending gives the NULLs in rows 1 and 5, the 1s in rows 2 and 6, the 2 in row 4, then the
    // 3s in rows 0 and 3.
    EXPECT_EQ(order(t), (std::vector<qsizetype>{1, 5, 2, 6, 4, 0, 3}));
    t.sort(1, false);
    // Descending reverses the value groups but not the rows inside them, so the 3s still read 0
    // then 3 and the NULLs come last.
    EXPECT_EQ(order(t), (std::vector<qsizetype>{0, 3, 4, 2, 6, 1, 5}));
    EXPECT_EQ(t.sortField(), 1);
    EXPECT_FALSE(t.sortAscending());
    // Stored row 4 holds the 2, which is third in descending order.
    EXPECT_EQ(t.positionOf(4), 2);
    t.clearOrder();
    // clearOrder returns to stored order, where each position is its own row.
    EXPECT_EQ(t.rowAt(4), 4);
}

TEST(MemoryTable, EveryTypeSortsByItsValue)
{
    const QVariant null;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *what;
        FieldType type;
        std::vector<QVariant> values; // row by row; a null variant is NULL
        std::vector<qsizetype> ascending;
        std::vector<qsizetype> descending;
    } cases[] = {
        {"currency by value, not by text", FieldType::Currency,
         {10.5, null, -3.0, 1000000.0, 2.25}, {1, 2, 4, 0, 3}, {3, 0, 4, 2, 1}},
        {"NaN after every number, infinities at the ends", FieldType::Float,
         {1.0, nan, -inf, inf, 0.0, nan}, {2, 4, 0, 3, 1, 5}, {1, 5, 3, 0, 4, 2}},
        {"BCD", FieldType::BCD, {0.1, -0.1, 0.0}, {1, 2, 0}, {0, 2, 1}},
        {"Booleans False before True, ties stable", FieldType::Boolean,
         {true, null, false, true, false}, {1, 2, 4, 0, 3}, {0, 3, 2, 4, 1}},
        {"times by value", FieldType::Time,
         {QTime(23, 59, 59, 500), QTime(0, 0), null, QTime(12, 0), QTime(9, 30)},
         {2, 1, 4, 3, 0}, {0, 3, 4, 1, 2}},
        {"auto-increment numbers", FieldType::AutoInc, {3, 11, 2}, {2, 0, 1}, {1, 0, 2}},
        {"memo text as the language orders it", FieldType::Memo,
         {"pear\nsecond line", "Apple", null, "banana", "apple"}, {2, 4, 1, 3, 0},
         {0, 3, 1, 4, 2}},
        {"binary by size, not by bytes", FieldType::Blob,
         {QByteArray("\x00\x00", 2), QByteArray("\xff"), null, QByteArray(""),
          QByteArray("\x01")},
         {2, 3, 1, 4, 0}, {0, 1, 4, 3, 2}},
    };
    // In the Blob case size decides first, so the one-byte values in rows 1 and 4 tie and keep
    // stored order although 0x01 is the smaller byte. In the Float case NaN follows +inf when
    // ascending and leads when descending. In the Memo case lower-case apple precedes Apple.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryTable t;
        t.setFields({FieldDef::of("v", c.type)});
        for (const QVariant &v : c.values) {
            const qsizetype row = t.appendRow();
            ASSERT_TRUE(t.setValue(row, 0, v));
        }
        // The C locale is passed so the Memo case has a fixed collation.
        t.sort(0, true, QLocale::c());
        EXPECT_EQ(order(t), c.ascending);
        t.sort(0, false, QLocale::c());
        EXPECT_EQ(order(t), c.descending);
    }
}

TEST(MemoryTable, BooleansStoredAsAnyNumberSortAsTrue)
{
    MemoryTable t;
    t.setFields({FieldDef::of("flag", FieldType::Boolean)});
    for (qint64 v : {2, 0, -1, 1})
        t.setInt(t.appendRow(), 0, v);
    t.sort(0, true);
    // Row 1 holds 0, the only false; 2, -1 and 1 all count as true and tie, keeping stored order
    // 0, 2, 3.
    EXPECT_EQ(order(t), (std::vector<qsizetype>{1, 0, 2, 3}));
}

TEST(MemoryTable, TextSortsTheWayTheLanguageDoes)
{
    struct Case {
        const char *what;
        const char *locale;
        std::vector<std::optional<QString>> values; // nullopt is NULL
        std::vector<qsizetype> ascending;           // physical rows in display order
    };
    const std::vector<Case> cases = {
        {"accented letters go with their base letter",
         "fr_FR",
         {"Farid", "Émilie", "Emil", "Eve", "édith", "Zoé"},
         {4, 2, 1, 3, 0, 5}},
        {"letters first, case second (lower case first)",
         "en_US",
         {"beta", "Alpha", "alpha", "ALPHA", "Äpfel", "b", "alphabet"},
         {2, 1, 3, 6, 4, 5, 0}},
        {"digits before letters, compared as text",
         "en_US",
         {"item10", "item2", "Item1", "1", "a", "10"},
         {3, 5, 4, 2, 0, 1}},
        {"empty text first, NULL before it",
         "en_US",
         {"b", "", std::nullopt, "a", ""},
         {2, 1, 4, 3, 0}},
        {"equal texts keep their physical order",
         "en_US",
         {"x", "same", "Same", "same", "x", "same"},
         {1, 3, 5, 2, 0, 4}},
        {"a NUL unit sorts after the end of the text",
         "en_US",
         {QStringLiteral("ab") + QChar(0), "abc", "ab"},
         {2, 0, 1}},
        {"Swedish puts Ö after Z", "sv_SE", {"Öberg", "Zander", "Olsson"}, {2, 1, 0}},
        {"German puts Ö with O", "de_DE", {"Öberg", "Zander", "Olsson"}, {0, 2, 1}},
        {"the C locale sorts like English, not by code",
         "C",
         {"Farid", "Émilie", "emma"},
         {1, 2, 0}},
    };
    for (const Case &c : cases) {
        MemoryTable t;
        t.setFields({FieldDef::of("s", FieldType::WideString, 40)});
        for (const auto &v : c.values) {
            const qsizetype r = t.appendRow();
            if (v)
                t.setText(r, 0, *v);
        }
        const QLocale locale(QString::fromLatin1(c.locale));
        t.sort(0, true, locale);
        EXPECT_EQ(order(t), c.ascending) << c.what;

        // Descending reverses the groups of equal values; each group keeps its physical order.
        std::vector<std::vector<qsizetype>> groups;
        // Groups are runs of identical values in the ascending result, compared exactly, so case
        // variants such as same and Same form separate groups.
        for (const qsizetype r : c.ascending) {
            if (groups.empty() || c.values[static_cast<size_t>(groups.back().front())] !=
                                      c.values[static_cast<size_t>(r)])
                groups.emplace_back();
            groups.back().push_back(r);
        }
        std::vector<qsizetype> descending;
        // Walking the groups backwards builds the expected descending order: groups reversed, rows
        // inside each left in stored order.
        for (auto g = groups.rbegin(); g != groups.rend(); ++g)
            descending.insert(descending.end(), g->begin(), g->end());
        t.sort(0, false, locale);
        EXPECT_EQ(order(t), descending) << c.what << " (descending)";
    }
}

TEST(MemoryTable, RemovingARowKeepsTheOrderConsistent)
{
    MemoryTable t = makeTable();
    for (int v : {5, 4, 3, 2, 1})
        t.setInt(t.appendRow(), 1, v);
    t.sort(1, true); // order: 4 3 2 1 0
    // Here stored row 2 and display position 2 are the same row, the one holding 3, so the
    // remaining values stay ascending.
    t.removeRow(2);  // the value 3
    ASSERT_EQ(t.rowCount(), 4);
    std::vector<qint64> seen;
    for (qsizetype p = 0; p < t.rowCount(); ++p)
        seen.push_back(t.intValue(t.rowAt(p), 1));
    EXPECT_EQ(seen, (std::vector<qint64>{1, 2, 4, 5}));
    const qsizetype added = t.appendRow();
    // The new row's n is NULL, which sort would put first, yet it takes the last position: appends
    // do not re-sort.
    EXPECT_EQ(t.rowAt(4), added) << "new rows go to the end of the order";
}

TEST(MemoryTable, SetValueConvertsOrRefuses)
{
    MemoryTable t = makeTable();
    const qsizetype r = t.appendRow();
    // A string that parses as an integer is converted; one that does not is refused and leaves the
    // stored 42; an invalid QVariant sets NULL.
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
    // Column 0, the AutoInc id, is skipped, so the copy keeps the 100 its counter gave; column 1
    // carries over t's NULL.
    for (int col = 1; col < t.fieldCount(); ++col)
        copy.copyValue(c, col, t, r, col);
    EXPECT_EQ(copy.textValue(c, 2), u"x");
    EXPECT_TRUE(copy.isNull(c, 1));
}

TEST(MemoryTable, TextSortMatchesTheCollatorInBothDirections)
{
    // Long shared prefixes, case and accent pairs and duplicates exercise every branch of the
    // key-by-key sort; the reference is the language's collator itself, ties by code units.
    MemoryTable t;
    t.setFields({FieldDef::of("s", FieldType::WideMemo)});
    // Strings sharing a 300-character prefix differ only far in, where the comparison cannot
    // settle on the first characters.
    const QString prefix(300, QChar(u'p'));
    const QStringList pool = {
        "ab",    "AB",    "aB",         "abc",        "",           "Zeta",   "zeta",
        "Émile", "emile", prefix + "b", prefix + "A", prefix + "a", prefix,   prefix + "é",
        "ÉCOLE", "école", "ecole",      "côte",       "coté",       "cote",   "Öl",
        "Ol",    "ol",    "Ørsted",     "Åse",        "Zürich",     "Zurich", "Ñandú",
        "Nube",  "x-ray", "x ray",      "42",         "4.2",        "Lætitia"};
    uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        // A 32-bit linear congruential generator picks 3000 entries from the pool, so strings
        // recur many times; shifting by 8 drops the low bits, whose cycles are short.
        seed = seed * 1103515245u + 12345u;
        t.setText(t.appendRow(), 0, pool[(seed >> 8) % pool.size()]);
    }
    for (const char *name : {"en_US", "de_DE", "sv_SE", "es_ES", "fr_FR"}) {
        const QLocale locale{QString::fromLatin1(name)};
        QCollator collator(locale);
        for (bool ascending : {true, false}) {
            std::vector<qsizetype> expected(static_cast<size_t>(t.rowCount()));
            std::iota(expected.begin(), expected.end(), 0);
            // The reference order is a stable sort by the collator, then by code units where the
            // collator finds two strings equal. Descending flips the comparison, so identical
            // strings stay in stored order either way.
            std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
                const QStringView x = t.textValue(a, 0), y = t.textValue(b, 0);
                int c = collator.compare(x, y);
                if (c == 0)
                    c = x.compare(y);
                return ascending ? c < 0 : c > 0;
            });
            t.sort(0, ascending, locale);
            EXPECT_EQ(order(t), expected) << name << (ascending ? " ascending" : " descending");
        }
    }
}
