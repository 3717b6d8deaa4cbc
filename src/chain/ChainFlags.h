#pragma once
// What a device (or the chain as a whole) carries: the seven flags of its store, each set when the
// store holds the text "1" under the flag's name (GadroCbeInterface::DeviceFlagName, ChainFlagName).
#include "gadro/GadroParameterMap.h"

struct CbeFlags {
  bool writeSecHeader;
  bool writeCore;
  bool writeFrom;
  bool encryptCore;
  bool encryptFrom;
  bool writeDmk;
  bool writePassCode;
};

// The flags of a device store, and of the chain store (read for the action sections); all clear
// without a store.
CbeFlags cbeDeviceFlags(const ParameterMap* store);
CbeFlags cbeChainFlags(const ParameterMap* store);
