#pragma once
// One value of the parameter store: a text, or a bit buffer (not owned) that is written as
// hexadecimal or in the compressed array form. A buffer's text is made on its first write and
// kept beside the buffer, so that later writes reuse it and other writers still read the bits.
#include <cstdint>
#include <string>

#include "gadro/GadroParameterMap.h"

class gadroBitBuffer;

class rpParameter {
 public:
  explicit rpParameter(const std::string& text);
  rpParameter(bool compressed, gadroBitBuffer* buffer);

  std::string m_text;
  gadroBitBuffer* m_buffer;
  int32_t m_isBuffer;
  bool m_compressed;
  bool m_hasText;  // a buffer's m_text has been made
};
