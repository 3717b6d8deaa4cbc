// The algorithm template: a whole generation of the small example design (STAPL and SVF) from a
// device data bundle whose template is the input.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroGeneratorInterface.h"
#include "gadro/GadroParameterData.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDie = "KQ4T2F6";

// The rows of the design below: the example die's device data say 48.
constexpr int kRows = 3;

// ScratchDir()/bundle: the example bundle's folders by link, a templates folder of our own, and the
// die's device data with the row count of the design.
const fs::path& Bundle() {
  static const fs::path bundle = [] {
    const fs::path examples = GADRO_SOURCE_DIR "/examples/devicedata";
    const fs::path root = gadrofuzz::ScratchDir() / "bundle";
    fs::create_directories(root / "templates");
    fs::create_directories(root / "ddf");
    for (const char* folder : {"dies", "geometry"}) fs::create_directory_symlink(examples / folder, root / folder);
    std::ifstream in(examples / "ddf" / (std::string(kDie) + ".ddf"));
    std::ofstream out(root / "ddf" / (std::string(kDie) + ".ddf"));
    for (std::string line; std::getline(in, line);) {
      out << (line.rfind("NumberOfMapRows ", 0) == 0 ? "NumberOfMapRows " + std::to_string(kRows) : line) << "\n";
    }
    if (!out) gadrofuzz::Fail("cannot write the device data of the fuzz bundle");
    fs::create_directories(gadrofuzz::ScratchDir() / "out");
    return root;
  }();
  return bundle;
}

GadroParameterData SmallDesign() {
  GadroParameterData data;
  GadroDeviceInfo& info = data.m_deviceInfo;
  info.m_programName = "gadro";
  info.m_programVersion = "fuzz";
  info.m_inFamilyName = "ORVANE";
  info.m_inDeviceName = kDie;
  info.m_inPackageName = "VQ100";
  info.m_designName = "small";
  info.m_usercode = "0000C0DE";
  info.m_tckFrequency = 4000000;
  data.m_outputFileName = (gadrofuzz::ScratchDir() / "out" / "small.stp").string();
  // The lock row and the first rows of the example's core data: the walk covers the same
  // statements, much faster.
  std::ifstream example(GADRO_SOURCE_DIR "/examples/designs/small/small.dat");
  const std::string core = (gadrofuzz::ScratchDir() / "core.dat").string();
  std::ofstream rows(core);
  std::string line;
  for (int row = 0; row <= kRows && std::getline(example, line); ++row) rows << line << "\n";
  rows.close();
  if (!rows) gadrofuzz::Fail("cannot write " + core);
  data.m_coreFeature = GadroFeatureFpga(false, core);
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gadrofuzz::ResetHost();
  const fs::path& bundle = Bundle();
  const std::string templatePath = (bundle / "templates" / "orvane.xml").string();
  gadrofuzz::WriteInput("bundle/templates/orvane.xml", data, size);

  std::string error;
  if (!DefLoadSettingsFile((bundle / "dies" / (std::string(kDie) + ".settings")).string(), error)) {
    gadrofuzz::Fail("the example settings do not load: " + error);
  }
  DefSetVariable("ZELVO_SW_ROOTDIR", bundle.string());
  DefSetVariable("PACKAGE", "VQ100");
  DefSetVariable("PRG_BSR_SET_IO", "Z");
  DefSetOption("SVF", true);

  static const GadroParameterData design = SmallDesign();
  const std::string output = design.GetOutputFileName();
  std::error_code ignored;
  fs::remove(output, ignored);
  GadroGeneratorInterface generator;
  GadroErrorCode::GadroError_t result;
  try {
    result = generator.GenerateProgramFile(&design);
  } catch (GadroErrorCode::GadroError_t thrown) {
    result = thrown;  // the generation's own way of stopping: a reported failure
  }
  // A template refused by the parser is named, with its line whenever the parser got that far.
  if (result == GadroErrorCode::eTemplateParseError &&
      gadrofuzz::Messages().find("\"" + templatePath + "\"") == std::string::npos) {
    gadrofuzz::Fail("a template that does not parse is not named");
  }
  // A generation that reports success has written its program (the walk of the whole template).
  if (result == GadroErrorCode::eSuccess && !fs::exists(output)) gadrofuzz::Fail("success without " + output);
  // The example template itself must go all the way through the node writer, or the harness tests
  // the parser only.
  static const std::string example = [] {
    std::ifstream in(GADRO_SOURCE_DIR "/examples/devicedata/templates/orvane.xml", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  if (size == example.size() && std::equal(example.begin(), example.end(), reinterpret_cast<const char*>(data)) &&
      (result != GadroErrorCode::eSuccess || fs::file_size(output, ignored) == 0)) {
    gadrofuzz::Fail("the example template does not generate a program");
  }
  return 0;
}
