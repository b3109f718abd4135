#pragma once

#include "core/message_kind.h"

#include <QDate>
#include <QString>

namespace rowcrate
{

/**
 * The program's message box as a service: every error shown to the user goes through it.
 * Each call shows the box modally and returns when the user has closed it. Tests replace it
 * with a recorder.
 */
class MessageService
{
  public:
    virtual ~MessageService() = default;

    /// Shows `firstText`, an empty line and `secondText` under the kind's caption and heading,
    /// with an OK button; no beep.
    virtual void showMessage(MessageKind kind, const QString &firstText,
                             const QString &secondText) = 0;
    /// An error report: as showMessage() with MessageKind::Error, after the error beep.
    virtual void showErrorBox(const QString &firstText, const QString &secondText) = 0;
    /// The About box with the program's version and release date.
    virtual void showAboutBox() = 0;
    /// The release date the About box shows.
    virtual void setReleaseDate(const QDate &date) = 0;
};

} // namespace rowcrate
