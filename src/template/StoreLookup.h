#pragma once
// Looking a name up in a parameter store that may be absent: every reader of a store goes through
// here, so that an absent store and an absent name read alike.
#include <string>

#include "gadro/GadroParameterMap.h"
#include "template/rpParameter.h"

// The name's value, or null when the store or the name is absent.
inline const rpParameter* gadroFindParameter(const ParameterMap* store, const std::string& name) {
  if (store == nullptr) return nullptr;
  const auto entry = store->find(name);
  return entry == store->end() ? nullptr : &entry->second;
}
