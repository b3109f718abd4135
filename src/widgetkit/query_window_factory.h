#pragma once

class QWidget;

namespace rowcrate
{

class QueryWindowBase;

/// Creates the main window's query windows.
class QueryWindowFactory
{
  public:
    virtual ~QueryWindowFactory() = default;

    /// A new, empty query window owned by `parent`.
    virtual QueryWindowBase *createQueryWindow(QWidget *parent) = 0;
};

} // namespace rowcrate
