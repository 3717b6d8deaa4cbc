#pragma once
// The helpers the template engine's tests share.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GadroGenerator.h"
#include "GadroWriteAlgoFile.h"
#include "ReadWholeFile.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"
#include "output/OutputState.h"
#include "template/NodeWriter.h"
#include "template/SingleDeviceFacts.h"
#include "template/TemplateState.h"
#include "template/rpParameter.h"
#include "xml/gadroDOMDoc.h"

namespace template_test {

// The generator's current store, as the chain facade reaches it.
inline ParameterMap& Store(GadroGenerator& generator) { return *generator.GetMapParameter(); }

inline std::string Text(GadroGenerator& generator, const std::string& name) {
  const auto found = Store(generator).find(name);
  return found == Store(generator).end() ? "<absent>" : found->second.m_text;
}

inline void SetText(GadroGenerator& generator, const std::string& name, const std::string& text) {
  Store(generator).insert_or_assign(name, rpParameter(text));
}

// Runs body with the output stream open on a scratch file; gives what was written.
inline std::string Capture(gadroOutputState& output, const std::string& path, const std::function<void()>& body) {
  std::string reason;
  output.m_progFile.Open(path, false, reason);
  body();
  output.m_progFile.close();
  return ReadWholeFile(path);
}

// The records of one device as a fresh generation holds them, for the node writer and its
// conditions; a test sets what its case needs.
struct DeviceRecords {
  gadroDeviceProfile profile;
  GadroParameterData record;
  gadroSecurityState security;
  gadroArrayState array;
  gadroFromState from;
  gadroNvmState nvm;
  bool debug = false;

  gadroDeviceRecords Records() const { return {profile, record, security, array, from, nvm, debug}; }
};

// A single-device node writer over a store of its own and the records.
struct NodeWriterRecords : DeviceRecords {
  gadroOutputState output;
  ParameterMap store;
  ParameterMap* current = &store;

  gadroNodeWriter Writer() { return gadroNodeWriter(output, current, Records(), nvm, nullptr); }
  void SetText(const std::string& name, const std::string& text) { store.insert_or_assign(name, rpParameter(text)); }
};

// The records a generation writes its files from, as a fresh generation holds them: one store, which
// is the file's store too.
struct WriteRecords : NodeWriterRecords {
  gadroTemplateState templates;

  gadroWriteRecords Records() {
    return {templates, profile, current, &store, security, array, from, nvm, output, record, debug, nullptr};
  }
  GadroErrorCode::GadroError_t WriteAlgoFile(const GadroParameterData& parameterData) {
    return gadroWriteAlgoFile(Records(), parameterData);
  }
  std::string Text(const std::string& name) const {
    const auto found = store.find(name);
    return found == store.end() ? "<absent>" : found->second.m_text;
  }
};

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
