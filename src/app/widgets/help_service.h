#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace rowcrate
{

class HelpWindow;
class MessageService;
class ShellHelpers;

/**
 * Opens the user manual in the program's help window (HelpWindow, made on first use): its
 * contents, or with F1 the topic of the window or panel that holds the keyboard focus.
 * Installed once on the application.
 */
class HelpService : public QObject
{
    Q_OBJECT

  public:
    /// `manualFolder` ends with '/'; empty when the manual is not installed.
    HelpService(QString manualFolder, ShellHelpers &shell, MessageService &messages,
                QObject *parent = nullptr);
    ~HelpService() override;

    void showContents();
    void showTopic(int context);
    /// The help window, none before the manual was first shown.
    HelpWindow *window() const { return m_window.get(); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void openPage(const QString &page);

    QString m_folder;
    ShellHelpers &m_shell;
    MessageService &m_messages;
    std::unique_ptr<HelpWindow> m_window;
};

} // namespace rowcrate
