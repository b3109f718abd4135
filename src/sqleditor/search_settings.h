#pragma once

#include "sqleditor/search_options.h"

#include <QStringList>

#include <optional>

namespace rowcrate
{

class SettingsStore;

/**
 * What the search window keeps in the settings store: its four options and its screen
 * position (written together when the window is closed), and the histories of searched and
 * replacement texts (newest first, at most 20, an earlier entry equal ignoring case replaced by
 * the new text, written and flushed at once). The store is not owned and must outlive this.
 */
class SearchSettings
{
  public:
    static constexpr int kHistoryLength = 20;

    explicit SearchSettings(SettingsStore &store) : m_store(store) {}

    /// An option counts as set only when it is stored as exactly 1.
    SearchOptions options() const;
    std::optional<int> left() const;
    std::optional<int> top() const;
    /// Writes the top, the left and the four options, in that order.
    void save(int left, int top, const SearchOptions &options);

    QStringList searchHistory() const;
    QStringList replaceHistory() const;
    /// Puts a searched text at the front of its history; an empty text is not kept.
    void addSearchText(const QString &text);
    /// Puts a replacement text at the front of its history; an empty text is not kept.
    void addReplaceText(const QString &text);

  private:
    std::optional<int> readOptional(const QString &key) const;

    SettingsStore &m_store;
};

} // namespace rowcrate
