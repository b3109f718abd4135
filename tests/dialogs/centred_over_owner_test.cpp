#include "widgetkit/centred_over_owner.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

using namespace rowcrate;

namespace
{

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The start-up prompt appears while a first run's main window is still being maximised: the
// dialog must end up over the window's final place, not over where it was at first.
TEST(CentredOverOwner, CentresOnShowAndFollowsTheOwnerUntilTheUserMovesIt)
{
    QWidget owner;
    owner.setGeometry(0, 0, 673, 524);
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(400, 300);
    const CentredOverOwner centred(&dialog, &owner);
    const auto centredPos = [&] {
        const QRect frame = owner.frameGeometry();
        const QSize size = dialog.frameGeometry().size();
        return QPoint(frame.x() + (frame.width() - size.width()) / 2,
                      frame.y() + (frame.height() - size.height()) / 2);
    };

    dialog.show();
    settle();
    EXPECT_EQ(dialog.pos(), centredPos());

    owner.setGeometry(100, 50, 1200, 700);
    settle();
    EXPECT_GT(dialog.x(), 300);
    EXPECT_EQ(dialog.pos(), centredPos());

    dialog.move(20, 30);
    settle();
    owner.setGeometry(0, 0, 900, 600);
    settle();
    EXPECT_EQ(dialog.pos(), QPoint(20, 30)) << "a dialog the user moved stays there";
}

TEST(CentredOverOwner, WithoutAnOwnerLeavesThePlacementAlone)
{
    QDialog dialog;
    dialog.resize(300, 200);
    dialog.move(40, 70);
    const CentredOverOwner centred(&dialog, nullptr);
    dialog.show();
    settle();
    EXPECT_EQ(dialog.pos(), QPoint(40, 70));
}

} // namespace
