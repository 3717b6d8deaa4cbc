// The driver of one generation, which prepares the stages' records and then writes the files: the
// template and its parameters, the split of the FROM pages over STAPL files, and each STAPL file
// written beside its SVF files.
#include <memory>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "GadroGenerator.h"
#include "GadroPrepareRun.h"
#include "GadroWriteAlgoFile.h"
#include "data/DataScope.h"
#include "data/FromPrepare.h"
#include "data/Security.h"
#include "frame/gadroMessage.h"
#include "frame/gadroThreads.h"
#include "gadro/GadroParameterKeys.h"
#include "host/DefConfig.h"
#include "output/BufferTexts.h"
#include "output/OutputPath.h"
#include "output/OutputRun.h"
#include "svf/SvfFiles.h"
#include "template/HeaderParameters.h"
#include "template/ParameterWrite.h"
#include "template/StaplAssembly.h"
#include "template/StoreLookup.h"
#include "template/TemplateParameters.h"
#include "xml/TemplateAhead.h"
#include "xml/gadroDOMDoc.h"

using GadroErrorCode::GadroError_t;

namespace {

// The name up to its extension; a dot inside a folder name is not an extension.
std::string WithoutExtension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::size_t slash = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName;
  return fileName.substr(0, dot);
}

}  // namespace

GadroError_t GadroGenerator::operator()(const GadroParameterData& parameterData) {
  // Keep a copy of the host's record.
  m_parameterData = parameterData;
  m_output.m_outputFileName = parameterData.GetOutputFileName();
  const GadroError_t prepared = gadroPrepareRun(
      {m_templates, m_profile, m_parameters, m_security, m_array, m_from, m_nvm, m_boundaryScan}, parameterData);
  if (prepared != GadroErrorCode::eSuccess) return prepared;

  // The STAPL file or files, and the SVF files beside each when the host supports "SVF".
  return gadroWriteAlgoFile(gadroRecordsForWriting(), parameterData);
}

