#pragma once

#include "core/question_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMessageBox;

namespace rowcrate
{

/**
 * Asks questions through a QMessageBox owned by the window set with setOwnerWindow(). Showing
 * goes through a presenter, exec() by default; tests install one that picks a button instead.
 */
class QuestionBox : public QuestionService
{
  public:
    using Presenter = std::function<void(QMessageBox &)>;

    void setOwnerWindow(QWidget *owner) { m_owner = owner; }
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }

    int ask(const Question &question) override;

  private:
    QPointer<QWidget> m_owner;
    Presenter m_presenter;
};

} // namespace rowcrate
