#pragma once

#include <QString>

class QObject;

namespace rowcrate
{

/**
 * The user manual's topics: every window (and the query window's two side panels) carries the
 * number of its topic; F1 opens the topic of the innermost tagged widget around the focus.
 * The manual is a folder of HTML pages shipped with the program.
 */
class HelpTopics
{
  public:
    static constexpr int kMainWindow = 2000;
    static constexpr int kQueryWindow = 11000;
    static constexpr int kDataSetExport = 11020;
    static constexpr int kNotesPanel = 11030;
    static constexpr int kImageViewer = 11040;
    static constexpr int kPackageCreation = 12000;
    static constexpr int kOptions = 13000;
    static constexpr int kUpdateCheck = 31400;

    /// Every topic number the program uses.
    static const QList<int> &allContexts();
    /// The page of `context` inside the manual folder ("topics/11000.html"); empty if unknown.
    static QString pageOf(int context);
    /// The contents page inside the manual folder.
    static QString contentsPage() { return QStringLiteral("index.html"); }

    static void setContext(QObject *object, int context);
    /// The context of `object` or its nearest ancestor that has one; 0 when none has.
    static int contextOf(const QObject *object);

    /// The manual folder for a program started from `executableFolder`: beside it in a build
    /// tree ("help/"), or the installed share folder ("../share/rowcrate-viewer/help/").
    /// Empty when neither holds the contents page.
    static QString findManual(const QString &executableFolder);
};

} // namespace rowcrate
