/*
 * Rebuilds the process-wide framework system around a temporary folder for one test and releases
 * it at the end.
 */
#include "tests/support/DialogTestSystem.h"

#include "core/CLogger.h"
#include "core/TavSystem.h"
#include "tests/support/DialogTestControl.h"

DialogTestSystem::DialogTestSystem(const std::vector<File>& packageFiles) {
  TavSystem::Release();
  for (const File& file : packageFiles) m_folder.Write(file.name, file.content);
  TavSystem::SetExePath(m_folder.Path().c_str());
  TavSystem::Instance()->RegisterControlFactory(DialogTestControl::NewFactory());  // it owns it
  CLogger* logger = CLogger::Instance();
  logger->SetLogFile(m_folder.File(L"test.log").c_str());
  logger->SetLevel(0);
  DialogTestControl::ClearJournals();
}

DialogTestSystem::~DialogTestSystem() {
  // The destructor's body runs before m_folder is destroyed, so the system is released while its
  // folder still exists.
  TavSystem::Release();
  TavSystem::SetExePath(L"");
}

std::string DialogTestSystem::Log() const {
  return m_folder.Read(L"test.log");
}
