#pragma once

#include <QString>

namespace rowcrate
{

class SettingsStore;

/// The three program-wide option values, with their defaults.
struct OptionValues {
    int connectionTimeout = 15; ///< seconds
    int commandTimeout = 300;   ///< seconds
    int compression = 2;        ///< 1 minimum, 2 normal, 3 maximum
};

/// The stored panel sizes of a query window, in pixels; field order is storage order.
struct QueryWindowLayout {
    int pnlSQLHeight = 200;
    int pnlRightWidth = 185;
    int pnlResultsListHeight = 170;
    int pnlHexViewerHeight = 165;
    int pgcNotesOutlineHeight = 120;
};

/**
 * Integer settings kept in the "Settings" section of a SettingsStore, which it does not own
 * and which must outlive it. Reads never fail (a missing or malformed value gives the default);
 * failures to write the file are not reported.
 */
class SettingsSection
{
  public:
    explicit SettingsSection(SettingsStore &store) : m_store(store) {}

    int readSetting(const QString &key, int defaultValue) const;
    void writeSetting(const QString &key, int value);

    OptionValues loadOptions() const;
    /// Writes the three option values and flushes the file.
    void saveOptions(const OptionValues &options);

    QueryWindowLayout loadQueryWindowLayout() const;
    /// Writes the five sizes in field order and flushes the file at once.
    void saveQueryWindowLayout(const QueryWindowLayout &layout);

  private:
    SettingsStore &m_store;
};

} // namespace rowcrate
