#include "template/TemplateParameters.h"

#include "template/StoreLookup.h"
#include "xml/gadroDOMDoc.h"

bool gadroGetParameterFromTemplate(gadroDOMDoc& document, ParameterMap* store) {
  const std::vector<std::string> names = document.GetTextList("parName");
  const std::vector<std::string> values = document.GetTextList("parValue");
  if (names.size() != values.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!gadroStoreInputParameter(store, names[i], values[i])) return false;
  }
  return true;
}
