#pragma once

#include <QtGlobal>

struct sqlite3;

namespace rowcrate
{

/// Stops a statement that runs far longer than any scan of a file of that size can, which is
/// what a damaged page graph would cause. Watches the connection while it lives.
class WorkBudget
{
  public:
    static constexpr int kOpsPerCall = 4096;

    WorkBudget(sqlite3 *db, qint64 fileSize);
    ~WorkBudget();
    WorkBudget(const WorkBudget &) = delete;
    WorkBudget &operator=(const WorkBudget &) = delete;

    bool exhausted() const { return m_callsLeft < 0; }

  private:
    static int tick(void *self);

    sqlite3 *m_db;
    qint64 m_callsLeft;
};

} // namespace rowcrate
