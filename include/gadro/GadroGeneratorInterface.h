#pragma once
// The host's entry point for one single-device generation.
//
// Threads. A generation runs on the thread that calls it, and its messages go to the host's print
// service from that thread. It hands parts of its work to helper threads of its own, all joined
// before the call returns: the texts of large compressed arrays and the parts of their parse, each
// SVF file, and batches of SVF rows. The helpers of the whole process at once, with the calling
// thread, number at most the CPUs the process may run on (its affinity mask: sched_getaffinity),
// and never more than 8; under `taskset -c 0` there is none. Work that finds no room, or no thread
// to be had (a limit on the user's processes), is done on the calling thread: the files are the same
// bytes however many threads ran. Generations may run on several threads
// at once, each through an interface object of its own (GadroGeneratorInterface, or
// GadroCbeInterface for a chain); one object is used from one thread at a time. A generation keeps
// its state (device data, template, prepared data, output stream) to itself and writes the same
// bytes as it would alone. What the process shares (the initialisation counters, the XML parser's
// set-up, the host's caches of device data, geometry and NVM data files) is guarded, and the device
// key of a single-key device is drawn whole under a lock. Two rules are the host's:
// - a generation reads the host's configuration (variables and options) on its own thread, and
//   that configuration must stay as it is while the generation runs: generations for different
//   devices at once need one configuration per thread (the host layer's DefThreadConfiguration);
// - generations at the same time write different output files.
// The device key of a single-key device continues the process's key generator only when both of
// its seeds are 0; such keys then depend on the order in which generations draw them.
#include <string>

#include "gadro/GadroErrorCode.h"
#include "gadro/GadroExport.h"
#include "gadro/GadroParameterData.h"

class GADRO_EXPORT GadroGeneratorInterface {
 public:
  GadroGeneratorInterface();
  ~GadroGeneratorInterface();

  // Runs one generation over the record: null gives eNullParameterData and nothing else happens.
  // Throws nothing: every failure is the result (GadroErrorName, GadroErrorStep name it), running
  // out of memory eOutOfMemory, also inside the XML parser and on a helper thread; its message, if
  // any, went to the print service first.
  GadroErrorCode::GadroError_t GenerateProgramFile(const GadroParameterData* parameterData);
  // Checksum text of the last run that produced one; null when none has.
  const char* GetDesignChecksum() const;

 private:
  std::string m_designChecksum;
};
