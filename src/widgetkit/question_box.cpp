/*
 * Builds a question box for each call from a Question, with one button per answer, and maps the
 * clicked button back to that answer's index.
 */
#include "widgetkit/question_box.h"

#include <QList>
#include <QMessageBox>
#include <QPushButton>

namespace rowcrate
{

int QuestionBox::ask(const Question &question)
{
    QMessageBox box(m_owner);
    box.setObjectName(QStringLiteral("dlgQuestion"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(question.caption);
    box.setText(question.text);
    box.setInformativeText(question.detail);
    QList<QPushButton *> buttons;
    for (int i = 0; i < question.answers.size(); ++i) {
        // Only the cancel answer takes the reject role; every other answer is an action.
        const QMessageBox::ButtonRole role =
            i == question.cancelAnswer ? QMessageBox::RejectRole : QMessageBox::ActionRole;
        buttons.append(box.addButton(question.answers[i], role));
    }
    if (!buttons.isEmpty())
        box.setDefaultButton(buttons.first());
    if (question.cancelAnswer >= 0 && question.cancelAnswer < buttons.size())
        box.setEscapeButton(buttons[question.cancelAnswer]);

    if (m_presenter)
        m_presenter(box);
    else
        box.exec();
    const auto *chosen = qobject_cast<QPushButton *>(box.clickedButton());
    const int index = buttons.indexOf(const_cast<QPushButton *>(chosen));
    // When no button was clicked, for example under a presenter that picks none, the result is
    // cancelAnswer, which may lie outside the answers.
    return index >= 0 ? index : question.cancelAnswer;
}

} // namespace rowcrate
