/*
 * Progress display double that logs begin and end as text events, keeps the last done/total pair
 * and can ask to cancel, so tests can check pairing and stopping.
 */
#pragma once

#include "widgetkit/progress_display.h"

#include <QStringList>

namespace rowcrate::test
{

/// Records progress calls; asks to cancel from the `cancelAt`-th advance() on (0: never).
class FakeProgressDisplay : public ProgressDisplay
{
  public:
    void begin(QWidget *, const QString &label, qint64 total) override
    {
        events << QStringLiteral("begin %1 %2").arg(label).arg(total);
        ++open;
    }
    bool advance(qint64 done, qint64 total) override
    {
        lastDone = done;
        lastTotal = total;
        ++advances;
        // With cancelAt 3, the first two calls return true and the third and every later one
        // returns false; zero keeps returning true.
        return cancelAt == 0 || advances < cancelAt;
    }
    void end() override
    {
        events << QStringLiteral("end");
        --open;
    }

    int cancelAt = 0;
    int advances = 0;
    int open = 0;
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    QStringList events;
};

} // namespace rowcrate::test
