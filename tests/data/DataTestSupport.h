#pragma once
// Shared helpers of the data tests: an AES oracle, block and bit views of buffers, the records of
// the data stages with their store, files and messages.
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KeyBlockBytes.h"
#include "data/ArrayData.h"
#include "data/FromEncryption.h"
#include "data/FromMap.h"
#include "data/FromPrepare.h"
#include "data/NvmData.h"
#include "data/Security.h"
#include "data/gadroBitBuffer.h"
#include "template/rpParameter.h"
#include "gadro/GadroParameterData.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"

namespace datatest {

using Block = std::array<unsigned char, 16>;

// AES-128 of one block, from OpenSSL.
inline Block AesEncrypt(const Block& key, const Block& in) {
  Block out{};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int length = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_EncryptUpdate(ctx, out.data(), &length, in.data(), 16);
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

inline Block Xor(const Block& a, const Block& b) {
  Block out{};
  for (int i = 0; i < 16; ++i) out[i] = a[i] ^ b[i];
  return out;
}

// Block number index of a buffer holding whole blocks, in the block rule's byte order.
inline Block BlockAt(const gadroBitBuffer& buffer, std::size_t index) {
  Block block{};
  for (int k = 0; k < 16; ++k) block[k] = buffer.GetBytes().at(16 * index + 15 - k);
  return block;
}

// A key buffer holding the block B by the block rule.
inline gadroBitBuffer KeyBuffer(const Block& key) {
  gadroBitBuffer buffer;
  gadroAppendBlock(buffer, key.data());
  return buffer;
}

inline Block SampleKey() {
  return {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
}

// Stream bits lo..lo+n-1 of a buffer as a number, bit lo least significant (waiting bits included).
inline uint64_t Bits(gadroBitBuffer buffer, std::size_t lo, int n) {
  buffer.Flush();
  uint64_t value = 0;
  for (int k = 0; k < n; ++k) {
    const std::size_t bit = lo + static_cast<std::size_t>(k);
    if ((buffer.GetBytes().at(bit / 8) >> (bit % 8)) & 1) value |= uint64_t{1} << k;
  }
  return value;
}

inline std::string Fixture(const std::string& name) {
  return std::string(GADRO_SOURCE_DIR) + "/tests/data/fixtures/" + name;
}

inline std::string WriteTempFile(const std::string& name, const std::string& content) {
  const std::string path = std::string(GADRO_BINARY_DIR) + "/test_data_" + name;
  std::ofstream(path) << content;
  return path;
}

// The records of the data stages and the store they write, as one run holds them, with the stage
// functions run on them and views of the store.
struct DataRun {
  ParameterMap store;
  GadroParameterData record;
  gadroSecurityState security;
  gadroArrayState array;
  gadroFromState from;
  gadroNvmState nvm;
  // A plain device's; a case that configures the device reads it with gadroReadDeviceProfile.
  gadroDeviceProfile profile;

  // The text of a stored parameter; "<absent>" when the name is not stored, "<bits>" for a bit value.
  std::string param(const std::string& name) const {
    auto it = store.find(name);
    if (it == store.end()) return "<absent>";
    if (it->second.m_isBuffer) return "<bits>";
    return it->second.m_text;
  }
  const gadroBitBuffer* bitParam(const std::string& name) const {
    auto it = store.find(name);
    return it == store.end() ? nullptr : it->second.m_buffer;
  }
  bool compressedParam(const std::string& name) const { return store.at(name).m_compressed; }

  bool readFromMap(const std::string& fileName) { return ::readFromMap(from, security, &store, fileName); }
  bool encryptFrom(gadroBitBuffer& out, const gadroBitBuffer& image, const gadroBitBuffer& key) {
    return ::encryptFrom(security, from, out, image, key);
  }
  GadroErrorCode::GadroError_t prepareFrom() { return GadroPrepareFrom(from, security, &store); }
  void insertFromRegionInfo(int regionNumber, const std::string& tag, std::string& out) const {
    gadroInsertFromRegionInfo(from, regionNumber, tag, out);
  }
  GadroErrorCode::GadroError_t readNvmData(const GadroParameterData& parameterData, int index, int module) {
    return gadroReadNvmData(nvm, security, profile, parameterData, index, module);
  }
  bool insertNvmParameters(int moduleIndex) { return ::insertNvmParameters(nvm, &store, record, moduleIndex); }
  bool isAnyEncNvm() const { return gadroAnyNvmInForm(nvm, true); }
  bool isAnyPlainNvm() const { return gadroAnyNvmInForm(nvm, false); }
  bool setSecurityParameter(const GadroParameterData& parameterData) {
    return gadroSetSecurityParameter(security, profile, &store, parameterData);
  }
  GadroErrorCode::GadroError_t encodeArrayData(const std::string& coreFileName, ParameterMap* target) {
    return gadroEncodeArrayData(array, security, target, coreFileName);
  }
  GadroErrorCode::GadroError_t encodeArrayData(const std::string& coreFileName) {
    return encodeArrayData(coreFileName, &store);
  }
};

// Collects the messages sent to the print service while it lives; resets the configuration.
class HostScope {
 public:
  HostScope() {
    DefResetAll();
    m_previous = SysSetPrintSink([this](const std::string& message) { m_messages += message; });
  }
  ~HostScope() {
    SysSetPrintSink(m_previous);
    DefResetAll();
  }
  const std::string& messages() const { return m_messages; }

 private:
  std::string m_messages;
  SysPrintSink m_previous;
};

}  // namespace datatest
