#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

namespace rowcrate
{

/// File formats of the data-set export. The values 0..3 are the stored codes of
/// the export dialog and must not change; Xlsx is an addition of this program.
enum class ExportFormat : std::uint8_t { Xls = 0, Html = 1, Xml = 2, Text = 3, Xlsx = 4 };

/// The choices of the export dialog, handed by value to DataSetExporter.
struct ExportSettings {
    ExportFormat format = ExportFormat::Xls;
    QString fileName;
    QString templateFileName; ///< HTML only; a missing file selects the built-in page
    QString delimiter;        ///< text only: "tab", ";", "," or whatever was typed
    bool fixedWidth = false;  ///< text only
    /// Cell notes and the data set's notes go into the file too (off: the file is as always).
    bool includeNotes = false;

    /// TAB for "tab" or an empty delimiter, else the delimiter's first character.
    QChar textSeparator() const
    {
        if (delimiter.isEmpty() || delimiter == QLatin1String("tab"))
            return QLatin1Char('\t');
        return delimiter.front();
    }
};

} // namespace rowcrate
