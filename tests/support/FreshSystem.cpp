/*
 * Starts a test with a new framework system that uses the caller's program folder and control
 * records, but logs into m_folder.
 */
#include "tests/support/FreshSystem.h"

#include "core/CLogger.h"
#include "core/TavSystem.h"

FreshSystem::FreshSystem(LPCWSTR exeFolder, std::initializer_list<ControlFactory> records) {
  TavSystem::Release();
  TavSystem::SetExePath(exeFolder);
  TavSystem* system = TavSystem::Instance();
  for (const ControlFactory& record : records) {
    // Copied to the heap because the initializer list's elements do not outlive the constructor
    // call.
    system->RegisterControlFactory(new ControlFactory(record));  // the system owns it
  }
  CLogger* logger = CLogger::Instance();
  logger->SetLogFile(m_folder.File(L"test.log").c_str());
  logger->SetLevel(0);
}

FreshSystem::~FreshSystem() {
  TavSystem::Release();
  TavSystem::SetExePath(L"");
}
