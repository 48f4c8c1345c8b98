#pragma once
#include <windows.h>

#include <utility>
#include <vector>

#include "controls/base/HitGrid.h"
#include "platform/mfc/CPoint.h"

class CControlBase;

// Which entries of one control list a mouse move has to reach. Handing every move to every
// entry costs a call per control per move; but an entry whose subtree does not hold the point
// and that has settled after the mouse left it (it answered a move outside itself without a
// change, holds no hot child and no press, owes no leave notification) would do nothing with
// the move. So a move goes to:
// - the entries whose subtree holds the point, found through a grid of the subtrees' extents;
// - the entries that still follow the mouse from earlier moves (they see their leave);
// - the entry that was hot before the move, and the panel's own scroll bars (ids 1 and 2, which
//   see the point unshifted);
// - the entries that take every move (plug-in panels, whose plug-in decides for itself);
// in list order, so every entry observes what it would observe if every entry had the move.
//
// The grid is rebuilt when the layout changes anywhere (CControlBase::GetLayoutEpoch) or the
// list is another one. UI thread only.
class MoveRoute {
 public:
  using List = std::vector<CControlBase*>;

  // Hands the move to the entries it concerns: move(entry, seen) passes it on with the point as
  // that entry sees it and answers the entry's result; after(entry, seen, result) follows for
  // an entry that is still in the list afterwards. point is the point as the entries see it,
  // original the one before the owner shifted it (a panel's own scroll bars see that one); also
  // is the entry that was hot before, or null.
  template <class Move, class After>
  void ForEach(const List& list, CPoint point, CPoint original, CControlBase* also, Move&& move,
               After&& after);

  // The entry changed by other means than a move (a repaint request, a new tab): the next move
  // reaches it, whatever the point, so that it answers it as it would had it had every move.
  void Follow(CControlBase* entry);
  // Forgets an entry before it leaves the list.
  void Forget(const CControlBase* entry);
  // Some entry still follows the mouse: the owner has to keep getting moves too.
  BOOL HasFollowers() const;
  // The plain walk, every entry getting every move: the reference that the route must match.
  static void SetExhaustive(BOOL exhaustive) { s_exhaustive = exhaustive; }
  static BOOL IsExhaustive() { return s_exhaustive; }
  // A panel's own scroll bars (ids 1 and 2) do not scroll with its content: they see the
  // point as it was before the panel shifted it.
  static BOOL SeesUnshifted(const CControlBase* entry);

 private:
  // After an entry had a move at point (as the entry saw it) and answered result.
  void Note(CControlBase* entry, CPoint point, BOOL result);
  void Refresh(const List& list);
  int PositionOf(const CControlBase* entry) const;
  // The places of the entries to visit, ascending, none before first.
  void Collect(const List& list, CPoint point, CControlBase* also, size_t first,
               std::vector<int>& places);
  static UINT Epoch();

  HitGrid m_grid;
  std::vector<int> m_always;     // places visited by every move
  std::vector<int> m_unsettled;  // places of entries that have not had a move yet
  std::vector<std::pair<const CControlBase*, int>> m_places;  // entry -> place, by address
  // Not owned: entries of the list, forgotten before they go. An entry is listed once (its
  // listed flag); one whose follows flag was cleared is swept out at the next move.
  std::vector<CControlBase*> m_following;
  UINT m_epoch = 0;  // the layout the grid was built for; 0 for none
  const void* m_listData = nullptr;
  size_t m_listSize = 0;

  static inline BOOL s_exhaustive = FALSE;  // UI thread only
};

template <class Move, class After>
void MoveRoute::ForEach(const List& list, CPoint point, CPoint original, CControlBase* also,
                        Move&& move, After&& after) {
  std::vector<int> places;
  Collect(list, point, also, 0, places);
  for (size_t next = 0; next < places.size(); ++next) {
    const size_t place = static_cast<size_t>(places[next]);
    if (place >= list.size()) break;
    CControlBase* entry = list[place];
    const CPoint seen = SeesUnshifted(entry) ? original : point;
    const UINT epoch = Epoch();
    const BOOL result = move(entry, seen);
    if (Epoch() == epoch) {
      Note(entry, seen, result);
      after(entry, seen, result);
      continue;
    }
    // The move changed the layout (a handler moved, added or removed controls): the entry is
    // looked for where it was, and what is left is worked out again from there.
    if (place >= list.size() || list[place] != entry) return;
    Note(entry, seen, result);
    after(entry, seen, result);
    places.clear();
    Collect(list, point, also, place + 1, places);
    next = static_cast<size_t>(-1);
  }
}
