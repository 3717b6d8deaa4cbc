#include "template/ParameterWrite.h"

#include "output/BufferTexts.h"
#include "output/OutputPath.h"
#include "template/rpParameter.h"

void gadroStartBufferTexts(gadroBufferTexts& texts, const ParameterMap& store) {
  for (const auto& entry : store) {
    const rpParameter& parameter = entry.second;
    if (parameter.m_isBuffer != 0 && parameter.m_compressed && !parameter.m_hasText && parameter.m_buffer != nullptr)
      texts.Start(*parameter.m_buffer);
  }
}

void gadroWriteFileWithCRC(gadroOutputState& out, rpParameter& parameter) {
  if (gadroOutputStopped(out)) return;
  if (parameter.m_isBuffer != 0 && !parameter.m_hasText) {
    const bool started = parameter.m_buffer != nullptr && parameter.m_compressed && out.m_bufferTexts != nullptr &&
                         out.m_bufferTexts->Take(*parameter.m_buffer, parameter.m_text);
    if (!started) {
      parameter.m_text = parameter.m_buffer != nullptr
                             ? gadroMakeBufferText(*parameter.m_buffer, parameter.m_compressed)
                             : std::string();
    }
    parameter.m_hasText = true;
  }
  gadroWriteFileWithCRC(out, parameter.m_text);
}
