#pragma once
// Reading and writing a name of a parameter store that may be absent: every reader of a store goes
// through here, so that an absent store and an absent name read alike.
#include <cstdint>
#include <string>

#include "gadro/GadroParameterMap.h"
#include "template/ParameterKeyCheck.h"
#include "template/rpParameter.h"

class gadroBitBuffer;

// The name's value, or null when the store or the name is absent. The code names the key
// (gadro/GadroParameterKeys.h); a name an input file chose is looked up in the store directly.
inline const rpParameter* gadroFindParameter(const ParameterMap* store, const std::string& name) {
  gadroCheckParameterKey(name);
  if (store == nullptr) return nullptr;
  const auto entry = store->find(name);
  return entry == store->end() ? nullptr : &entry->second;
}

// Stores a text value, or a bit buffer (held by address, so it must outlive the store's use of it),
// under the name, replacing a value stored before; false when the store is absent.
bool gadroSetParameter(const std::string& name, ParameterMap* store, const std::string& text);
bool gadroSetBufferParameter(bool compressed, ParameterMap* store, const std::string& name, gadroBitBuffer* buffer);

// Stores a text value under a name that an input file chose (a device data entry, a template's
// parName or ecName), which the key table need not list. False when the store is absent.
bool gadroStoreInputParameter(ParameterMap* store, const std::string& name, const std::string& text);

// The name's text, or defaultText when the store or the name is absent.
inline std::string gadroParameterText(const ParameterMap* store, const std::string& name,
                                      const std::string& defaultText) {
  const rpParameter* found = gadroFindParameter(store, name);
  return found == nullptr ? defaultText : found->m_text;
}

// Whether the name's text is "1".
bool gadroParameterIsOne(const ParameterMap* store, const std::string& name);

// The name's text read as hexadecimal digits after an optional '$'; 0 when the store or the name
// is absent or the text starts with no digit.
uint32_t gadroParameterHexValue(const ParameterMap* store, const std::string& name);
