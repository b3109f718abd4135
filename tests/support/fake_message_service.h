/*
 * Test double for the message service that stores calls instead of showing them: plain messages
 * and error boxes go to one ordered list, and about boxes are only counted.
 */
#pragma once

#include "core/message_service.h"

#include <QList>

namespace rowcrate::test
{

/// Records every message instead of showing it.
class FakeMessageService : public MessageService
{
  public:
    struct Shown {
        MessageKind kind;
        QString firstText;
        QString secondText;
        // True only for entries recorded by showErrorBox(); showMessage() always stores false.
        bool beeped;
    };

    void showMessage(MessageKind kind, const QString &first, const QString &second) override
    {
        shown.append({kind, first, second, false});
    }
    void showErrorBox(const QString &first, const QString &second) override
    {
        shown.append({MessageKind::Error, first, second, true});
    }
    void showAboutBox() override { ++aboutBoxes; }
    void setReleaseDate(const QDate &date) override { releaseDate = date; }

    QList<Shown> shown;
    int aboutBoxes = 0;
    QDate releaseDate;
};

} // namespace rowcrate::test
