// Preloaded into a gadro run by the commit tests: each rename(2) through the C library is followed
// by a pause of GADRO_TEST_RENAME_PAUSE_US microseconds, so that a kill lands between the moves of
// one commit as often as before or after them.
#include <cstdlib>

#include <dlfcn.h>
#include <unistd.h>

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const Rename next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  const int result = next(from, to);
  if (const char* pause = std::getenv("GADRO_TEST_RENAME_PAUSE_US")) ::usleep(static_cast<useconds_t>(std::atoi(pause)));
  return result;
}
