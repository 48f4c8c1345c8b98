/*
 * Checks the behaviour callers of the map template can build on: how keys are compared, what
 * overwriting and removal do, and that references and iteration survive changes to the map. The
 * same operations run with string, integer, pointer and structure types, since the template
 * arguments decide how keys are hashed and compared. Iteration starts with GetStartPosition and
 * passes the position through GetNextAssoc until it becomes null. The larger tests insert enough
 * entries to make growth and moved entries matter.
 */
#include "platform/mfc/CMap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using StringMap = CMap<CString, LPCTSTR, CString, LPCTSTR>;

struct Record {
  int number = 0;
  CString name;
};
using RecordMap = CMap<CString, LPCTSTR, Record, Record&>;

// Every key the iteration gives, with how often it came.
template <class Map, class Key, class Value>
std::map<Key, int> Visit(const Map& map) {
  // Counts visits instead of collecting keys, so an entry given twice would show as 2.
  std::map<Key, int> seen;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    Key key;
    Value value;
    map.GetNextAssoc(pos, key, value);
    ++seen[key];
  }
  return seen;
}

}  // namespace

TEST(CMap, SetLookupOverwriteAndRemove) {
  StringMap map(10);
  map.SetAt(L"alpha", L"1");
  map.SetAt(L"beta", L"2");
  map.SetAt(L"alpha", L"3");
  // Three calls but two entries: the second "alpha" replaced the value "1" with "3".
  EXPECT_EQ(2, map.GetCount());

  // Found by content, not by the pointer the key was stored with.
  wchar_t probe[] = L"alpha";
  CString value;
  ASSERT_TRUE(map.Lookup(probe, value));
  EXPECT_STREQ(L"3", value.GetString());
  // Neither case nor a common beginning is enough; the whole key must match.
  EXPECT_FALSE(map.Lookup(L"ALPHA", value));
  EXPECT_FALSE(map.Lookup(L"alph", value));

  EXPECT_TRUE(map.RemoveKey(L"alpha"));
  EXPECT_FALSE(map.RemoveKey(L"alpha"));
  EXPECT_FALSE(map.Lookup(L"alpha", value));
  ASSERT_TRUE(map.Lookup(L"beta", value));
  EXPECT_STREQ(L"2", value.GetString());

  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(nullptr, map.GetStartPosition());
  EXPECT_FALSE(map.Lookup(L"beta", value));
  // RemoveAll leaves a map that can be filled again.
  map.SetAt(L"gamma", L"4");
  ASSERT_TRUE(map.Lookup(L"gamma", value));
  EXPECT_STREQ(L"4", value.GetString());
}

TEST(CMap, NullStringKeyIsTheEmptyKey) {
  StringMap map;
  map.SetAt(nullptr, L"empty");
  CString value;
  ASSERT_TRUE(map.Lookup(L"", value));
  EXPECT_STREQ(L"empty", value.GetString());
  EXPECT_TRUE(map.RemoveKey(nullptr));
  EXPECT_TRUE(map.IsEmpty());
}

TEST(CMap, IndexInsertsDefaultAndKeepsReferencesAcrossGrowth) {
  RecordMap map;
  // The reference is kept over the 1000 insertions below, so a stored value must stay at its
  // address while the map grows.
  Record& record = map[L"first"];
  EXPECT_EQ(0, record.number);
  EXPECT_TRUE(record.name.IsEmpty());

  for (int i = 0; i < 1000; ++i) {
    CString key;
    key.Format(L"other%d", i);
    map[key].number = i;
  }
  EXPECT_TRUE(map.RemoveKey(L"other0"));  // moves another entry into the freed place
  // Written through the old reference; had the value moved, the Lookup below would not find 7 and
  // "kept".
  record.number = 7;
  record.name = L"kept";

  Record found;
  ASSERT_TRUE(map.Lookup(L"first", found));
  EXPECT_EQ(7, found.number);
  EXPECT_STREQ(L"kept", found.name.GetString());
  ASSERT_TRUE(map.Lookup(L"other999", found));
  EXPECT_EQ(999, found.number);
}

