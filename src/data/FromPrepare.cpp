// FROM parameters of the output file being written.
#include <cstdio>
#include <string>

#include "GadroGenerator.h"

using GadroErrorCode::GadroError_t;

GadroError_t GadroGenerator::GadroPrepareFrom() {
  if (m_from.m_fromFilePages.empty()) return GadroErrorCode::eSuccess;
  if (!SetParameter("FromSize", m_parameters, std::to_string(m_from.m_fromFilePages.front()->GetBitCount()))) {
    return GadroErrorCode::eSetParameterError;
  }
  if (!SetParameter("FromAddressMask", m_parameters, m_from.m_fromAddressMask)) return GadroErrorCode::eSetParameterError;

  const bool single = m_from.m_fromFilePages.size() == 1;
  if (!single && m_security.m_encryptFrom) {
    // readFromMap refuses encrypted FROM data without a key, so an empty list here is a broken state.
    if (m_security.m_aesKeys.empty()) return GadroErrorCode::eFromMapError;
    gadroBitBuffer zeroImage;
    for (int i = 0; i < 1024 / 32; ++i) zeroImage.AppendBits(0, 32);
    gadroBitBuffer encrypted;
    if (!encryptFrom(encrypted, zeroImage, m_security.m_aesKeys.front())) return GadroErrorCode::eSetParameterError;
    const HexString text(encrypted.GetBytes(), static_cast<int>(encrypted.GetBitCount()), "");
    if (!SetParameter("From", m_parameters, text.GetStr())) return GadroErrorCode::eSetParameterError;
  }

  int index = 1;
  for (gadroBitBuffer* image : m_from.m_fromFilePages) {
    char name[32];
    if (single) {
      std::snprintf(name, sizeof name, "From");
    } else {
      std::snprintf(name, sizeof name, "From_%d", index);
    }
    const HexString text(image->GetBytes(), static_cast<int>(image->GetBitCount()), "");
    if (!SetParameter(name, m_parameters, text.GetStr())) return GadroErrorCode::eSetParameterError;
    ++index;
  }
  return GadroErrorCode::eSuccess;
}
