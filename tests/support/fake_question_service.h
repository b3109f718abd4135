#pragma once

#include "core/question_service.h"

#include <QList>

namespace rowcrate::test
{

/// Answers questions from a queue (empty: the cancel answer) and records every question.
class FakeQuestionService : public QuestionService
{
  public:
    int ask(const Question &question) override
    {
        asked.append(question);
        if (answers.isEmpty())
            return question.cancelAnswer;
        const QString wanted = answers.takeFirst();
        const int index = question.answers.indexOf(wanted);
        return index >= 0 ? index : question.cancelAnswer;
    }

    /// Captions of the answers to give, in order.
    QStringList answers;
    QList<Question> asked;
};

} // namespace rowcrate::test
