#include "app/widgets/viewer_application.h"

namespace rowcrate
{

ViewerApplication::ViewerApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ViewerApplication::notify(QObject *receiver, QEvent *event)
{
    return m_guard.run([&] { return QApplication::notify(receiver, event); });
}

} // namespace rowcrate
