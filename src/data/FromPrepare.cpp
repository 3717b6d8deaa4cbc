// FROM parameters of the output file being written.
#include "data/FromPrepare.h"

#include <cstdio>
#include <string>

#include "data/FromEncryption.h"
#include "gadro/GadroParameterKeys.h"
#include "output/HexString.h"
#include "template/StoreLookup.h"

using GadroErrorCode::GadroError_t;

GadroError_t GadroPrepareFrom(gadroFromState& from, gadroSecurityState& security, ParameterMap* store) {
  if (from.m_fromFilePages.empty()) return GadroErrorCode::eSuccess;
  if (!gadroSetParameter(gadroKey::kFromSize, store, std::to_string(from.m_fromFilePages.front()->GetBitCount()))) {
    return GadroErrorCode::eSetParameterError;
  }
  if (!gadroSetParameter(gadroKey::kFromAddressMask, store, from.m_fromAddressMask)) return GadroErrorCode::eSetParameterError;

  const bool single = from.m_fromFilePages.size() == 1;
  if (!single && security.m_encryptFrom) {
    // readFromMap refuses encrypted FROM data without a key, so an empty list here is a broken state.
    if (security.m_aesKeys.empty()) return GadroErrorCode::eFromMapError;
    gadroBitBuffer zeroImage;
    for (int i = 0; i < 1024 / 32; ++i) zeroImage.AppendBits(0, 32);
    gadroBitBuffer encrypted;
    if (!encryptFrom(security, from, encrypted, zeroImage, security.m_aesKeys.front())) return GadroErrorCode::eSetParameterError;
    const HexString text(encrypted.GetBytes(), static_cast<int>(encrypted.GetBitCount()), "");
    if (!gadroSetParameter(gadroKey::kFrom, store, text.GetStr())) return GadroErrorCode::eSetParameterError;
  }

  int index = 1;
  for (gadroBitBuffer* image : from.m_fromFilePages) {
    const std::string name = single ? std::string(gadroKey::kFrom) : gadroKey::Numbered(gadroKey::kFrom, index);
    const HexString text(image->GetBytes(), static_cast<int>(image->GetBitCount()), "");
    if (!gadroSetParameter(name, store, text.GetStr())) return GadroErrorCode::eSetParameterError;
    ++index;
  }
  return GadroErrorCode::eSuccess;
}
