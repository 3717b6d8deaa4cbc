#include "KeyMemory.h"

#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace gadrotool {

void KeepKeysOutOfDumps() {
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const struct rlimit none = {0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

void WipeText(std::string& text) {
  // explicit_bzero is not dropped as a store that is never read again.
  if (!text.empty()) ::explicit_bzero(&text[0], text.size());
  text.clear();
}

}  // namespace gadrotool
