#include "output/widgets/output_commands.h"

#include "output/widgets/export_command.h"
#include "output/widgets/print_command.h"
#include "query/widgets/results_view.h"

namespace rowcrate
{

void OutputCommands::printData(ResultsView &view, QWidget *owner)
{
    m_print.run(view.memData(), owner);
}

void OutputCommands::exportDataSet(ResultsView &view, const ExportNotes &notes, QWidget *owner)
{
    m_export.run(view.memData(), owner, &notes);
}

} // namespace rowcrate
