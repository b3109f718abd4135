#pragma once

#include <QByteArray>
#include <QStringView>

namespace rowcrate
{

/// Texts as the workbook package's XML carries them, in the sheets and in the comments alike.
class XlsxXmlText
{
  public:
    /// Appends `text` as UTF-8 element content: markup characters as entities; the characters
    /// XML 1.0 cannot carry (C0 controls other than TAB and LF, U+FFFE, U+FFFF) and CR (which
    /// XML readers turn into LF) as the spreadsheet escape _xHHHH_; a lone surrogate as U+FFFD.
    static void append(QByteArray &out, QStringView text);
};

} // namespace rowcrate
