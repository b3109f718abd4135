#pragma once

#include <QObject>
#include <QString>

namespace rowcrate
{

class MessageService;
class ShellHelpers;

/**
 * Opens the user manual in the desktop's browser: its contents, or with F1 the topic of the
 * window or panel that holds the keyboard focus. Installed once on the application.
 */
class HelpService : public QObject
{
    Q_OBJECT

  public:
    /// `manualFolder` ends with '/'; empty when the manual is not installed.
    HelpService(QString manualFolder, ShellHelpers &shell, MessageService &messages,
                QObject *parent = nullptr);

    void showContents();
    void showTopic(int context);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void openPage(const QString &page);

    QString m_folder;
    ShellHelpers &m_shell;
    MessageService &m_messages;
};

} // namespace rowcrate
