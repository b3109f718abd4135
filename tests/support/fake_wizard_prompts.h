#pragma once

#include "widgetkit/wizard_prompts.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace rowcrate::test
{

/// Answers the wizards' questions from a script and records everything asked.
class FakeWizardPrompts : public WizardPrompts
{
  public:
    void warning(QWidget *, const QString &text) override { warnings.append(text); }
    bool confirm(QWidget *, const QString &text) override
    {
        questions.append(text);
        // An empty queue answers Yes, so tests only need to queue the answers that differ.
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void notice(QWidget *, const QString &text) override { notices.append(text); }
    QString saveFileName(QWidget *, const QString &current, const QString &pipeFilter,
                         int filterIndex, const QString &defaultSuffix) override
    {
        browsed.append({current, pipeFilter, filterIndex, defaultSuffix});
        return chosenFile;
    }
    void pause(int milliseconds) override
    {
        pauses.append(milliseconds);
        // pause() never sleeps; the hook lets a test act at the moment the wizard would be
        // waiting.
        if (duringPause)
            duringPause();
    }

    struct Browse {
        QString current;
        QString filter;
        int filterIndex = 0;
        QString defaultSuffix;
    };

    QStringList warnings;
    QStringList questions;
    QList<bool> answers; ///< confirm() answers; Yes once they run out
    QStringList notices;
    QList<Browse> browsed;
    QString chosenFile;
    QList<int> pauses;
    std::function<void()> duringPause;
};

} // namespace rowcrate::test
