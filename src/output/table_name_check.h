#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/// The table names of the SQLite export: their defaults and the check before exporting.
class TableNameCheck
{
  public:
    enum class Problem { None, Empty, Duplicate };

    struct Finding {
        Problem problem = Problem::None;
        int row = -1;       ///< the first row with a problem
        QString firstText;  ///< the message box's first text
        QString secondText; ///< its second text
        explicit operator bool() const { return problem != Problem::None; }
    };

    /// The source text without its spaces ("Data set 3" gives "Dataset3").
    static QString defaultName(const QString &source);
    /// The names proposed for rows of these sources, the data sets of these query windows: each
    /// source's defaultName(), and where that was proposed already (data set 1 of a second
    /// window) the window's number after it ("Dataset1_2"), so no proposal is refused as a
    /// duplicate. Names compare as the check compares them.
    static QStringList proposedNames(const QStringList &sources, const QList<int> &queryWindows);
    /// The first empty or repeated name, from the top. Names are compared trimmed and
    /// upper-cased; `sources` names each row in the empty-name message.
    static Finding check(const QStringList &names, const QStringList &sources);
};

} // namespace rowcrate
