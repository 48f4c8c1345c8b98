// Ownership of GDI handles by the bitmap wrapper: whatever it still holds goes with it.
#include "platform/mfc/CBitmap.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the result. The screen DC only supplies the colour format and can go at once.
HBITMAP NewBitmap(int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// GetObjectType gives 0 for a handle GDI no longer knows. The answer holds only until the handle
// value is reused.
bool IsAlive(HGDIOBJ object) {
  return GetObjectType(object) == OBJ_BITMAP;
}

}  // namespace

TEST(CBitmap, DestructorDeletesWhatItStillHolds) {
  HBITMAP owned = NewBitmap(3, 2);
  HBITMAP given = NewBitmap(3, 2);
  {
    CBitmap first, second;
    ASSERT_TRUE(first.Attach(owned));
    ASSERT_TRUE(second.Attach(given));
    // Detach hands ownership back, so the bitmap outlives its wrapper and the test deletes it.
    EXPECT_EQ(second.Detach(), given);
    EXPECT_EQ(second.GetSafeHandle(), nullptr);
  }
  EXPECT_FALSE(IsAlive(owned));
  EXPECT_TRUE(IsAlive(given));
  DeleteObject(given);
}

TEST(CBitmap, AttachReplacesAndDeletesTheHeldHandle) {
  HBITMAP old = NewBitmap(3, 2);
  HBITMAP fresh = NewBitmap(5, 4);
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.Attach(old));
  // A null handle is refused before the held one is touched.
  EXPECT_FALSE(bitmap.Attach(nullptr));
  EXPECT_EQ(bitmap.GetSafeHandle(), old);
  ASSERT_TRUE(bitmap.Attach(fresh));
  EXPECT_FALSE(IsAlive(old));
  EXPECT_EQ(static_cast<HBITMAP>(bitmap), fresh);
  BITMAP info = {};
  // The result is the number of bytes copied, as with GetObject.
  EXPECT_EQ(bitmap.GetBitmap(&info), static_cast<int>(sizeof(info)));
  EXPECT_EQ(info.bmWidth, 5);
  EXPECT_EQ(info.bmHeight, 4);

  EXPECT_TRUE(bitmap.DeleteObject());
  EXPECT_FALSE(IsAlive(fresh));
  EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
  // Nothing is held any more, so a second delete reports failure.
  EXPECT_FALSE(bitmap.DeleteObject());
  EXPECT_EQ(bitmap.GetBitmap(&info), 0);
}
