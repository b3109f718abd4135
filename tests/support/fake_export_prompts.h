/*
 * Test double for ExportPrompts: each file prompt returns a preset name and each question returns
 * confirmAnswer, while every call is logged, so a test can script a user's choices and then check
 * what was asked. The parent widget argument is ignored.
 */
#pragma once

#include "output/widgets/export_prompts.h"

#include <QStringList>

namespace rowcrate::test
{

/// Answers file prompts with set names and questions with `confirmAnswer`, and records every
/// prompt, question and information text.
class FakeExportPrompts : public ExportPrompts
{
  public:
    // The arguments of one file prompt, in the order they were passed.
    struct Prompt {
        QString current;
        QString filter;
        int selectedFilter;
    };

    // Returns saveAnswer as set; it is empty unless a test sets it.
    QString saveFileName(QWidget *, const QString &current, const QString &filter,
                         int selectedFilter) override
    {
        savePrompts.append({current, filter, selectedFilter});
        return saveAnswer;
    }
    QString openFileName(QWidget *, const QString &current, const QString &filter,
                         int selectedFilter) override
    {
        openPrompts.append({current, filter, selectedFilter});
        return openAnswer;
    }
    bool confirm(QWidget *, const QString &text) override
    {
        questions << text;
        return confirmAnswer;
    }
    void showInformation(QWidget *, const QString &text) override { information << text; }

    QString saveAnswer;
    QString openAnswer;
    // Questions are confirmed unless a test sets this to false.
    bool confirmAnswer = true;
    QStringList questions;
    QList<Prompt> savePrompts;
    QList<Prompt> openPrompts;
    QStringList information;
};

} // namespace rowcrate::test
