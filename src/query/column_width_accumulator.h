#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace rowcrate
{

/// The widest texts of a column whose values pass by once, for ColumnWidthFitter: the same
/// candidates ColumnContentScanner::longestRows() would pick from the finished table (at most
/// a number of them, ranked as it ranks them, the earlier value first among equal ranks), kept
/// with their display texts.
class ColumnWidthAccumulator
{
  public:
    explicit ColumnWidthAccumulator(int maxTexts = 16) : m_capacity(static_cast<size_t>(maxTexts))
    {
    }

    /// Whether a value of that rank would be kept; ranks of 0 and below never are.
    bool wants(qsizetype rank) const
    {
        return rank > 0 && m_capacity > 0 &&
               (m_kept.size() < m_capacity || rank > m_kept.back().first);
    }
    /// Keeps the text if its rank is wanted.
    void add(qsizetype rank, QString text);
    /// The kept texts, highest rank first.
    std::vector<QString> texts() const;

  private:
    size_t m_capacity;
    std::vector<std::pair<qsizetype, QString>> m_kept;
};

} // namespace rowcrate
