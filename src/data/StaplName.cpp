// The STAPL name rule of the names the library declares, and the names it gives FROM regions.
#include "gadro/GadroStaplNames.h"

#include <cctype>
#include <set>

#include "host/ZelvoText.h"

namespace {

constexpr std::size_t kMaxNameLength = 32;

bool IsReserved(const std::string& upper) {
  static const std::set<std::string> reserved = {
      // statements and their words
      "ACTION", "BOOLEAN", "CALL", "CAPTURE", "COMPARE", "CRC", "CYCLES", "DATA", "DRSCAN", "DRSTOP", "ENDDATA",
      "ENDPROC", "EXIT", "EXPORT", "FOR", "FREQUENCY", "GOTO", "IF", "INTEGER", "IRSCAN", "IRSTOP", "LET", "NEXT",
      "NOTE", "OPTIONAL", "POP", "POSTDR", "POSTIR", "PREDR", "PREIR", "PRINT", "PROCEDURE", "PUSH", "RECOMMENDED",
      "STATE", "STEP", "THEN", "TO", "TRST", "USEC", "USES", "VECTOR", "VMAP", "WAIT",
      // functions
      "ABS", "BOOL", "CEIL", "CHR$", "FLOOR", "INT", "LOG2", "SQRT",
      // TAP states
      "RESET", "IDLE", "DRSELECT", "DRCAPTURE", "DRSHIFT", "DREXIT1", "DRPAUSE", "DREXIT2", "DRUPDATE", "IRSELECT",
      "IRCAPTURE", "IRSHIFT", "IREXIT1", "IRPAUSE", "IREXIT2", "IRUPDATE"};
  return reserved.count(upper) != 0;
}

}  // namespace

std::string GadroStaplNames::Key(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::string GadroStaplNames::Problem(const std::string& name) {
  if (name.empty()) return "an empty name";
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return "a name starts with a letter";
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
      return "a name holds only letters, digits and underscores";
    }
  }
  if (name.size() > kMaxNameLength) {
    return "a name has at most 32 characters, this one " + std::to_string(name.size());
  }
  if (IsReserved(Key(name))) return "a word of the STAPL language is no name";
  return std::string();
}

std::string GadroStaplNames::DeviceSuffix(int device) { return "_DEV" + std::to_string(device); }

std::string GadroStaplNames::RegionName(const std::string& regionName, int device) {
  return ZelvoTrim(regionName) + DeviceSuffix(device);
}

std::string GadroStaplNames::PageBufferName(int device) {
  return device < 0 ? std::string("Buff128") : "Buff128" + DeviceSuffix(device);
}
