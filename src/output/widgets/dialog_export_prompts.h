#pragma once

#include "output/widgets/export_prompts.h"

namespace rowcrate
{

/// Export prompts through the desktop's file dialogs and standard message boxes.
class DialogExportPrompts : public ExportPrompts
{
  public:
    QString saveFileName(QWidget *parent, const QString &current, const QString &filter,
                         int selectedFilter) override;
    QString openFileName(QWidget *parent, const QString &current, const QString &filter,
                         int selectedFilter) override;
    bool confirm(QWidget *parent, const QString &text) override;
    void showInformation(QWidget *parent, const QString &text) override;
};

} // namespace rowcrate
