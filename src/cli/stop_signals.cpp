/*
 * The handler only sets a volatile sig_atomic_t flag that stopRequested() reads; install() must
 * run before long work begins.
 */
#include "cli/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace rowcrate
{

namespace
{

volatile std::sig_atomic_t g_stop = 0;

void requestStop(int)
{
    g_stop = 1;
}

} // namespace

void StopSignals::install()
{
    // sa_flags stays 0, so without SA_RESTART an interrupted blocking call returns EINTR.
    struct sigaction action = {};
    action.sa_handler = &requestStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopSignals::stopRequested()
{
    return g_stop != 0;
}

} // namespace rowcrate
