#pragma once

#include "core/field_def.h"

#include <QByteArrayView>

namespace rowcrate
{

/// Chooses the field type of a query result column of a SQLite database from
/// its declared SQL type (empty for expressions) and the values it returned,
/// so the data set sorts and shows as its values suggest. The declared type
/// decides when every value fits it; otherwise the values decide.
/// docs/notes/cli.md has the table of rules.
class SourceColumnTyper
{
  public:
    /// Text longer than this, in UTF-16 units, makes a "WideMemo" column.
    static constexpr int kMaxWideStringLength = 4000;

    /// What a column returned, gathered row by row.
    struct Values {
        bool anyInt = false;
        bool anyReal = false;
        bool anyText = false;
        bool anyBlob = false;
        bool intsAreBooleans = true; ///< every integer is 0 or 1
        bool textsAreDateTimes = true;
        unsigned textShapes = 0;     ///< Shape bits of the date-time texts
        qsizetype maxTextLength = 0; ///< UTF-16 units
        bool textsAreAscii = true;

        void addInt(qint64 value)
        {
            anyInt = true;
            intsAreBooleans &= value == 0 || value == 1;
        }
        void addReal() { anyReal = true; }
        void addBlob() { anyBlob = true; }
        /// checkDateTimes: whether the column's declared type names a date or time.
        void addText(QByteArrayView utf8, bool checkDateTimes);
    };
    enum Shape : unsigned { DateOnly = 1, TimeOnly = 2, DateAndTime = 4 };

    /// Whether a declared type names a date or a time (text values are then checked).
    static bool namesDateOrTime(QByteArrayView declaredType);
    static FieldDef decide(const QString &name, QByteArrayView declaredType, const Values &values);
};

} // namespace rowcrate
