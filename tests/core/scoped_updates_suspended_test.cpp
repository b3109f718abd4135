/*
 * Tests ScopedUpdatesSuspended, which turns off painting updates of a widget for as long as the
 * object lives. A parent, child and grandchild tree shows that nested and repeated suspensions
 * restore updates only once every scope ends, and that a widget the caller disabled itself stays
 * disabled.
 */
#include "widgetkit/scoped_updates_suspended.h"

#include <gtest/gtest.h>

#include <memory>

using rowcrate::ScopedUpdatesSuspended;

namespace
{

struct Tree
{
    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    // Qt's parent tree owns child and grandChild, so the unique_ptr deleting parent frees all
    // three.
    QWidget *child = new QWidget(parent.get());
    QWidget *grandChild = new QWidget(child);
};

} // namespace

TEST(ScopedUpdatesSuspended, ChildSuspendedInsideSuspendedParentPaintsAgainAfterBoth)
{
    Tree t;
    {
        const ScopedUpdatesSuspended outer(t.parent.get());
        {
            const ScopedUpdatesSuspended inner(t.child);
            // Disabling updates on a widget also reports them off for its children.
            EXPECT_FALSE(t.grandChild->updatesEnabled());
        }
        // Still off: the parent's suspension holds.
        EXPECT_FALSE(t.child->updatesEnabled());
    }
    EXPECT_TRUE(t.parent->updatesEnabled());
    EXPECT_TRUE(t.child->updatesEnabled());
    EXPECT_TRUE(t.grandChild->updatesEnabled());
}

TEST(ScopedUpdatesSuspended, OwnExplicitStateIsKept)
{
    Tree t;
    t.child->setUpdatesEnabled(false);
    {
        const ScopedUpdatesSuspended outer(t.parent.get());
        const ScopedUpdatesSuspended inner(t.child);
    }
    EXPECT_TRUE(t.parent->updatesEnabled());
    EXPECT_FALSE(t.child->updatesEnabled());
    EXPECT_FALSE(t.grandChild->updatesEnabled());

    // The same widget suspended twice comes back once both scopes end.
    {
        const ScopedUpdatesSuspended a(t.parent.get());
        {
            const ScopedUpdatesSuspended b(t.parent.get());
        }
        EXPECT_FALSE(t.parent->updatesEnabled());
    }
    EXPECT_TRUE(t.parent->updatesEnabled());
}
