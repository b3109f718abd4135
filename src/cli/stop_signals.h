#pragma once

namespace rowcrate
{

/// Turns SIGINT, SIGTERM and SIGHUP into a request to stop that long steps
/// poll, so a command interrupted while it works still removes its
/// temporary table folder and partial files on the way out. SIGPIPE is
/// ignored: a closed output shows up as a failed write instead.
class StopSignals
{
  public:
    static void install();
    static bool stopRequested();
    /// Exit status of a command that stopped on request (128 + SIGINT).
    static constexpr int kInterruptedStatus = 130;
};

} // namespace rowcrate
