// The real-display checks run on an X server (xvfb-run in scripts/run-display-tests.sh), on
// the xcb platform the viewer uses, never offscreen: what they look for is what reaches the
// screen.

#include <QApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{

constexpr auto kWholeRunLimit = std::chrono::seconds(180);

/// Ends the process when the checks have not finished in time, whatever the user-interface
/// thread is doing (a modal window nobody answers included), so a run can never hang.
class Watchdog
{
  public:
    Watchdog()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              if (m_done.wait_for(lock, kWholeRunLimit, [this] { return m_finished; }))
                  return;
              std::fprintf(stderr, "[  FAILED  ] RealDisplay: no result within %lld s\n",
                           static_cast<long long>(kWholeRunLimit.count()));
              std::fflush(stderr);
              std::_Exit(2);
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

  private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "[  FAILED  ] RealDisplay: no X display (run it under xvfb-run)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    const Watchdog watchdog;
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "[  FAILED  ] RealDisplay: platform %s instead of xcb\n",
                     qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