GadroError_t gadroWriteAlgoFile(const gadroWriteRecords& run, const GadroParameterData& parameterData) {
  // The parse message has been printed when the template is refused. A parse started ahead is
  // taken first, so that its helper thread is free again for the writers.
  std::unique_ptr<gadroDOMDoc> document;
  try {
    const std::shared_ptr<gadroTemplateAhead> ahead = std::move(run.templates.m_templateAhead);
    document = ahead != nullptr && ahead->FileName() == run.templates.m_algoTemplateFile
                   ? ahead->Take()
                   : gadroOpenAlgoTemplate(run.templates.m_algoTemplateFile);
  } catch (const xercesc::SAXParseException&) {
    return GadroErrorCode::eTemplateParseError;
  } catch (const xercesc::XMLException&) {
    return GadroErrorCode::eTemplateParseError;
  } catch (const xercesc::DOMException&) {
    return GadroErrorCode::eTemplateParseError;
  }

  // The SVF files, the longest writers of the run, have their threads before the texts of the
  // compressed arrays take helpers of their own.
  const std::size_t svfCount =
      DefIsOptSupported("SVF") != 0
          ? svfFileSuffixes(run.parameterData.GetDeviceInfo().GetInDeviceName(), run.security).size()
          : 0u;
  gadroThreadPlaces svfPlaces(static_cast<unsigned>(svfCount));
  gadroBufferTexts bufferTexts;
  if (run.store != nullptr) gadroStartBufferTexts(bufferTexts, *run.store);
  run.output.m_bufferTexts = &bufferTexts;
  gadroScopeExit leaveTexts([&run] { run.output.m_bufferTexts = nullptr; });


  // One STAPL file and its SVF files, written at once: the STAPL file on this thread, each SVF file
  // on a thread of its own. The CRC starts afresh, and every stream is checked after writing and
  // after closing, so that a file that could not be created or written never counts as written;
  // the first failure stops the other writers and is the one reported.
  auto writeOneFile = [&](bool svf) -> GadroError_t {
    gadroCloseProgFile(run.output);
    run.output.m_crc.init_crc();
    gadroOutputRun outputs;
    svfInputs svfIn;
    std::vector<std::string> suffixes;
    if (svf) suffixes = svfFileSuffixes(run.parameterData.GetDeviceInfo().GetInDeviceName(), run.security);
    svfFiles svfOut(run.output.m_outputFileName, suffixes, outputs);
    if (svf) svfGatherInputs(svfIn, run.store, run.profile, run.security, run.from, run.nvm);
    if (!svfOut.Create(gadroOutputHoldsKeys(run.security, run.profile, true))) {
      outputs.Report();
      return GadroErrorCode::eWriteAlgoFileError;
    }
    std::string reason;
    if (!gadroOpenOutputFile(run.output.m_progFile, run.output.m_outputFileName, gadroOutputHoldsKeys(run.security, run.profile, false), reason)) {
      gadroPrintError("cannot create the STAPL file \"%s\": %s\n", run.output.m_outputFileName.c_str(), reason.c_str());
      return GadroErrorCode::eWriteAlgoFileError;
    }
    svfOut.Start(svfIn, svfPlaces);
    bool written = false;
    {
      run.output.m_outputRun = &outputs;
      gadroScopeExit leaveRun([&run] { run.output.m_outputRun = nullptr; });
      written = ::gadroWriteAlgoFile(gadroSectionWriter(run, *document));
    }
    const bool streamGood = !run.output.m_progFile.fail();
    run.output.m_progFile.close();
    if (!written) {
      outputs.Fail(std::string());
    } else if (!streamGood || run.output.m_progFile.fail()) {
      outputs.Fail(gadroErrorText("cannot write the STAPL file \"" + run.output.m_outputFileName + "\"\n"));
    }
    svfOut.Finish();
    outputs.Report();
    return outputs.Failed() ? GadroErrorCode::eWriteAlgoFileError : GadroErrorCode::eSuccess;
  };

  auto writeFiles = [&]() -> GadroError_t {
    if (!gadroGetExitCodeFromTemplate(*document, run.store)) {
      gadroPrintError("the algorithm template \"%s\" has %zu ecName, %zu ecValue and %zu ecMessage elements\n",
                run.templates.m_algoTemplateFile.c_str(), document->GetTextList("ecName").size(),
                document->GetTextList("ecValue").size(), document->GetTextList("ecMessage").size());
      return GadroErrorCode::eExitCodeError;
    }
    if (!gadroGetParameterFromTemplate(*document, run.store)) {
      gadroPrintError("the algorithm template \"%s\" has %zu parName and %zu parValue elements\n",
                run.templates.m_algoTemplateFile.c_str(), document->GetTextList("parName").size(),
                document->GetTextList("parValue").size());
      return GadroErrorCode::eParameterError;
    }
    if (!gadroSetParameter(gadroKey::kAesInitData, run.store, "$00000000000000000000000000000000")) {
      return GadroErrorCode::eSetParameterError;
    }
    const GadroDeviceInfo& device =
        run.profile.m_deviceInfo != nullptr ? *run.profile.m_deviceInfo : run.parameterData.GetDeviceInfo();
    if (!gadroSetupHeaderParameters(run.store, device, run.profile, run.templates, run.array.m_arrayData)) return GadroErrorCode::eHeaderParameterError;
    if (!gadroSetSecurityParameter(run.security, run.profile, run.store, parameterData)) return GadroErrorCode::eSecurityParameterError;

    const std::size_t pages = run.from.m_fromPages.size();
    const std::size_t perFile = parameterData.GetFromPerFile();
    const bool svf = DefIsOptSupported("SVF") != 0;
    if (pages == 0) {
      const GadroError_t code = writeOneFile(svf);
      return code;
    }
    if (perFile == 0) {
      gadroPrintError("%zu FROM pages to write but 0 FROM pages per file; nothing written\n", pages);
      return GadroErrorCode::eWriteAlgoFileError;
    }

    const bool split = pages > perFile;
    const std::string baseName = split ? WithoutExtension(run.output.m_outputFileName) : run.output.m_outputFileName;
    auto nextPage = run.from.m_fromPages.begin();
    for (int fileNumber = 1; nextPage != run.from.m_fromPages.end(); ++fileNumber) {
      run.from.m_fromFilePages.clear();
      for (std::size_t k = 0; k < perFile && nextPage != run.from.m_fromPages.end(); ++k, ++nextPage) {
        run.from.m_fromFilePages.push_back(&*nextPage);
      }
      if (split) run.output.m_outputFileName = baseName + "_" + std::to_string(fileNumber) + ".stp";
      GadroError_t code = GadroPrepareFrom(run.from, run.security, run.store);
      if (code != GadroErrorCode::eSuccess) return code;
      code = writeOneFile(svf);
      if (code != GadroErrorCode::eSuccess) return code;
    }
    return GadroErrorCode::eSuccess;
  };

  GadroError_t result;
  try {
    result = writeFiles();
  } catch (const xercesc::SAXParseException&) {
    result = GadroErrorCode::eTemplateParseError;
  }
  run.from.m_fromFilePages.clear();
  return result;
}

gadroNodeWriter gadroMakeNodeWriter(const gadroWriteRecords& run) {
  const gadroDeviceRecords device{run.profile, run.parameterData, run.security, run.array, run.from, run.nvm, run.debug};
  return gadroNodeWriter(run.output, run.store, device, run.nvm, run.hooks);
}

gadroStaplWriter gadroSectionWriter(const gadroWriteRecords& run, gadroDOMDoc& document) {
  return gadroStaplWriter{document, run.templates, run.output,
                          [writer = gadroMakeNodeWriter(run), &document](std::vector<xercesc::DOMNode*>& nodes,
                                                                         bool smaFlag) mutable {
                            return writer.gadroRecWriteStaplAlgo(document, nodes, smaFlag);
                          },
                          run.profile.m_smaSupport, run.fileStore};
}

gadroWriteRecords GadroGenerator::gadroRecordsForWriting() {
  // The generator's own store holds the values of the file as a whole, whichever store is current.
  return {m_templates, m_profile, m_parameters, m_store.get(),
          m_security,  m_array,   m_from,       m_nvm,
          m_output,    m_parameterData, m_debug, m_writerHooks};
}

gadroStaplWriter GadroGenerator::gadroSectionWriter(gadroDOMDoc& document) {
  return ::gadroSectionWriter(gadroRecordsForWriting(), document);
}
