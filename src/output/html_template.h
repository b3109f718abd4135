#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/// The page pattern of the HTML export: text lines with a closing body tag
/// before which the table is inserted.
class HtmlTemplate
{
  public:
    /// The built-in page "default" (38 lines, trailing blanks and TABs included).
    static QStringList builtInDefault();

    /// The lines of a template file, decoded by its byte-order mark (UTF-8,
    /// UTF-16 LE or BE; Windows-1252 without one); the built-in page when the
    /// name is empty or the file does not exist. Returns false with the file error text when an
    /// existing file cannot be read.
    static bool load(const QString &fileName, QStringList *lines, QString *error);

    /// Splits text at CR LF, LF or CR; a final line break adds no empty line.
    static QStringList splitLines(const QString &text);

    /// Line index and column of the first closing body tag (any letter case),
    /// or line -1 when there is none.
    struct BodyEnd {
        qsizetype line = -1;
        qsizetype column = 0;
    };
    static BodyEnd findBodyEnd(const QStringList &lines);
};

} // namespace rowcrate
