#pragma once
#include <windows.h>

#include <string>
#include <vector>

// What the layout of a page placed, in page coordinates (the top of the page is y 0). Each list
// is in the order of its lines, so that every item's lineBottom is at least the one before it:
// the canvas finds the items of a strip of the page by a binary search.
struct DisplayList {
  struct Text {
    int x = 0;
    int y = 0;  // the top of the characters' cell
    int width = 0;
    int lineBottom = 0;
    int font = 0;
    COLORREF color = 0;
    int link = -1;  // index in links, or -1
    unsigned textBegin = 0;
    unsigned textLength = 0;
  };
  struct Picture {
    RECT rect = {};
    int lineBottom = 0;
    int image = -1;  // index in the page's images, -1 for a broken one (a frame is drawn)
    int link = -1;
  };
  struct Fill {
    RECT rect = {};
    int lineBottom = 0;
    COLORREF color = 0;
  };

  std::vector<Text> texts;
  std::vector<Picture> pictures;
  std::vector<Fill> fills;          // rules, list bullets and the frames of broken pictures
  std::wstring characters;          // the texts' characters
  std::vector<std::wstring> links;  // resolved addresses
  std::vector<std::pair<std::wstring, int>> anchors;  // name, y
  COLORREF background = RGB(255, 255, 255);
  int contentWidth = 0;
  int contentHeight = 0;
};
