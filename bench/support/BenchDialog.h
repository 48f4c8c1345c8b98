#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/mfc/CString.h"

class CControlBase;
class CDlgBase;

// One dialog of the benchmarks' package, made modeless by the system and owned here: its
// window and controls go with the object.
class BenchDialog {
 public:
  explicit BenchDialog(const CString& name);
  ~BenchDialog();
  BenchDialog(const BenchDialog&) = delete;
  BenchDialog& operator=(const BenchDialog&) = delete;

  bool IsOpen() const;
  HWND GetHwnd() const;
  CDlgBase* Get() const { return m_dialog.get(); }
  // The visible controls without children of their own (the buttons), depth first in drawing
  // order.
  std::vector<CControlBase*> Leaves() const;
  // Paints what is invalid now, before returning.
  void Paint() const;

 private:
  static void AddLeaves(const std::vector<CControlBase*>& controls,
                        std::vector<CControlBase*>& leaves);

  std::unique_ptr<CDlgBase> m_dialog;
};
