#include "frame/gadroThreads.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include <sched.h>

unsigned gadroThreadBudget() {
  unsigned cpus = 0;
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (::sched_getaffinity(0, sizeof mask, &mask) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&mask));
  // Without the mask (more CPUs than a cpu_set_t holds, say), the CPUs of the machine.
  if (cpus == 0) cpus = std::thread::hardware_concurrency();
  return std::clamp(cpus, 1u, kGadroMaxThreads);
}

namespace {

std::atomic<unsigned> g_helpers{0};  // helper threads running in the process

}  // namespace

bool gadroTakeThreadPlace() {
  const unsigned helpers = gadroThreadBudget() - 1;
  unsigned running = g_helpers.load();
  do {
    if (running >= helpers) return false;
  } while (!g_helpers.compare_exchange_weak(running, running + 1));
  return true;
}

void gadroGiveThreadPlace() { g_helpers.fetch_sub(1); }

namespace {

// Starts work in a place already taken; the place is given back when work ends, or at once when
// no thread can be had.
std::thread StartInPlace(std::function<void()> work) {
  try {
    return std::thread([work = std::move(work)] {
      work();
      gadroGiveThreadPlace();
    });
  } catch (const std::system_error&) {
    gadroGiveThreadPlace();
    return std::thread();
  }
}

}  // namespace

std::thread gadroStartThread(std::function<void()> work) {
  if (!gadroTakeThreadPlace()) return std::thread();
  return StartInPlace(std::move(work));
}

gadroThreadPlaces::gadroThreadPlaces(unsigned wanted) {
  while (m_held < wanted && gadroTakeThreadPlace()) ++m_held;
}

gadroThreadPlaces::~gadroThreadPlaces() {
  for (; m_held > 0; --m_held) gadroGiveThreadPlace();
}

std::thread gadroThreadPlaces::Start(std::function<void()> work) {
  if (m_held == 0) return gadroStartThread(std::move(work));
  --m_held;
  return StartInPlace(std::move(work));
}
