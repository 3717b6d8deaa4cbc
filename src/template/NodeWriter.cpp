// The recursive node writer: template elements to STAPL text, placeholders to parameter values.
#include <cstdio>
#include <cstdlib>

#include "template/NodeWriter.h"

#include "data/FromMap.h"
#include "data/FromState.h"
#include "data/NvmData.h"
#include "data/NvmState.h"
#include "data/SecurityState.h"
#include "host/ZelvoText.h"
#include "output/OutputPath.h"
#include "output/OutputState.h"
#include "template/NodeWriterHooks.h"
#include "template/ParameterWrite.h"
#include "template/rpParameter.h"
#include "xml/gadroDOMDoc.h"

using xercesc::DOMNode;

namespace {

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

bool gadroNodeWriter::gadroRecWriteStaplAlgo(gadroDOMDoc& document, std::vector<DOMNode*>& nodes, bool smaFlag) {
  if (m_hooks) return m_hooks->WriteSections(*this, document, nodes, smaFlag);
  for (DOMNode* node : nodes) {
    const std::string name = gadroTranscode(node->getNodeName());
    if ((name == "action" || name == "procedure" || name == "data") && gadroSkip(node, document, m_device)) continue;
    bool repeat = false;
    int count = 0;
    int iteration = 0;
    do {
      ++iteration;
      if (!gadroRecWriteNode(node, document, repeat, iteration, count, smaFlag, -1)) return false;
    } while (repeat && iteration < count);
  }
  return true;
}

bool gadroNodeWriter::gadroRecWriteNode(DOMNode* node, gadroDOMDoc& document, bool& repeat, int iteration, int& count,
                                       bool smaFlag, int deviceIndex) {
  const DOMNode::NodeType type = node->getNodeType();
  if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) {
    const std::string text = ZelvoTrim(gadroTranscode(node->getNodeValue()));
    if (!text.empty()) gadroWriteFileWithCRC(m_output, text);
    return true;
  }
  if (type != DOMNode::ELEMENT_NODE) return true;

  const std::string name = gadroTranscode(node->getNodeName());
  if (name == "nl") {
    gadroEndLineWithCRC(m_output);
    return true;
  }
  if (name == "sp") {
    gadroWriteSpaceWithCRC(m_output, 1);
    return true;
  }
  if (name == "tab") {
    gadroWriteSpaceWithCRC(m_output, 4);
    return true;
  }
  if (name == "repeat") {
    int localCount = static_cast<int>(std::atol(document.GetAttributeValue(node, "itr").c_str()));
    bool localRepeat = true;
    int counter = 0;
    do {
      ++counter;
      for (DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        if (!gadroRecWriteNode(child, document, localRepeat, counter, localCount, smaFlag, -1)) return false;
      }
    } while (counter < localCount);
    return true;
  }
  if (name == "loop") {
    const std::string loopType = document.GetAttributeValue(node, "TYPE");
    if (m_hooks) {
      bool written = false;
      if (m_hooks->WriteLoop(*this, node, document, loopType, smaFlag, deviceIndex, written)) return written;
    } else if (loopType == "NVM_MODULE") {
      bool written = true;
      for (std::size_t module = 0; module < m_nvm.m_nvmModules.size() && written; ++module) {
        if (!insertNvmParameters(m_nvm, m_store, m_device.parameterData, static_cast<int>(module))) {
          written = false;
          break;
        }
        for (DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
          if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
          bool localRepeat = false;
          int localCount = 0;
          if (!gadroRecWriteNode(child, document, localRepeat, 0, localCount, smaFlag, -1)) {
            written = false;
            break;
          }
        }
      }
      m_nvm.m_curNvmModule = nullptr;
      return written;
    }
  } else if (name == "param") {
    const xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
    if (attributes == nullptr || attributes->getLength() == 0) return true;
    const std::string parameterName = document.GetAttributeValue(node, "name");
    const std::string tag = document.GetAttributeValue(node, "tag");
    if (!parameterName.empty() && !tag.empty()) {
      std::string suffix;
      GetTagString(tag, suffix, repeat, iteration, count, smaFlag, deviceIndex);
      WriteParameterToFile(parameterName + suffix);
    } else if (!parameterName.empty()) {
      WriteParameterToFile(parameterName);
    } else if (!tag.empty()) {
      WriteTagToFile(tag, repeat, iteration, count, smaFlag, deviceIndex);
    }
    return true;
  } else if (name == "option") {
    if (m_hooks) {
      bool skip = true;
      if (!m_hooks->WriteOption(node, document, iteration, deviceIndex, skip)) return false;
      if (skip) return true;
    } else if (gadroSkip(node, document, m_device)) {
      return true;
    }
  }

  for (DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    if (!gadroRecWriteNode(child, document, repeat, iteration, count, smaFlag, deviceIndex)) return false;
  }
  return true;
}

void gadroNodeWriter::WriteParameterToFile(const std::string& name) {
  if (m_store != nullptr) {
    const auto found = m_store->find(name);
    if (found != m_store->end()) {
      gadroWriteFileWithCRC(m_output, found->second);
      return;
    }
  }
  // A misspelt placeholder stays visible in the file.
  gadroWriteFileWithCRC(m_output, "?" + name + "?");
}

void gadroNodeWriter::GetTagString(const std::string& tag, std::string& out, bool& repeat, int iteration, int& count,
                                  bool smaFlag, int deviceIndex) {
  out.clear();
  if (Contains(tag, "nvm_instance")) {
    gadroWriteFileWithCRC(m_output, std::string("_"));
    WriteParameterToFile(tag);
    return;
  }
  if (m_hooks) {
    m_hooks->TagSuffix(tag, out, repeat, iteration, count, deviceIndex);
    return;
  }
  if (Contains(tag, "postfix")) {
    if (m_device.from.m_fromFilePages.size() <= 1 || smaFlag) return;
  } else if (Contains(tag, "aes")) {
    if (m_device.security.m_aesKeys.size() <= 1 || smaFlag) return;
  } else if (Contains(tag, "region")) {
    if (m_device.from.m_fromRegions.empty()) return;
    if (iteration == 1) count = static_cast<int>(m_device.from.m_fromRegions.size());
    repeat = true;
    if (iteration >= 1 && iteration <= static_cast<int>(m_device.from.m_fromRegions.size())) {
      gadroInsertFromRegionInfo(m_device.from, iteration, tag, out);
    }
    return;
  } else {
    return;
  }
  if (iteration == 1) count = static_cast<int>(m_device.from.m_fromFilePages.size());
  repeat = true;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "_%d", iteration);
  out = suffix;
}

void gadroNodeWriter::WriteTagToFile(const std::string& tag, bool& repeat, int iteration, int& count, bool smaFlag,
                                    int deviceIndex) {
  std::string suffix;
  GetTagString(tag, suffix, repeat, iteration, count, smaFlag, deviceIndex);
  if (!suffix.empty()) gadroWriteFileWithCRC(m_output, suffix);
}
