#pragma once
// Reading the chain builder's values from a store: absent names and absent stores read as empty.
#include <string>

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
