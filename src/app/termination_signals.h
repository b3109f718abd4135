#pragma once

#include <QObject>

class QSocketNotifier;

namespace rowcrate
{

/// Turns SIGTERM, SIGHUP and SIGINT into the Qt signal received() on the event loop, so the
/// program can end through its ordinary teardown (which deletes every table folder) instead
/// of dying where it stands. The handler only writes the signal's number to a socket pair
/// that a QSocketNotifier watches: the one thing a signal handler may safely do. Once one
/// has arrived, the signals take their default action again, so a second one ends a program
/// that does not stop. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

  public:
    explicit TerminationSignals(QObject *parent = nullptr);
    /// Restores the default actions.
    ~TerminationSignals() override;

    /// False when the socket pair could not be made (the signals then keep their default).
    bool isInstalled() const { return m_notifier != nullptr; }

  Q_SIGNALS:
    void received(int signal);

  private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace rowcrate
