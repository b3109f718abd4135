/*
 * Tests RowFilter, the case-insensitive search over a table's display texts. match returns one
 * flag per stored row for the given fields and, when given an earlier result of the same size,
 * tests only the rows that result kept. narrow updates a candidate vector in place. A cancel
 * callback is asked as the search goes: when it stops the search, match returns an empty vector
 * and narrow leaves unreached rows marked so a longer text can go on from them. The reference
 * results come from the grid's display texts, searched the obvious way.
 */
#include "query/row_filter.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

// Field indices of mixed(), in column order.
enum Field { Text, Number, Amount, Flag, When, Picture, Memo };

/// Mixed types; row 3 is all NULL.
MemoryTable mixed()
{
    MemoryTable t;
    t.setFields({FieldDef::of("text", FieldType::WideString, 40),
                 FieldDef::of("number", FieldType::LargeInt),
                 FieldDef::of("amount", FieldType::Float), FieldDef::of("flag", FieldType::Boolean),
                 FieldDef::of("when", FieldType::DateTime),
                 FieldDef::of("picture", FieldType::Blob), FieldDef::of("memo", FieldType::Memo)});
    const struct {
        const char16_t *text;
        qint64 number;
        double amount;
        bool flag;
        const char *when;
        int pictureBytes;
        const char16_t *memo;
    } rows[] = {
        {u"Zebra crossing", 1207, 12.5, true, "2024-01-31 08:15:00", 3, u"stripes"},
        {u"Ångström", -45, -0.001, false, "1999-12-31 23:59:59", 0, u"ÉCOLE"},
        {u"tab\there", 9'000'000'000, 1e20, true, "2024-07-04 12:00:00", 120, u""},
    };
    // Each listed row fills every field; the picture blob holds pictureBytes bytes, which the grid
    // shows as a size text.
    for (const auto &r : rows) {
        const qsizetype row = t.appendRow();
        t.setText(row, Text, QStringView(r.text));
        t.setInt(row, Number, r.number);
        t.setFloat(row, Amount, r.amount);
        t.setBool(row, Flag, r.flag);
        // Parsed as local time and turned into UTC; the first test overwrites these values with
        // exact ones.
        t.setDateTime(row, When,
                      QDateTime::fromString(QString::fromLatin1(r.when),
                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          .toUTC());
        t.setBytes(row, Picture, QByteArray(r.pictureBytes, 'x'));
        t.setText(row, Memo, QStringView(r.memo));
    }
    t.appendRow(); // NULLs
    return t;
}

// Turns per-row flags into the indices of matching rows, for example {true, false, true} into {0,
// 2}.
std::vector<int> rowsOf(const std::vector<bool> &match)
{
    std::vector<int> out;
    for (size_t r = 0; r < match.size(); ++r) {
        if (match[r])
            out.push_back(static_cast<int>(r));
    }
    return out;
}

TEST(RowFilter, MatchesWhatTheGridShowsIgnoringCase)
{
    MemoryTable t = mixed();
    // The stored date-times are wall clock readings: set them exactly.
    t.setDateTimeMsecs(0, When,
                       QDateTime(QDate(2024, 1, 31), QTime(8, 15), Qt::UTC).toMSecsSinceEpoch());
    t.setDateTimeMsecs(
        1, When, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC).toMSecsSinceEpoch());
    t.setDateTimeMsecs(2, When,
                       QDateTime(QDate(2024, 7, 4), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    const std::vector<int> all{Text, Number, Amount, Flag, When, Picture, Memo};
    const struct {
        const char16_t *text;
        std::vector<int> fields;
        std::vector<int> rows;
    } cases[] = {
        {u"zEBRA", all, {0}},
        {u"ångSTRÖM", all, {1}},   // beyond ASCII: folded by Qt
        {u"école", all, {1}},      // memo text
        {u"\t", all, {2}},         // a tab inside a value
        {u"120", all, {0, 2}},     // 1207 and "(120 bytes)"
        {u"-4", all, {1}},         // a negative integer
        {u"9000000000", all, {2}}, // a large integer
        {u"1e+20", all, {2}},      // a float as the grid writes it
        {u"-0.001", all, {1}},
        {u"RU", all, {0, 2}},     // "True"
        {u"als", all, {1}},       // "False"
        {u"2024-0", all, {0, 2}}, // date-times
        {u"23:59", all, {1}},
        {u"bytes", all, {0, 1, 2}},     // every blob shows its size
        {u"null", all, {}},             // NULL shows nothing that matches
        {u"zebra", {Number, Memo}, {}}, // only the given columns count
        {u"", {Number}, {0, 1, 2, 3}},  // no text: every row
        {u"nothing like it", all, {}},
    };
    // Each case gives the needle, the fields searched and the expected row indices; row 3, all
    // NULL, matches only the empty text.
    for (const auto &c : cases) {
        const std::vector<bool> match = RowFilter::match(t, c.fields, QStringView(c.text));
        EXPECT_EQ(rowsOf(match), c.rows) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(RowFilter, AgreesWithAPlainSearchOfTheDisplayTexts)
{
    // Generated texts and numbers, so the fast paths meet many shapes; the reference is the
    // slow, obvious search.
    MemoryTable t;
    t.setFields({FieldDef::of("s", FieldType::String, 30), FieldDef::of("i", FieldType::Integer),
                 FieldDef::of("f", FieldType::Float)});
    // The letters mix plain, accented and specially cased characters and a space, so case folding
    // is checked against Qt's own case-insensitive contains.
    const QString letters = QStringLiteral("abcXYZéÉßk\u212A ");
    for (int r = 0; r < 2000; ++r) {
        const qsizetype row = t.appendRow();
        QString s;
        // The length cycles through 0 to 11 as (r * 7) mod 12, so some strings are empty.
        for (int k = 0; k < (r * 7) % 12; ++k)
            s += letters[(r * 31 + k * 17) % letters.size()];
        t.setText(row, 0, s);
        t.setInt(row, 1, (r * 7919) % 100003 - 50000);
        // Every fifth row leaves the float NULL.
        if (r % 5 != 0)
            t.setFloat(row, 2, r / 7.0);
    }
    const std::vector<int> fields{0, 1, 2};
    for (const QString &needle :
         {QStringLiteral("ab"), QStringLiteral("XY"), QStringLiteral("é"), QStringLiteral("K"),
          QStringLiteral("k"), QStringLiteral("-4"), QStringLiteral("57"), QStringLiteral("1.2"),
          QStringLiteral("c x"), QStringLiteral("ß")}) {
        // The reference flags a row when any searched field is non-NULL and its display text
        // contains the needle, ignoring case.
        std::vector<bool> expected(static_cast<size_t>(t.storedRowCount()), false);
        for (qsizetype r = 0; r < t.storedRowCount(); ++r) {
            for (int f : fields) {
                if (!t.isNull(r, f) && t.displayText(r, f).contains(needle, Qt::CaseInsensitive))
                    expected[static_cast<size_t>(r)] = true;
            }
        }
        EXPECT_EQ(RowFilter::match(t, fields, needle), expected) << needle.toStdString();
    }
}

TEST(RowFilter, NarrowingTestsOnlyTheRowsStillShown)
{
    const MemoryTable t = mixed();
    const std::vector<int> fields{Text, Memo};
    // "r" occurs in the text or memo of rows 0, 1 and 2.
    const std::vector<bool> first = RowFilter::match(t, fields, u"r");
    EXPECT_EQ(rowsOf(first), (std::vector<int>{0, 1, 2}));
    // Row 2 ("tab\there") is left out of the earlier result on purpose: narrowing trusts it.
    std::vector<bool> within = first;
    within[2] = false;
    // With row 2 left out, "re" finds nothing, though a full search finds row 2: rows outside the
    // earlier result are not tested.
    EXPECT_EQ(rowsOf(RowFilter::match(t, fields, u"re", &within)), (std::vector<int>{}));
    EXPECT_EQ(rowsOf(RowFilter::match(t, fields, u"re")), (std::vector<int>{2}));
    // A result of another size is ignored.
    const std::vector<bool> stale(2, false);
    EXPECT_EQ(rowsOf(RowFilter::match(t, fields, u"re", &stale)), (std::vector<int>{2}));
}

TEST(RowFilter, ACancelCheckStopsTheTestWithAnEmptyResult)
{
    MemoryTable t;
    t.setFields({FieldDef::of("n", FieldType::LargeInt)});
    // Three blocks of kCancelCheckRows rows, enough for the callback to be asked more than once.
    for (int r = 0; r < 3 * int(RowFilter::kCancelCheckRows); ++r)
        t.setInt(t.appendRow(), 0, r);
    int asked = 0;
    // The callback asks to stop on its second call, so the search ends after two asks and returns
    // an empty vector.
    const std::vector<bool> stopped = RowFilter::match(t, {0}, u"7", nullptr, [&] {
        return ++asked == 2;
    });
    EXPECT_TRUE(stopped.empty());
    EXPECT_EQ(asked, 2);
    // A callback that never stops leaves a flag for every stored row.
    const std::vector<bool> whole = RowFilter::match(t, {0}, u"7", nullptr, [] { return false; });
    EXPECT_EQ(whole.size(), t.storedRowCount());
}

TEST(RowFilter, AStoppedSearchKeepsEveryMatchAndALongerTextGoesOnFromIt)
{
    MemoryTable t;
    t.setFields({FieldDef::of("s", FieldType::WideString, 20)});
    const int rows = 3 * int(RowFilter::kCancelCheckRows);
    for (int r = 0; r < rows; ++r)
        t.setText(t.appendRow(), 0, QStringLiteral("row %1").arg(r));
    // Starts empty; narrow fills it with one flag per row.
    std::vector<bool> candidates;
    int asked = 0;
    // narrow returns false when the callback stopped it.
    EXPECT_FALSE(RowFilter::narrow(t, {0}, u"7", candidates, [&] { return ++asked == 2; }));
    ASSERT_EQ(candidates.size(), size_t(rows));
    const std::vector<bool> sevens = RowFilter::match(t, {0}, u"7");
    for (int r = 0; r < rows; ++r) {
        if (r < int(RowFilter::kCancelCheckRows))
            ASSERT_EQ(candidates[r], bool(sevens[r])) << r << ": tested before the stop";
        else
            ASSERT_TRUE(candidates[r]) << r << ": not reached, not ruled out";
    }
    // "77" from what "7" left: the same rows as a fresh search.
    EXPECT_TRUE(RowFilter::narrow(t, {0}, u"77", candidates));
    EXPECT_EQ(candidates, RowFilter::match(t, {0}, u"77"));
    // Guards against the comparison passing because both results are empty.
    EXPECT_FALSE(rowsOf(candidates).empty());
}

} // namespace
