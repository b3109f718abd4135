#pragma once

#include <QString>

namespace rowcrate
{

/**
 * The print settings of the results report, kept per user in "reportsettings.ini" beside the
 * settings file. Despite its name the file is XML: a root element "TReportSettings" with one
 * element per property, in declaration order, holding colours by identifier ("clBlack") or as
 * a decimal blue-green-red value, integers in decimal and the boolean as "True" / "False";
 * "Font" is left out when it is empty.
 *
 * A fresh object holds zeros and an empty font name; load() changes only the properties whose
 * elements the file has. defaults() gives the values the settings dialog starts from.
 */
class ReportSettings
{
  public:
    static constexpr const char *kFileName = "reportsettings.ini";
    static constexpr int kMinFontSize = 4;
    static constexpr int kMaxFontSize = 64;
    static constexpr int kMinCellWidth = 10;
    static constexpr int kMaxCellWidth = 9999;

    qint32 headerColor = 0;
    qint32 headerBGColor = 0;
    QString font;
    int fontSize = 0;
    qint32 color = 0;
    qint32 bgColor = 0;
    int maxCellWidth = 0;
    bool landscapeOrientation = false;

    /// Black headers on the tooltip background, "Courier New" 10, black data on white, cells
    /// at most 400 pixels wide, landscape.
    static ReportSettings defaults();

    /// Reads the file; false, with the reason in `error`, when it is missing, unreadable or
    /// not a settings document (the object is then left as it was).
    bool load(const QString &fileName, QString *error = nullptr);
    /// Writes the file (UTF-8, indented), replacing it only once it is complete.
    bool save(const QString &fileName, QString *error = nullptr) const;

    bool operator==(const ReportSettings &other) const = default;
};

} // namespace rowcrate
