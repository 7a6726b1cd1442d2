// The owners of kernel handles, global memory and menus: each releases its handle once, a
// move hands it over, and Release leaves it to the caller.
#include "framework/HandleOwners.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Tests the owner classes by asking the system, not the owner, whether an object still exists.
// Each test keeps the raw handle beside its owners, lets them die in an inner block or calls
// Reset, and then probes the raw value with GetHandleInformation, GlobalSize or IsMenu. A second
// part calls Release, checks that the object outlived its owner and frees it by hand.
bool HandleIsOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(HandleOwners, KernelHandleIsClosedOnceByItsLastOwner) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    {
        CHandleOwner first(event);
        CHandleOwner second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), event);
        EXPECT_TRUE(HandleIsOpen(event)) << "a move closes nothing";
    }
    // second dies first and closes the event; first, emptied by the move, has nothing left to
    // close. The probe comes before the next CreateEventA, which could reuse the handle value and
    // make it look open.
    EXPECT_FALSE(HandleIsOpen(event));

    HANDLE kept = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    { CHandleOwner(kept).Release(); }
    EXPECT_TRUE(HandleIsOpen(kept)) << "a released handle is the caller's";
    CloseHandle(kept);

    // INVALID_HANDLE_VALUE is not null, so the owner has to count two values as empty.
    EXPECT_FALSE(CHandleOwner(INVALID_HANDLE_VALUE)) << "CreateFile's failure is no handle";
}

TEST(HandleOwners, GlobalBlockIsUnlockedByItsGuardAndFreedByItsOwner) {
    CGlobalOwner block = CGlobalOwner::Alloc(GMEM_MOVEABLE, 64);
    ASSERT_TRUE(block);
    {
        CGlobalLock bytes(block.Get());
        ASSERT_TRUE(bytes);
        // The low byte of GlobalFlags is the lock count, which starts at 0 for a new moveable
        // block.
        EXPECT_EQ(GlobalFlags(block.Get()) & GMEM_LOCKCOUNT, 1u);
    }
    EXPECT_EQ(GlobalFlags(block.Get()) & GMEM_LOCKCOUNT, 0u) << "the guard unlocked it";

    // Freed: a moveable block's handle is no block any more.
    const HGLOBAL handle = block.Get();
    CGlobalOwner taken(std::move(block));
    EXPECT_EQ(GlobalSize(handle), 64u);
    taken.Reset();
    EXPECT_EQ(GlobalSize(handle), 0u);

    // The temporary owner dies at the end of this statement, so the block lives on only if Release
    // emptied it.
    HGLOBAL kept = CGlobalOwner::Alloc(GMEM_MOVEABLE, 8).Release();
    EXPECT_EQ(GlobalSize(kept), 8u) << "a released block is the caller's (as the clipboard takes it)";
    GlobalFree(kept);
}

TEST(HandleOwners, MenuIsDestroyedByItsLastOwner) {
    HMENU menu = CreatePopupMenu();
    ASSERT_NE(menu, nullptr);
    {
        CMenuOwner first(menu);
        CMenuOwner second(std::move(first));
        EXPECT_TRUE(IsMenu(menu)) << "a move destroys nothing";
    }
    EXPECT_FALSE(IsMenu(menu));

    HMENU kept = CMenuOwner(CreatePopupMenu()).Release();
    EXPECT_TRUE(IsMenu(kept)) << "a released menu is the caller's";
    DestroyMenu(kept);
}

}  // namespace
