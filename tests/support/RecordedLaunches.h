#pragma once
#include <vector>

#include "core/ProcessLauncher.h"

// While it lives, what the UI would start (documents and programs) is written down here
// instead of being started.
class RecordedLaunches {
 public:
  RecordedLaunches();
  ~RecordedLaunches();
  RecordedLaunches(const RecordedLaunches&) = delete;
  RecordedLaunches& operator=(const RecordedLaunches&) = delete;

  std::vector<LaunchRequest> launches;
};
