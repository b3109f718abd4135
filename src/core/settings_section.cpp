/*
 * Maps the option values and the query window's panel sizes to integer keys in the store's
 * "Settings" section. Each value is read with a fallback and all of a group are written before a
 * single flush. Every key passes through readSetting() or writeSetting(), which prefix it with
 * "Settings\"; the store's path rules then split that prefix off as the section name.
 */
#include "core/settings_section.h"

#include "core/settings_store.h"

namespace rowcrate
{

namespace
{

const QString kConnectionTimeout = QStringLiteral("ConnectionTimeout");
const QString kCommandTimeout = QStringLiteral("CommandTimeout");
const QString kCompression = QStringLiteral("Compression");

// Layout keys carry a dotted form name in the key itself and share the Settings section with the
// option keys.
const QString kSQLHeight = QStringLiteral("SQLForm.pnlSQLHeight");
const QString kRightWidth = QStringLiteral("SQLForm.pnlRightWidth");
const QString kResultsListHeight = QStringLiteral("SQLForm.pnlResultsListHeight");
const QString kHexViewerHeight = QStringLiteral("SQLForm.pnlHexViewerHeight");
const QString kNotesOutlineHeight = QStringLiteral("SQLForm.pgcNotesOutlineHeight");

} // namespace

int SettingsSection::readSetting(const QString &key, int defaultValue) const
{
    // "Settings\ConnectionTimeout" splits at its only backslash into section Settings and key
    // ConnectionTimeout; a missing or non-integer value gives defaultValue.
    return m_store.readInteger(QStringLiteral("Settings\\") + key, defaultValue);
}

void SettingsSection::writeSetting(const QString &key, int value)
{
    m_store.writeInteger(QStringLiteral("Settings\\") + key, value);
}

OptionValues SettingsSection::loadOptions() const
{
    // A default-constructed struct supplies the fallbacks, so each default is written down only
    // once, in OptionValues.
    const OptionValues defaults;
    OptionValues options;
    options.connectionTimeout = readSetting(kConnectionTimeout, defaults.connectionTimeout);
    options.commandTimeout = readSetting(kCommandTimeout, defaults.commandTimeout);
    options.compression = readSetting(kCompression, defaults.compression);
    return options;
}

void SettingsSection::saveOptions(const OptionValues &options)
{
    writeSetting(kConnectionTimeout, options.connectionTimeout);
    writeSetting(kCommandTimeout, options.commandTimeout);
    writeSetting(kCompression, options.compression);
    // One flush after all three writes, so the file is rewritten once rather than three times.
    m_store.flush();
}

QueryWindowLayout SettingsSection::loadQueryWindowLayout() const
{
    const QueryWindowLayout defaults;
    QueryWindowLayout layout;
    layout.pnlSQLHeight = readSetting(kSQLHeight, defaults.pnlSQLHeight);
    layout.pnlRightWidth = readSetting(kRightWidth, defaults.pnlRightWidth);
    layout.pnlResultsListHeight = readSetting(kResultsListHeight, defaults.pnlResultsListHeight);
    layout.pnlHexViewerHeight = readSetting(kHexViewerHeight, defaults.pnlHexViewerHeight);
    layout.pgcNotesOutlineHeight = readSetting(kNotesOutlineHeight, defaults.pgcNotesOutlineHeight);
    return layout;
}

void SettingsSection::saveQueryWindowLayout(const QueryWindowLayout &layout)
{
    writeSetting(kSQLHeight, layout.pnlSQLHeight);
    writeSetting(kRightWidth, layout.pnlRightWidth);
    writeSetting(kResultsListHeight, layout.pnlResultsListHeight);
    writeSetting(kHexViewerHeight, layout.pnlHexViewerHeight);
    writeSetting(kNotesOutlineHeight, layout.pgcNotesOutlineHeight);
    m_store.flush();
}

} // namespace rowcrate
