// The template's own parameters: parName and parValue elements, paired by position.
#include "GadroGenerator.h"
#include "xml/gadroDOMDoc.h"

bool GadroGenerator::gadroGetParameterFromTemplate(gadroDOMDoc& document) {
  const std::vector<std::string> names = document.GetTextList("parName");
  const std::vector<std::string> values = document.GetTextList("parValue");
  if (names.size() != values.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!SetParameter(names[i], m_parameters, values[i])) return false;
  }
  return true;
}
