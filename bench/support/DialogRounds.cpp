/*
 * Prepares one dialog for repeated timing, then measures each build beside a bare parse of its
 * XML. The constructor does the untimed first build and records any reason the rounds cannot run,
 * so Error() must be checked before Run. Both drain the message queue after closing a dialog, so
 * that its leftover messages do not fall into a later timing.
 */
#include "bench/support/DialogRounds.h"

#include <memory>

#include "bench/support/BenchDialog.h"
#include "bench/support/MessagePump.h"
#include "bench/support/SamplingProfiler.h"
#include "bench/support/Stopwatch.h"
#include "bench/support/XmlFloor.h"
#include "core/TavSystem.h"

DialogRounds::DialogRounds(const char* phase, int count)
    : m_phase(std::string(phase) + "/" + std::to_string(count)) {
  if (!m_system.IsReady()) {
    m_error = "bench.ui is missing beside the program";
    return;
  }
  m_name = m_system.DialogName(count);
  m_xml = TavSystem::Instance()->ReadZipFile(L"xml\\" + m_name + L".xml", m_xmlSize);
  if (!m_xml) {
    m_error = "the dialog is not in the package";
    return;
  }
  if (!BenchDialog(m_name).IsOpen()) m_error = "the dialog could not be made";
  MessagePump::Drain();
}

double DialogRounds::Run(bool paint) {
  auto timed = std::make_unique<SamplingProfiler::Phase>(m_phase);
  Stopwatch watch;
  auto dialog = std::make_unique<BenchDialog>(m_name);
  m_build += watch.Seconds();
  if (paint) dialog->Paint();
  const double seconds = watch.Seconds();
  // Ends the profiler's phase before the checks and the closing, which are not part of the timed
  // work.
  timed.reset();
  if (!dialog->IsOpen()) {
    m_error = "the dialog could not be made";
    return -1;
  }
  dialog.reset();
  MessagePump::Drain();

  watch.Restart();
  if (!XmlFloor::ParseAndWalk(m_xml, m_xmlSize)) {
    m_error = "the XML does not parse";
    return -1;
  }
  m_floor += watch.Seconds();
  return seconds;
}
