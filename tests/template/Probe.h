#pragma once
// Test access to the template engine's internals, and the helpers its tests share.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GadroGenerator.h"
#include "ReadWholeFile.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"
#include "template/gadroDOMDoc.h"
#include "template/rpParameter.h"

struct GadroGeneratorProbe {
  using HexString = GadroGenerator::HexString;
  using ccitt_crc = GadroGenerator::ccitt_crc;
  using nvmModuleData = GadroGenerator::nvmModuleData;

  static ParameterMap& Store(GadroGenerator& g) {
    if (g.m_parameters == nullptr) g.SetMapParameter(new ParameterMap);
    return *g.m_parameters;
  }
  static std::string Text(GadroGenerator& g, const std::string& name) {
    const auto found = Store(g).find(name);
    return found == Store(g).end() ? "<absent>" : found->second.m_text;
  }
  static void SetText(GadroGenerator& g, const std::string& name, const std::string& text) {
    Store(g).insert_or_assign(name, rpParameter(text));
  }

  static gadroBitBuffer& ArrayData(GadroGenerator& g) { return g.m_arrayData; }
  static std::list<gadroBitBuffer>& FromPages(GadroGenerator& g) { return g.m_fromPages; }
  static std::vector<gadroBitBuffer*>& FileFromPages(GadroGenerator& g) { return g.m_fromFilePages; }
  static std::list<gadroBitBuffer>& AesKeys(GadroGenerator& g) { return g.m_aesKeys; }
  static std::vector<GadroGenerator::RegionInfo>& Regions(GadroGenerator& g) { return g.m_fromRegions; }
  static std::vector<nvmModuleData>& NvmModules(GadroGenerator& g) { return g.m_nvmModules; }
  static nvmModuleData*& CurrentNvmModule(GadroGenerator& g) { return g.m_curNvmModule; }
  static std::unique_ptr<VeskNvmDataHandler>& NvmHandler(GadroGenerator& g) { return g.m_nvmDataHandler; }
  static gadroKeyBlock& PassKey(GadroGenerator& g) { return g.m_passKey; }
  static GadroParameterData& Record(GadroGenerator& g) { return g.m_parameterData; }
  static std::map<std::string, std::string>& Templates(GadroGenerator& g) { return g.m_algoTemplates; }
  static std::string& StaplStandard(GadroGenerator& g) { return g.m_staplStandard; }
  static std::string& TemplateFile(GadroGenerator& g) { return g.m_algoTemplateFile; }
  static std::string& OutputFileName(GadroGenerator& g) { return g.m_outputFileName; }
  static ccitt_crc& Crc(GadroGenerator& g) { return g.m_crc; }
  static bool& ProgramSecuritySetting(GadroGenerator& g) { return g.m_programSecuritySetting; }
  static bool& SmaSupport(GadroGenerator& g) { return g.m_smaSupport; }
  static bool& EncryptCore(GadroGenerator& g) { return g.m_encryptCore; }
  static bool& EncryptFrom(GadroGenerator& g) { return g.m_encryptFrom; }

  static bool Skip(GadroGenerator& g, xercesc::DOMNode* node, gadroDOMDoc& document) {
    return g.gadroSkip(node, document);
  }
  static bool WriteSections(GadroGenerator& g, gadroDOMDoc& document, std::vector<xercesc::DOMNode*>& nodes,
                            bool smaFlag) {
    return g.gadroRecWriteStaplAlgo(document, nodes, smaFlag);
  }
  static bool WriteAlgoFile(GadroGenerator& g, gadroDOMDoc& document) { return g.gadroWriteAlgoFile(document); }
  static GadroErrorCode::GadroError_t Generate(GadroGenerator& g, const GadroParameterData& record) {
    return g.gadroWriteAlgoFile(record);
  }
  static void WriteParameter(GadroGenerator& g, const std::string& name) { g.WriteParameterToFile(name); }
  static bool TemplateParameters(GadroGenerator& g, gadroDOMDoc& document) {
    return g.gadroGetParameterFromTemplate(document);
  }
  static bool ExitCodes(GadroGenerator& g, gadroDOMDoc& document) { return g.gadroGetExitCodeFromTemplate(document); }
  static bool SetupHeader(GadroGenerator& g) { return g.gadroSetupHeaderParameters(); }
  static uint16_t DesignChecksum(GadroGenerator& g) { return g.ComputeDesignChecksum(); }

  // Runs body with the output stream open on a scratch file; gives what was written.
  static std::string Capture(GadroGenerator& g, const std::string& path, const std::function<void()>& body) {
    g.m_progFile.open(path, std::ios::out | std::ios::trunc);
    body();
    g.m_progFile.close();
    return ReadWholeFile(path);
  }
};

namespace template_test {

inline std::string FixturePath(const std::string& name) {
  return std::string(GADRO_SOURCE_DIR) + "/tests/template/fixtures/" + name;
}

// A fresh folder per test under the build tree.
inline std::string ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path dir = std::filesystem::path(GADRO_BINARY_DIR) / "template_scratch" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline std::string WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return path;
}

// Parses text as a template document from a scratch file.
inline std::unique_ptr<gadroDOMDoc> ParseText(const std::string& dir, const std::string& xml,
                                             const std::string& fileName = "doc.xml") {
  const std::string path = WriteFile(dir + "/" + fileName, xml);
  return std::make_unique<gadroDOMDoc>(path, true, kGadroValAuto, std::string(), nullptr);
}

// The elements of a tag: the document's own.
class Nodes {
 public:
  Nodes(gadroDOMDoc& document, const std::string& tag) : m_nodes(document.GetNodeList(tag)) {}
  std::vector<xercesc::DOMNode*>& get() { return m_nodes; }
  xercesc::DOMNode* operator[](std::size_t i) { return m_nodes.at(i); }

 private:
  std::vector<xercesc::DOMNode*> m_nodes;
};

// Collects what the library prints while it lives.
class PrintCapture {
 public:
  PrintCapture() {
    m_previous = SysSetPrintSink([this](const std::string& message) { m_text += message; });
  }
  ~PrintCapture() { SysSetPrintSink(m_previous); }
  const std::string& Text() const { return m_text; }

 private:
  SysPrintSink m_previous;
  std::string m_text;
};

// Flushed bit buffer of the first bitCount stream bits of bytes (first byte first).
inline gadroBitBuffer Bits(const std::vector<unsigned char>& bytes, uint32_t bitCount) {
  gadroBitBuffer buffer;
  for (uint32_t bit = 0; bit < bitCount; ++bit) buffer.AppendBit((bytes.at(bit / 8) >> (bit % 8)) & 1);
  buffer.Flush();
  return buffer;
}

}  // namespace template_test
