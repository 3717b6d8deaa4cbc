#include "FileFacts.h"

#include <cctype>
#include <cstring>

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
        fact.value = std::strcmp(keys.name, "idcode") == 0 ? IdcodeText(text) : text;
        break;
      }
    }
    facts.push_back(fact);
  }
  return facts;
}

}  // namespace

std::string IdcodeText(const std::string& idcode) {
  std::string text = idcode;
  if (!text.empty() && text.front() == '$') text.erase(0, 1);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<FileFact> StaplFacts(const std::vector<std::pair<std::string, std::string>>& notes) {
  return Facts(notes, false);
}

std::vector<FileFact> SvfFacts(const std::vector<std::pair<std::string, std::string>>& header) {
  return Facts(header, true);
}

}  // namespace gadrotool
