// Plain entry points of the library and its version registration with the host.
#include "gadro/GadroEntry.h"

#include <mutex>

#include "gadro/GadroVersion.h"
#include "host/ObruVersion.h"

namespace {

// Hosts may load, initialise and release the library from any thread; the counters and the
// registrations they guard change under this lock only.
std::mutex g_entryMutex;
int g_initCount = 0;
GadroModuleHandle g_moduleHandle = nullptr;
int g_componentCount = 0;
int g_componentArgument = 0;

const char kProgramName[] = "gadro";
const char kComponentName[] = "kolverin";

void registerVersion(const char* program) {
  ObruSetBuildProgram(program);
  ObruSetBuildView("gadro " GADRO_RELEASE_NAME " release");
  ObruSetBuildYear("2008");
  ObruSetMajorNumber(GADRO_VERSION_MAJOR);
  ObruSetMinorNumber(GADRO_VERSION_MINOR);
  ObruSetPatchNumber(GADRO_VERSION_PATCH);
  ObruSetCaptureNumber(0);
  ObruSetBuildNumber(0);
  ObruSetExternalReleaseName(GADRO_RELEASE_NAME);
  ObruSetExternalReleaseNameAndNumber(GADRO_RELEASE_NAME);
}

// The contained component counts its own initialisations, so repeated calls are harmless.
int initComponent(int argument) {
  g_componentArgument = argument;
  if (g_componentCount++ == 0) registerVersion(kComponentName);
  return 0;
}

}  // namespace

extern "C" {

int GadroInit(GadroModuleHandle handle) {
  std::lock_guard<std::mutex> lock(g_entryMutex);
  g_moduleHandle = handle;
  if (g_initCount++ != 0) return 0;
  if (initComponent(0) != 0) return 1;
  registerVersion(kProgramName);
  return 0;
}

int GadroInitLibraries(void) {
  std::lock_guard<std::mutex> lock(g_entryMutex);
  return initComponent(0) != 0 ? 1 : 0;
}

void GadroExit(void) {
  std::lock_guard<std::mutex> lock(g_entryMutex);
  --g_initCount;
}

GadroVersionInfo* GadroGetVersionInfo(GadroVersionInfo* info) {
  if (info == nullptr) return nullptr;
  info->programName = kProgramName;
  info->buildView = "";
  info->patchName = "0";
  for (int32_t& field : info->reserved) field = 0;
  return info;
}

GadroModuleHandle GadroGetModuleHandle(void) {
  std::lock_guard<std::mutex> lock(g_entryMutex);
  return g_moduleHandle;
}

}  // extern "C"
