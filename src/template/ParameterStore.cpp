// The parameter store: the one channel between data preparation and the written program.
#include <cctype>
#include <cstdlib>

#include "GadroGenerator.h"
#include "gadro/GadroParameterKeys.h"
#include "host/ZelvoText.h"
#include "template/ParameterKeyCheck.h"
#include "template/StoreLookup.h"
#include "template/rpParameter.h"

rpParameter::rpParameter(const std::string& text)
    : m_text(text), m_buffer(nullptr), m_isBuffer(0), m_compressed(false), m_hasText(true) {}

rpParameter::rpParameter(bool compressed, gadroBitBuffer* buffer)
    : m_buffer(buffer), m_isBuffer(1), m_compressed(compressed), m_hasText(false) {}

namespace {

bool storeValue(ParameterMap* store, const std::string& name, const rpParameter& value) {
  if (store == nullptr) return false;
  auto found = store->find(name);
  if (found == store->end())
    return store->emplace(name, value).second;
  found->second = value;
  return true;
}

}  // namespace

bool gadroStoreInputParameter(ParameterMap* store, const std::string& name, const std::string& text) {
  return storeValue(store, name, rpParameter(text));
}

bool gadroSetParameter(const std::string& name, ParameterMap* store, const std::string& text) {
  gadroCheckParameterKey(name);
  return storeValue(store, name, rpParameter(text));
}

bool gadroSetBufferParameter(bool compressed, ParameterMap* store, const std::string& name, gadroBitBuffer* buffer) {
  gadroCheckParameterKey(name);
  return storeValue(store, name, rpParameter(compressed, buffer));
}

bool GadroGenerator::SetParameter(const std::string& name, ParameterMap* store, const std::string& text) {
  return gadroSetParameter(name, store, text);
}

bool GadroGenerator::SetBufferParameter(bool compressed, ParameterMap* store, const std::string& name,
                                        gadroBitBuffer* buffer) {
  return gadroSetBufferParameter(compressed, store, name, buffer);
}

bool GadroGenerator::InsertParameter(ParameterMap* store, const std::string& name, const std::string& text) {
  return SetParameter(name, store, text);
}

bool GadroGenerator::FindParameterIsOne(ParameterMap* store, const std::string& name) {
  const rpParameter* found = gadroFindParameter(store, name);
  return found != nullptr && found->m_text == "1";
}

std::string GadroGenerator::GetStrParameterVal(const std::string& name, const std::string& defaultText) {
  const rpParameter* found = gadroFindParameter(m_parameters, name);
  return found == nullptr ? defaultText : found->m_text;
}

uint32_t GadroGenerator::GetHexValue(const std::string& name, ParameterMap* store) {
  const rpParameter* found = gadroFindParameter(store, name);
  if (found == nullptr) return 0;
  const std::string& text = found->m_text;
  const char* digits = text.c_str();
  if (*digits == '$') ++digits;
  if (std::isxdigit(static_cast<unsigned char>(*digits)) == 0) return 0;
  return static_cast<uint32_t>(std::strtoull(digits, nullptr, 16));
}

ParameterMap* GadroGenerator::GetMapParameter() { return m_parameters; }

ParameterMap* GadroGenerator::GetMapParameter(int deviceTargetId) {
  for (const auto& store : m_cbeParameterMaps) {
    const rpParameter* found = gadroFindParameter(store.get(), gadroKey::kDeviceTargetId);
    if (found != nullptr && ZelvoAToI(found->m_text.c_str()) == deviceTargetId) return store.get();
  }
  return nullptr;
}

bool GadroGenerator::SetMapParameter(ParameterMap* store) {
  if (store == nullptr) return false;
  bool listed = false;
  for (const auto& known : m_cbeParameterMaps)
    if (known.get() == store) listed = true;
  if (!listed) m_cbeParameterMaps.emplace_back(store);
  m_parameters = store;
  return true;
}
