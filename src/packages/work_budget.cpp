#include "packages/work_budget.h"

#include <sqlite3.h>

namespace rowcrate
{

WorkBudget::WorkBudget(sqlite3 *db, qint64 fileSize) : m_db(db)
{
    // A row costs a few operations per column and at least a byte per column in the file;
    // 32 operations per byte leaves a wide margin.
    m_callsLeft = (fileSize * 32 + (qint64(1) << 24)) / kOpsPerCall;
    sqlite3_progress_handler(m_db, kOpsPerCall, &WorkBudget::tick, this);
}

WorkBudget::~WorkBudget()
{
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

int WorkBudget::tick(void *self)
{
    return --static_cast<WorkBudget *>(self)->m_callsLeft < 0 ? 1 : 0;
}

} // namespace rowcrate
