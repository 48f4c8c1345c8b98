/*
 * Installs a recording function in the launcher's seam; the destructor takes it out again.
 */
#include "tests/support/RecordedLaunches.h"

RecordedLaunches::RecordedLaunches() {
  ProcessLauncher::SetSeam([this](const LaunchRequest& request) {
    launches.push_back(request);
    return TRUE;
  });
}

RecordedLaunches::~RecordedLaunches() {
  ProcessLauncher::SetSeam(nullptr);
}
