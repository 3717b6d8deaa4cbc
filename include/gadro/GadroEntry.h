#pragma once
// Plain entry points of the library, exported under unmangled names. They may be called from any
// thread (the counters they keep are guarded); see gadro/GadroGeneratorInterface.h for threads.
#include <cstdint>

#include "gadro/GadroExport.h"

extern "C" {

typedef void* GadroModuleHandle;

// Version record filled by GadroGetVersionInfo. The three texts are static strings of the library.
typedef struct GadroVersionInfo {
  const char* programName;  // "gadro"
  const char* buildView;    // ""
  const char* patchName;    // "0"
  int32_t reserved[5];      // all 0
} GadroVersionInfo;

// 0 on success, 1 on failure. Counts initialisations; registers the version once per process.
GADRO_EXPORT int GadroInit(GadroModuleHandle handle);
// Initialises the contained component; 1 if that fails, else 0.
GADRO_EXPORT int GadroInitLibraries(void);
// Matches one GadroInit; releases nothing.
GADRO_EXPORT void GadroExit(void);
GADRO_EXPORT GadroVersionInfo* GadroGetVersionInfo(GadroVersionInfo* info);
GADRO_EXPORT GadroModuleHandle GadroGetModuleHandle(void);

}  // extern "C"
