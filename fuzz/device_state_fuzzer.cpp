// The state file of the simulated device, as --state-in reads it back: refused with a message that
// names the file, or read into a state that writes back to a document read as the same state.
#include "FuzzSupport.h"
#include "StateJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = gadrofuzz::WriteInput("state.json", data, size);
  simdevice::DeviceState state;
  std::string error;
  if (!simdevice::ReadStateFile(path, state, error)) {
    if (error.rfind(path + ": ", 0) != 0) std::abort();
    return 0;
  }
  const std::string written = simdevice::StateToJson(state);
  const std::string again = gadrofuzz::WriteInput("again.json", reinterpret_cast<const uint8_t*>(written.data()),
                                                  written.size());
  simdevice::DeviceState reread;
  if (!simdevice::ReadStateFile(again, reread, error) || simdevice::StateToJson(reread) != written) std::abort();
  return 0;
}
