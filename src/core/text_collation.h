#pragma once

#include <QCollator>
#include <QLocale>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace rowcrate
{

/// Orders texts the way a language does: first by letters alone (accents and case set aside, so
/// "Émilie" comes between "Emil" and "Farid"), then by the language's collator (accents, then
/// case), then by UTF-16 code units, so only identical texts compare equal.
///
/// The first level is a weight per UTF-16 unit, so a sort can compare four units at a time as
/// integers. The weights are learnt from the collator for the units that were added: the units
/// are ordered by the collator and a unit joins the class of the one before it when the two are
/// equal at the letter level (a unit followed by "a" does not sort after the other followed by
/// "b"). Letters the language orders on their own (the Swedish "Ö" after "Z") thus keep their
/// place; contractions of several letters ("ch" as one letter) are not recognised at the first
/// level. Surrogates share one class and are ordered by the collator.
///
/// The "C" locale has no language, so it stands for English here.
class TextCollation
{
  public:
    explicit TextCollation(const QLocale &locale = QLocale());

    /// Makes the units of text known; call for every text before weigh().
    void add(QStringView text);
    /// Computes the first-level weights of the units added so far.
    void weigh();

    /// First-level weight of a unit that was added (1 and up); 0 is left for "past the end".
    uint16_t weight(char16_t unit) const { return m_weights[unit]; }
    /// Below 0, 0 or above 0 in the full order described above.
    int compare(QStringView a, QStringView b) const;

  private:
    QCollator m_collator;
    std::vector<uint8_t> m_seen;
    std::vector<uint16_t> m_weights;
};

} // namespace rowcrate
