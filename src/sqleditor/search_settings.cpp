/*
 * Maps the search window's state onto named keys of a SettingsStore. Options are read one key at a
 * time as integers, the window position goes through readOptional, and the two text histories are
 * string lists handed on to the store's history list.
 */
#include "sqleditor/search_settings.h"

#include "core/settings_store.h"

namespace rowcrate
{

namespace
{

const QString kLeft = QStringLiteral("SearchReplace_X");
const QString kTop = QStringLiteral("SearchReplace_Y");
const QString kCaseSensitive = QStringLiteral("SearchReplace_casesensitive");
const QString kBackwards = QStringLiteral("SearchReplace_backwards");
const QString kEntireDocument = QStringLiteral("SearchReplace_fulldoc");
const QString kWholeWords = QStringLiteral("SearchReplace_wholeword");
const QString kSearchHistory = QStringLiteral("SearchValue");
const QString kReplaceHistory = QStringLiteral("SearchReplaceValue");

} // namespace

SearchOptions SearchSettings::options() const
{
    // Reading with default 0 leaves an option off when its key is missing.
    auto isSet = [this](const QString &key) { return m_store.readInteger(key, 0) == 1; };
    SearchOptions options;
    options.caseSensitive = isSet(kCaseSensitive);
    options.backwards = isSet(kBackwards);
    options.entireDocument = isSet(kEntireDocument);
    options.wholeWords = isSet(kWholeWords);
    return options;
}

std::optional<int> SearchSettings::readOptional(const QString &key) const
{
    if (!m_store.hasValue(key))
        return std::nullopt;
    // Two different defaults tell a readable number from one that is not.
    const int value = m_store.readInteger(key, 0);
    // A stored 0 reads as 0 under both defaults, so the second read returns 0 and the value is
    // kept. Only when the second read also returns its own default, 1, is the first 0 taken as a
    // fallback, and the value counts as absent.
    if (value == 0 && m_store.readInteger(key, 1) == 1)
        return std::nullopt;
    return value;
}

std::optional<int> SearchSettings::left() const
{
    return readOptional(kLeft);
}

std::optional<int> SearchSettings::top() const
{
    return readOptional(kTop);
}

void SearchSettings::save(int left, int top, const SearchOptions &options)
{
    m_store.writeInteger(kTop, top);
    m_store.writeInteger(kLeft, left);
    m_store.writeInteger(kCaseSensitive, options.caseSensitive ? 1 : 0);
    m_store.writeInteger(kBackwards, options.backwards ? 1 : 0);
    m_store.writeInteger(kEntireDocument, options.entireDocument ? 1 : 0);
    m_store.writeInteger(kWholeWords, options.wholeWords ? 1 : 0);
    // One flush after all six writes, not one per write.
    m_store.flush();
}

QStringList SearchSettings::searchHistory() const
{
    return m_store.readStringList(kSearchHistory);
}

QStringList SearchSettings::replaceHistory() const
{
    return m_store.readStringList(kReplaceHistory);
}

void SearchSettings::addSearchText(const QString &text)
{
    if (!text.isEmpty())
        m_store.addToHistoryList(kSearchHistory, text, false, kHistoryLength);
}

void SearchSettings::addReplaceText(const QString &text)
{
    if (!text.isEmpty())
        m_store.addToHistoryList(kReplaceHistory, text, false, kHistoryLength);
}

} // namespace rowcrate
