#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/**
 * Questions put to the user with a few answers, each shown modally through the platform's
 * standard message dialog. Tests replace it with a fake that answers from a script.
 */
class QuestionService
{
  public:
    struct Question {
        QString caption;
        QString text;
        /// Shown under the text in the dialog's smaller type; may be empty.
        QString detail;
        /// Button captions, left to right; the first is the default button.
        QStringList answers;
        /// The answer that closing the dialog without a button (Escape) gives.
        int cancelAnswer = -1;
    };

    virtual ~QuestionService() = default;

    /// The index of the chosen answer in `question.answers`.
    virtual int ask(const Question &question) = 0;
};

} // namespace rowcrate
