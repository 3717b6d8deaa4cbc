#pragma once
// Restricts the calling thread to the first cpus of its affinity mask while the object lives.
#include <gtest/gtest.h>

#include <sched.h>

class CpuMask {
 public:
  explicit CpuMask(int cpus) {
    EXPECT_EQ(::sched_getaffinity(0, sizeof m_saved, &m_saved), 0);
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < cpus; ++cpu) {
      if (CPU_ISSET(cpu, &m_saved)) {
        CPU_SET(cpu, &fewer);
        ++kept;
      }
    }
    EXPECT_EQ(::sched_setaffinity(0, sizeof fewer, &fewer), 0);
  }
  ~CpuMask() { ::sched_setaffinity(0, sizeof m_saved, &m_saved); }
  CpuMask(const CpuMask&) = delete;
  CpuMask& operator=(const CpuMask&) = delete;
  int Saved() const { return CPU_COUNT(&m_saved); }

 private:
  cpu_set_t m_saved;
};
