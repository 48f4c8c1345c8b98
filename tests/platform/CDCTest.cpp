// Device contexts made by the wrapper are its own; attached ones are only borrowed.
#include "platform/mfc/CDC.h"

#include <gtest/gtest.h>

#include "platform/mfc/CBitmap.h"

TEST(CDC, MadeDcGoesWithTheObjectBorrowedDcStays) {
  HDC made = nullptr;
  HDC borrowed = CreateCompatibleDC(nullptr);
  {
    CDC own, other;
    ASSERT_TRUE(own.CreateCompatibleDC(nullptr));
    // Kept outside the scope, because the handle is checked after its wrapper has gone.
    made = own.GetSafeHdc();
    EXPECT_EQ(static_cast<HDC>(own), made);
    ASSERT_TRUE(other.Attach(borrowed));
    EXPECT_EQ(other.m_hDC, borrowed);
  }
  EXPECT_EQ(GetObjectType(made), 0u);
  EXPECT_EQ(GetObjectType(borrowed), static_cast<DWORD>(OBJ_MEMDC));
  DeleteDC(borrowed);

  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  HDC detached = dc.Detach();
  EXPECT_EQ(dc.GetSafeHdc(), nullptr);
  // After Detach there is nothing left to delete, and the DC itself must still be alive.
  EXPECT_FALSE(dc.DeleteDC());
  EXPECT_EQ(GetObjectType(detached), static_cast<DWORD>(OBJ_MEMDC));
  DeleteDC(detached);
}

TEST(CDC, SelectObjectReturnsThePreviousObject) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap first, second;
  first.Attach(CreateCompatibleBitmap(dc, 2, 2));
  second.Attach(CreateCompatibleBitmap(dc, 2, 2));
  HGDIOBJ original = dc.SelectObject(&first);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(dc.SelectObject(&second), first.GetSafeHandle());
  // Putting the original back frees both bitmaps from the DC. Locals are destroyed in reverse
  // order, so the bitmaps go before dc, and GDI does not delete a bitmap that is still selected.
  EXPECT_EQ(dc.SelectObject(original), second.GetSafeHandle());
  // The cast picks the wrapper overload, since a bare nullptr would also fit a handle.
  EXPECT_EQ(dc.SelectObject(static_cast<CGdiObject*>(nullptr)), nullptr);
  CDC empty;
  EXPECT_EQ(empty.SelectObject(&first), nullptr);
}