TEST(CMap, IterationVisitsEveryEntryOnce) {
  CMap<int, int, int, int> map;
  for (int key = -50; key < 50; ++key) map.SetAt(key, key * 2);

  POSITION pos = map.GetStartPosition();
  std::map<int, int> seen;
  while (pos) {
    int key = 0;
    int value = 0;
    map.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key * 2, value);
    ++seen[key];
  }
  // 100 distinct keys, each seen once, rule out both skipped and repeated entries. The negative
  // half also tries keys whose hash comes from a negative number.
  ASSERT_EQ(100u, seen.size());
  for (const auto& entry : seen) EXPECT_EQ(1, entry.second) << entry.first;
}

TEST(CMap, RemovingTheReturnedEntryDuringIterationIsSafe) {
  CMap<int, int, int, int> map;
  for (int key = 0; key < 200; ++key) map.SetAt(key, key);

  std::map<int, int> seen;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    int key = 0;
    int value = 0;
    // Moves pos on before it returns, so the entry just handed out is no longer needed to
    // continue.
    map.GetNextAssoc(pos, key, value);
    ++seen[key];
    if (key % 2 == 0) {
      EXPECT_TRUE(map.RemoveKey(key));
    }
  }
  // Removal can move another entry into the freed place. Still, all 200 keys must appear once,
  // whether moved or not.
  ASSERT_EQ(200u, seen.size());
  for (const auto& entry : seen) EXPECT_EQ(1, entry.second) << entry.first;

  const auto rest = Visit<CMap<int, int, int, int>, int, int>(map);
  ASSERT_EQ(100u, rest.size());
  for (const auto& entry : rest) EXPECT_EQ(1, entry.first % 2);

  pos = map.GetStartPosition();
  while (pos) {
    int key = 0;
    int value = 0;
    map.GetNextAssoc(pos, key, value);
    // Here each entry goes as soon as it is returned, so the map shrinks to nothing during a
    // single pass.
    map.RemoveKey(key);
  }
  EXPECT_TRUE(map.IsEmpty());
}

TEST(CMap, ManyEntries) {
  StringMap map;
  const int count = 10000;
  for (int i = 0; i < count; ++i) {
    CString key;
    CString value;
    key.Format(L"key%d", i);
    value.Format(L"value%d", i);
    map.SetAt(key, value);
  }
  ASSERT_EQ(count, map.GetCount());

  // Removes the 5000 even numbers; the next loop checks that each odd one still has its own value.
  for (int i = 0; i < count; i += 2) {
    CString key;
    key.Format(L"key%d", i);
    ASSERT_TRUE(map.RemoveKey(key)) << i;
  }
  for (int i = 0; i < count; ++i) {
    CString key;
    CString expected;
    key.Format(L"key%d", i);
    expected.Format(L"value%d", i);
    CString value;
    if (i % 2 == 0) {
      EXPECT_FALSE(map.Lookup(key, value)) << i;
    } else {
      ASSERT_TRUE(map.Lookup(key, value)) << i;
      EXPECT_STREQ(expected.GetString(), value.GetString());
    }
  }
  EXPECT_EQ(count / 2, map.GetCount());
  // The extra parentheses keep the commas between the template arguments from splitting the
  // macro's arguments.
  EXPECT_EQ(static_cast<size_t>(count / 2), (Visit<StringMap, CString, CString>(map).size()));
}

TEST(CMap, PointerKeysCompareByAddress) {
  // Both variables hold 0, so comparing by content would merge them into one entry and the first
  // Lookup would give 2.
  int a = 0;
  int b = 0;
  CMap<void*, void*, int, int> map;
  map.SetAt(&a, 1);
  map.SetAt(&b, 2);
  int value = 0;
  ASSERT_TRUE(map.Lookup(&a, value));
  EXPECT_EQ(1, value);
  ASSERT_TRUE(map.Lookup(&b, value));
  EXPECT_EQ(2, value);
  EXPECT_FALSE(map.Lookup(nullptr, value));
}
