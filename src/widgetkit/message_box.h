#pragma once

#include "core/message_service.h"
#include "widgetkit/base_dialog.h"

#include <functional>

class QLabel;
class QTextBrowser;

namespace rowcrate
{

/**
 * The program's message box: one instance, created at start-up and reused for every error
 * report and the About box. configure() sets everything a message relies on (caption, heading,
 * icon, text, buttons, support link), so nothing leaks from one message to the next.
 *
 * Showing goes through a presenter, exec() by default; tests install one that does not block.
 * Links in the text and the support label are handed to openLinkRequested(), which start-up
 * connects to the shell helpers.
 */
class MessageBox : public BaseDialog, public MessageService
{
    Q_OBJECT

  public:
    using Presenter = std::function<void(MessageBox &)>;
    using Beeper = std::function<void()>;

    static constexpr int kClientHeight = 338;
    static constexpr int kMinimumWidth = 500;
    static constexpr int kHeaderHeight = 48;

    explicit MessageBox(const QString &supportAddress, QWidget *parent = nullptr);

    /// Sets the box up for a message of `kind` with OK alone; does not show it.
    void configure(MessageKind kind, const QString &firstText, const QString &secondText);

    void showMessage(MessageKind kind, const QString &firstText,
                     const QString &secondText) override;
    void showErrorBox(const QString &firstText, const QString &secondText) override;
    void showAboutBox() override;
    void setReleaseDate(const QDate &date) override { m_releaseDate = date; }
    QDate releaseDate() const { return m_releaseDate; }

    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    void setBeeper(Beeper beeper) { m_beeper = std::move(beeper); }

    MessageKind kind() const { return m_kind; }
    QString heading() const;
    /// The text area's contents as plain text.
    QString text() const { return m_text; }
    bool isTextShown() const { return m_textShown; }
    QString supportLink() const;

    /// Puts the text area's lines on the clipboard, each followed by CR LF.
    void copyToClipboard();

  Q_SIGNALS:
    void openLinkRequested(const QString &link);

  private:
    void setTextShown(bool shown);
    void present();

    QString m_supportAddress;
    QDate m_releaseDate;
    MessageKind m_kind = MessageKind::Error;
    QString m_text;
    bool m_textShown = true;
    int m_textAreaHeight = 0;
    QLabel *m_errorIcon = nullptr;
    QLabel *m_aboutIcon = nullptr;
    QTextBrowser *m_textArea = nullptr;
    QLabel *m_supportLabel = nullptr;
    Presenter m_presenter;
    Beeper m_beeper;
};

} // namespace rowcrate
