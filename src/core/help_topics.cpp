/*
 * Ties widgets to manual pages through a dynamic Qt property that holds a topic number. setContext
 * stores the number, contextOf reads it from the nearest tagged ancestor, and pageOf turns a known
 * number into a page path inside the folder that findManual locates.
 */
#include "core/help_topics.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QVariant>

namespace rowcrate
{

namespace
{
constexpr const char *kProperty = "rowcrateHelpContext";
}

const QList<int> &HelpTopics::allContexts()
{
    static const QList<int> contexts{kMainWindow,  kQueryWindow,     kDataSetExport, kNotesPanel,
                                     kImageViewer, kPackageCreation, kOptions,       kUpdateCheck};
    return contexts;
}

QString HelpTopics::pageOf(int context)
{
    if (!allContexts().contains(context))
        return {};
    // Example: 11000 becomes "topics/11000.html"; a number outside allContexts() gets an empty
    // path.
    return QStringLiteral("topics/%1.html").arg(context);
}

void HelpTopics::setContext(QObject *object, int context)
{
    // The object is dereferenced, so it must not be null.
    object->setProperty(kProperty, context);
}

int HelpTopics::contextOf(const QObject *object)
{
    // An unset dynamic property reads as an invalid QVariant, so the walk moves to the parent
    // until it reaches a tagged object or the top.
    for (; object; object = object->parent()) {
        const QVariant value = object->property(kProperty);
        if (value.isValid())
            return value.toInt();
    }
    return 0;
}

QString HelpTopics::findManual(const QString &executableFolder)
{
    const QDir exe(executableFolder);
    const QStringList candidates{exe.filePath(QStringLiteral("help")),
                                 exe.filePath(QStringLiteral("../share/rowcrate-viewer/help"))};
    // The build-tree folder is tried first. cleanPath removes the ".." from the installed path,
    // and a slash is appended.
    for (const QString &folder : candidates) {
        if (QFileInfo::exists(QDir(folder).filePath(contentsPage())))
            return QDir::cleanPath(folder) + QLatin1Char('/');
    }
    return {};
}

} // namespace rowcrate
