#pragma once

#include <QString>

#include <functional>

namespace rowcrate
{

/**
 * The general handler for unexpected errors: runs a piece of work and, when it throws, hands
 * the error's message to the reporter instead of letting the exception end the program.
 * An error thrown while a report is being shown (the reporter runs a modal loop) is only
 * written to the debug output, so a failing report cannot recurse.
 */
class UnexpectedErrorGuard
{
  public:
    using Reporter = std::function<void(const QString &message)>;

    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    /// The work's result, or false when it threw.
    bool run(const std::function<bool()> &work);

  private:
    void report(const QString &message);

    Reporter m_reporter;
    bool m_reporting = false;
};

} // namespace rowcrate
