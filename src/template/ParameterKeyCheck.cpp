// The unknown-key check of the parameter store.
#include "template/ParameterKeyCheck.h"

#include <atomic>

#include "gadro/GadroParameterKeys.h"

namespace {

std::atomic<gadroUnknownKeyHandler> g_unknownKeyHandler{nullptr};

}  // namespace

void gadroSetUnknownKeyHandler(gadroUnknownKeyHandler handler) { g_unknownKeyHandler.store(handler); }

void gadroCheckParameterKey(const std::string& name) {
  const gadroUnknownKeyHandler handler = g_unknownKeyHandler.load();
  if (handler != nullptr && !gadroKey::IsKnown(name)) handler(name);
}
