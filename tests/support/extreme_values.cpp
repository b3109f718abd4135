/*
 * Builds the shared list of edge values and checks the text an output writes for them.
 * extremeCases keeps the list in a static built on first use; extremeTable lays it out as one row
 * after a hidden AutoInc column, storing each value through the setter of its storage class.
 * mismatch compares one written text with one case by storage class, and mismatches runs it over a
 * whole row in case order, adding a line when the number of values is wrong.
 */
#include "support/extreme_values.h"

#include <QDateTime>
#include <QStringList>

#include <charconv>
#include <cstring>
#include <limits>

namespace rowcrate::test
{

namespace
{

// Every date and time case is built in UTC, so the wall-clock reading does not depend on the
// machine's time zone.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// A time of day is carried as a date-time on 1970-01-01; for Time columns mismatch formats only
// its time part.
QVariant timeOfDay(int h, int mi, int s, int ms)
{
    return at(1970, 1, 1, h, mi, s, ms);
}

std::string text(const QString &s)
{
    return s.toStdString();
}

} // namespace

const std::vector<ExtremeCase> &extremeCases()
{
    // The order here sets the column order of extremeTable and the order mismatches expects.
    static const std::vector<ExtremeCase> cases = {
        {"int64_min", FieldType::LargeInt, QVariant::fromValue(std::numeric_limits<qint64>::min())},
        {"int64_max", FieldType::LargeInt, QVariant::fromValue(std::numeric_limits<qint64>::max())},
        {"two53_plus1", FieldType::LargeInt, QVariant::fromValue(qint64(9007199254740993))},
        {"minus_two53_plus1", FieldType::LargeInt, QVariant::fromValue(qint64(-9007199254740993))},
        {"int32_min", FieldType::Integer, QVariant::fromValue(qint64(-2147483647 - 1))},
        {"tenth_sum", FieldType::Float, QVariant(0.1 + 0.2)}, // 0.30000000000000004
        {"big17", FieldType::Float, QVariant(123456789012345678.0)},
        {"third", FieldType::Float, QVariant(1.0 / 3.0)},
        {"dbl_max", FieldType::Float, QVariant(std::numeric_limits<double>::max())},
        {"dbl_min", FieldType::Float, QVariant(std::numeric_limits<double>::min())},
        {"denorm_min", FieldType::Float, QVariant(std::numeric_limits<double>::denorm_min())},
        {"neg_zero", FieldType::Float, QVariant(-0.0)},
        {"plain_float", FieldType::Float, QVariant(1.5)},
        {"date_0001", FieldType::Date, at(1, 1, 1)},
        {"date_1899", FieldType::Date, at(1899, 12, 30)},
        {"date_9999", FieldType::Date, at(9999, 12, 31)},
        {"time_msecs", FieldType::Time, timeOfDay(13, 5, 9, 123)},
        {"time_last", FieldType::Time, timeOfDay(23, 59, 59, 999)},
        {"time_plain", FieldType::Time, timeOfDay(7, 0, 1, 0)},
        {"dt_0001", FieldType::DateTime, at(1, 1, 1, 0, 0, 0, 1)},
        {"dt_1899", FieldType::DateTime, at(1899, 12, 31, 23, 59, 59, 999)},
        {"dt_9999", FieldType::DateTime, at(9999, 12, 31, 23, 59, 59, 999)},
        {"dt_msecs", FieldType::DateTime, at(2014, 3, 1, 13, 5, 9, 120)},
        {"dt_plain", FieldType::DateTime, at(2014, 3, 1, 13, 5, 9)},
        {"emoji", FieldType::WideString, QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9D\x84\x9E")},
        {"astral_long", FieldType::WideString,
         QString::fromUtf8("a\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                           "b")},
    };
    return cases;
}

MemoryTable extremeTable()
{
    const std::vector<ExtremeCase> &cases = extremeCases();
    std::vector<FieldDef> fields;
    FieldDef id = FieldDef::of(QStringLiteral("SQLROWSUNIQUEIDENTIFIER"), FieldType::AutoInc);
    id.visible = false;
    fields.push_back(id);
    for (const ExtremeCase &c : cases)
        fields.push_back(FieldDef::of(c.column, c.type, c.type == FieldType::WideString ? 40 : 0));
    MemoryTable table;
    table.setFields(std::move(fields));
    const qsizetype row = table.appendRow();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Column 0 is the hidden identifier, so case i goes to column i + 1.
        const int col = int(i) + 1;
        const ExtremeCase &c = cases[i];
        switch (storageClass(c.type)) {
        case StorageClass::Int:
            table.setInt(row, col, c.value.toLongLong());
            break;
        case StorageClass::Float:
            table.setFloat(row, col, c.value.toDouble());
            break;
        case StorageClass::DateTime:
            table.setDateTime(row, col, c.value.toDateTime());
            break;
        // WideString, and any class not listed above, is stored as text.
        default:
            table.setText(row, col, c.value.toString());
            break;
        }
    }
    return table;
}

DatePatterns isoPatterns()
{
    return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"),
            QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
            QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")};
}

std::optional<std::string> mismatch(const ExtremeCase &c, const QString &written,
                                    const DatePatterns &patterns)
{
    // Gives nothing on an exact match, otherwise a line such as `third: wrote "x", not "y"`.
    const auto differs = [&](const QString &expected) -> std::optional<std::string> {
        if (written == expected)
            return std::nullopt;
        return text(c.column + QStringLiteral(": wrote \"") + written +
                    QStringLiteral("\", not \"") + expected + QLatin1Char('"'));
    };
    switch (storageClass(c.type)) {
    case StorageClass::Int:
        return differs(QString::number(c.value.toLongLong()));
    case StorageClass::Float: {
        const double expected = c.value.toDouble();
        // Any character outside Latin-1 becomes '?' here, so such text cannot parse.
        const QByteArray latin = written.toLatin1();
        double read = 0;
        const auto [end, ec] =
            std::from_chars(latin.constData(), latin.constData() + latin.size(), read);
        // All of the text must be consumed, and the bits are compared with memcmp rather than ==,
        // so "0" against -0.0 and a near value such as "0.3" against 0.1 + 0.2 are both rejected.
        if (ec == std::errc() && end == latin.constData() + latin.size() &&
            std::memcmp(&read, &expected, sizeof read) == 0)
            return std::nullopt;
        // to_chars without a format gives the shortest text that reads back to the same double; 32
        // bytes fit any double. The message only shows one accepted form.
        char shortest[32];
        const auto res = std::to_chars(shortest, shortest + sizeof shortest, expected);
        return differs(QString::fromLatin1(shortest, res.ptr - shortest) +
                       QStringLiteral(" or another text that reads back exactly"));
    }
    case StorageClass::DateTime: {
        const QDateTime value = c.value.toDateTime();
        // Milliseconds choose the pattern: time_plain (07:00:01.000) is written as "07:00:01",
        // time_msecs as "13:05:09.123".
        const bool msecs = value.time().msec() != 0;
        const QString &plain = c.type == FieldType::Date   ? patterns.date
                               : c.type == FieldType::Time ? patterns.time
                                                           : patterns.dateTime;
        const QString &withMsecs = c.type == FieldType::Date   ? patterns.date
                                   : c.type == FieldType::Time ? patterns.timeWithMsecs
                                                               : patterns.dateTimeWithMsecs;
        // An empty plain pattern means the output always writes milliseconds, so the pattern with
        // milliseconds is used even when they are zero; Date uses one pattern either way.
        const QString pattern = (msecs || plain.isEmpty()) ? withMsecs : plain;
        return differs(c.type == FieldType::Time ? value.time().toString(pattern)
                                                 : value.toString(pattern));
    }
    default:
        return differs(c.value.toString());
    }
}

std::string mismatches(const QStringList &written, const DatePatterns &patterns)
{
    const std::vector<ExtremeCase> &cases = extremeCases();
    std::string out;
    for (size_t i = 0; i < cases.size(); ++i) {
        // A missing value is checked as empty text, so each missing column still gets its own
        // line.
        const QString value = i < size_t(written.size()) ? written[qsizetype(i)] : QString();
        if (const auto problem = mismatch(cases[i], value, patterns))
            out += *problem + '\n';
    }
    // Values beyond the last case are not compared, only reported through this count.
    if (size_t(written.size()) != cases.size())
        out += "wrote " + std::to_string(written.size()) + " values for " +
               std::to_string(cases.size()) + " columns\n";
    return out;
}

} // namespace rowcrate::test
