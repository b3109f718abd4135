#pragma once

#include <QString>

class QWidget;

namespace rowcrate
{

/// Asks where to save a SQL script. An empty result means the user cancelled.
class ScriptSavePrompter
{
  public:
    virtual ~ScriptSavePrompter() = default;

    /// The name exactly as chosen: no extension is added and an existing file is not
    /// questioned.
    virtual QString saveScriptFile(QWidget *parent) = 0;
};

} // namespace rowcrate
