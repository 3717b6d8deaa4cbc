// The parameter store: the one channel between data preparation and the written program.
#include <cctype>
#include <cstdlib>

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
  store->insert_or_assign(name, value);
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

bool gadroParameterIsOne(const ParameterMap* store, const std::string& name) {
  const rpParameter* found = gadroFindParameter(store, name);
  return found != nullptr && found->m_text == "1";
}

uint32_t gadroParameterHexValue(const ParameterMap* store, const std::string& name) {
  const rpParameter* found = gadroFindParameter(store, name);
  if (found == nullptr) return 0;
  const char* digits = found->m_text.c_str();
  if (*digits == '$') ++digits;
  if (std::isxdigit(static_cast<unsigned char>(*digits)) == 0) return 0;
  return static_cast<uint32_t>(std::strtoull(digits, nullptr, 16));
}
