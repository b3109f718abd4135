/*
 * Forwards the query windows' print and export requests to the shared commands, passing each table
 * and its owner window through unchanged.
 */
#include "output/widgets/output_commands.h"

#include "output/widgets/export_command.h"
#include "output/widgets/print_command.h"

namespace rowcrate
{

void OutputCommands::printData(const MemoryTable &table, QWidget *owner)
{
    m_print.run(table, owner);
}

void OutputCommands::exportDataSet(const MemoryTable &table, const ExportNotes &notes,
                                   QWidget *owner)
{
    m_export.run(table, owner, &notes);
}

} // namespace rowcrate
