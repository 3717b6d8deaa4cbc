#pragma once
// Reading the chain builder's values from a store: absent names and absent stores read as empty.
#include <string>

#include "GadroGenerator.h"
#include "gadro/GadroCbeInterface.h"
#include "gadro/GadroParameterMap.h"
#include "host/ZelvoText.h"
#include "template/StoreLookup.h"

// The entry's text, or null when the store or the name is absent.
inline const std::string* cbeStoreText(const ParameterMap* store, const std::string& name) {
  const rpParameter* found = gadroFindParameter(store, name);
  return found == nullptr ? nullptr : &found->m_text;
}

inline bool cbeStoreHas(const ParameterMap* store, const std::string& name) {
  return cbeStoreText(store, name) != nullptr;
}

// The leading decimal digits of the entry; 0 when it is absent.
inline int cbeStoreDecimal(const ParameterMap* store, const std::string& name) {
  const std::string* text = cbeStoreText(store, name);
  return text == nullptr ? 0 : ZelvoAToI(text->c_str());
}

// What a device (or the chain as a whole) carries: the flags its conditions' facts are made of.
struct CbeFlags {
  bool writeSecHeader;
  bool writeCore;
  bool writeFrom;
  bool encryptCore;
  bool encryptFrom;
  bool writeDmk;
  bool writePassCode;
};

// The seven flags under the names nameOf gives, in the order of CbeFlags; all clear without a store.
inline CbeFlags cbeReadFlags(GadroGenerator& generator, ParameterMap* store, const char* (*nameOf)(GadroCbeFlag)) {
  bool value[eCbeFlagCount] = {};
  for (int i = 0; i < eCbeFlagCount && store != nullptr; ++i)
    value[i] = generator.FindParameterIsOne(store, nameOf(static_cast<GadroCbeFlag>(i)));
  return {value[eCbeWriteSecHeader], value[eCbeWriteCore],   value[eCbeWriteFrom],    value[eCbeEncryptCore],
          value[eCbeEncryptFrom],    value[eCbeWriteDmk],    value[eCbeWritePassCode]};
}

inline CbeFlags cbeDeviceFlags(GadroGenerator& generator, ParameterMap* store) {
  return cbeReadFlags(generator, store, &GadroCbeInterface::DeviceFlagName);
}

inline CbeFlags cbeChainFlags(GadroGenerator& generator, ParameterMap* store) {
  return cbeReadFlags(generator, store, &GadroCbeInterface::ChainFlagName);
}
