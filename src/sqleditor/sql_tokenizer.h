#pragma once

#include <QList>
#include <QRgb>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace rowcrate
{

/// Token classes of the SQL colouring. The values double as the classes' context numbers and as
/// editor style numbers, so they must stay stable.
enum class SqlTokenClass : int {
    Default = 0, ///< Any text the colouring leaves alone.
    Keyword = 1,
    Comment = 2,
    String = 3,
    Operator = 4,
    Number = 5,
    Function = 6,
    DataType = 9,
};

/// Look of one token class. An empty colour leaves the editor's own colour in place.
struct SqlTokenStyle {
    std::optional<QRgb> foreground;
    std::optional<QRgb> background;
    bool bold = false;
    bool italic = false;
};

/// One coloured run: `start` and `length` count UTF-16 code units of the scanned text.
struct SqlToken {
    qsizetype start = 0;
    qsizetype length = 0;
    SqlTokenClass tokenClass = SqlTokenClass::Default;

    friend bool operator==(const SqlToken &, const SqlToken &) = default;
};

/// What a scan carries over a line break. Strings and line comments always end with their line,
/// so only an open block comment survives.
enum class SqlScanState : int {
    Normal = 0,
    InBlockComment = 1,
};

struct SqlScanResult {
    QList<SqlToken> tokens; ///< In text order, not overlapping; gaps are Default text.
    SqlScanState endState = SqlScanState::Normal;
};

/// Splits SQL text into coloured tokens.
///
/// Pure and re-entrant: a scan depends only on the text, the incoming state and the hash-comment
/// switch. The text may be one line or several (CR, LF or CR LF breaks). Regions (strings,
/// comments) are found first and nothing inside them is coloured otherwise; keywords, functions
/// and data types match whole words only, bounded by a line boundary or one of the 19 delimiter
/// characters, in any letter case; operators match anywhere; numbers are delimited runs of digits
/// with an optional fraction and exponent.
class SqlTokenizer
{
  public:
    explicit SqlTokenizer(bool useSharpAsComment = false) : sharpComment_(useSharpAsComment) {}

    /// When on, `#` opens a comment that runs to the end of its line.
    bool useSharpAsComment() const { return sharpComment_; }
    void setUseSharpAsComment(bool on) { sharpComment_ = on; }

    SqlScanResult scan(QStringView text, SqlScanState state = SqlScanState::Normal) const;

    /// True for the characters that bound whole words and numbers.
    static bool isDelimiter(QChar c);

    /// The word sets, upper case, in their defining order.
    static const QStringList &keywords();
    static const QStringList &functions();
    static const QStringList &dataTypes();
    static const QStringList &operators();

    /// The look of each class; Default has no colours of its own.
    static SqlTokenStyle style(SqlTokenClass tokenClass);

  private:
    bool sharpComment_;
};

} // namespace rowcrate
