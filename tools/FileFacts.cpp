#include "FileFacts.h"

namespace gadrotool {

namespace {

struct FactKeys {
  const char* name;
  const char* staplNote;
  const char* svfHeader;
};

// The notes and header keys the library writes for each fact (the SVF header calls the user code
// the silicon signature).
const FactKeys kFacts[] = {
    {"design", "DESIGN", "DESIGN"},       {"device", "DEVICE", "DEVICE"},
    {"package", "PACKAGE", "PACKAGE"},    {"idcode", "IDCODE", "IDCODE"},
    {"checksum", "CHECKSUM", "CHECKSUM"}, {"usercode", "USERCODE", "SILSIG"},
    {"security", "SECURITY", "SECURITY"}, {"creator", "CREATOR", "CREATOR"},
    {"date", "DATE", "DATE"},             {"stapl_version", "STAPL_VERSION", nullptr},
    {"algorithm_version", "ALG_VERSION", "ALG_VERSION"},
};

std::vector<FileFact> Facts(const std::vector<std::pair<std::string, std::string>>& fields, bool svf) {
  std::vector<FileFact> facts;
  for (const FactKeys& keys : kFacts) {
    const char* key = svf ? keys.svfHeader : keys.staplNote;
    if (key == nullptr) continue;
    FileFact fact{keys.name, ""};
    for (const auto& [name, text] : fields) {
      if (name == key) {
        fact.value = text;
        break;
      }
    }
    facts.push_back(fact);
  }
  return facts;
}

}  // namespace

std::vector<FileFact> StaplFacts(const std::vector<std::pair<std::string, std::string>>& notes) {
  return Facts(notes, false);
}

std::vector<FileFact> SvfFacts(const std::vector<std::pair<std::string, std::string>>& header) {
  return Facts(header, true);
}

}  // namespace gadrotool
