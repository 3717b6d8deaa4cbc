#pragma once
// What a programming file says about itself, from its STAPL notes or its SVF header, under one set
// of names for `gadro info`: design, device, package, IDCODE, checksum, user code, security, ...
#include <string>
#include <utility>
#include <vector>

namespace gadrotool {

struct FileFact {
  const char* name;   // the JSON member and the text label: "design", "usercode", ...
  std::string value;  // empty when the file does not say
};

// The one form of an IDCODE in every document and listing: eight upper-case hexadecimal digits
// ("0F1021CF"), without the "$" of a STAPL note or a "0x".
std::string IdcodeText(const std::string& idcode);

// notes are the STAPL notes or the SVF header fields (key, text), in file order.
std::vector<FileFact> StaplFacts(const std::vector<std::pair<std::string, std::string>>& notes);
std::vector<FileFact> SvfFacts(const std::vector<std::pair<std::string, std::string>>& header);

}  // namespace gadrotool
