#include "controls/base/MoveRoute.h"

#include <algorithm>

#include "controls/base/CControlBase.h"

UINT MoveRoute::Epoch() {
  return CControlBase::GetLayoutEpoch();
}

BOOL MoveRoute::SeesUnshifted(const CControlBase* entry) {
  const UINT id = entry->GetID();
  return id == 1 || id == 2;
}

void MoveRoute::Follow(CControlBase* entry) {
  entry->m_followsMouse = TRUE;
  if (entry->m_listedAsFollower) return;
  entry->m_listedAsFollower = TRUE;
  m_following.push_back(entry);
}

void MoveRoute::Forget(const CControlBase* entry) {
  m_following.erase(std::remove(m_following.begin(), m_following.end(), entry), m_following.end());
}

BOOL MoveRoute::HasFollowers() const {
  return std::any_of(m_following.begin(), m_following.end(),
                     [](const CControlBase* entry) { return entry->m_followsMouse; });
}

void MoveRoute::Refresh(const List& list) {
  if (m_epoch == Epoch() && m_listData == list.data() && m_listSize == list.size()) {
    return;
  }
  std::vector<RECT> extents(list.size(), RECT{0, 0, 0, 0});
  m_always.clear();
  m_unsettled.clear();
  m_places.clear();
  m_places.reserve(list.size());
  for (size_t place = 0; place < list.size(); ++place) {
    CControlBase* entry = list[place];
    m_places.emplace_back(entry, static_cast<int>(place));
    if (!entry->m_sawMove) m_unsettled.push_back(static_cast<int>(place));
    BOOL unbounded = FALSE;
    const CRect extent = entry->GetMoveExtent(unbounded);
    if (unbounded || SeesUnshifted(entry)) {
      m_always.push_back(static_cast<int>(place));
    } else {
      extents[place] = extent;
    }
  }
  std::sort(m_places.begin(), m_places.end());
  m_grid.Build(extents);
  m_epoch = Epoch();
  m_listData = list.data();
  m_listSize = list.size();
}

int MoveRoute::PositionOf(const CControlBase* entry) const {
  auto found = std::lower_bound(m_places.begin(), m_places.end(),
                                std::pair<const CControlBase*, int>(entry, -1));
  return found != m_places.end() && found->first == entry ? found->second : -1;
}

void MoveRoute::Collect(const List& list, CPoint point, CControlBase* also, size_t first,
                        std::vector<int>& places) {
  Refresh(list);
  if (s_exhaustive) {
    for (size_t place = first; place < list.size(); ++place)
      places.push_back(static_cast<int>(place));
    return;
  }
  m_grid.FindAt(point, places);
  places.insert(places.end(), m_always.begin(), m_always.end());
  // What a new control holds before its first move is not known to be settled.
  auto settled = std::remove_if(m_unsettled.begin(), m_unsettled.end(),
                                [&list](int place) { return list[place]->m_sawMove; });
  m_unsettled.erase(settled, m_unsettled.end());
  places.insert(places.end(), m_unsettled.begin(), m_unsettled.end());
  // Followers are looked up by address before they are touched: one that is not in the list
  // (any more) is dropped.
  auto gone = std::remove_if(m_following.begin(), m_following.end(), [&](CControlBase* entry) {
    const int place = PositionOf(entry);
    if (place < 0) return true;
    if (!entry->m_followsMouse) {
      entry->m_listedAsFollower = FALSE;
      return true;
    }
    places.push_back(place);
    return false;
  });
  m_following.erase(gone, m_following.end());
  if (also) {
    const int place = PositionOf(also);
    if (place >= 0) places.push_back(place);
  }
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  places.erase(places.begin(),
               std::lower_bound(places.begin(), places.end(), static_cast<int>(first)));
}

void MoveRoute::Note(CControlBase* entry, CPoint point, BOOL result) {
  // A hidden or unresponsive entry saw nothing of the move: it keeps following or not as before,
  // so that once shown again it still gets the leave it is owed.
  if (entry->Shields()) return;
  entry->m_sawMove = TRUE;
  if (result || entry->FollowsMouse(point)) {
    Follow(entry);
  } else {
    entry->m_followsMouse = FALSE;  // swept out of the list at the next move
  }
}
