#pragma once
// The state of the template stage: which algorithm template a run writes, and what the device data
// loader starts its version mapping from.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct gadroDeviceProfile;
class gadroTemplateAhead;

struct gadroTemplateState {
  // STAPL standard name ("JESD71", "JESD71_ES") to algorithm template path (device data).
  std::map<std::string, std::string> m_algoTemplates;
  std::string m_staplStandard;    // "JESD71" once the run's template is chosen
  std::string m_algoTemplateFile;  // the template of this run
  // Its parse, started while the run reads its other inputs (xml/TemplateAhead.h); null when none.
  std::shared_ptr<gadroTemplateAhead> m_templateAhead;
  std::vector<std::list<std::pair<int, std::string>>> m_versionMapping =
      std::vector<std::list<std::pair<int, std::string>>>(16);
};

// The STAPL standard whose template the program is written from: "JESD71_ES" for the early-silicon
// flow, "JESD71" otherwise.
const char* gadroTemplateStandard(const gadroDeviceProfile& profile);

// Chooses the run's template among those the device data registered (m_algoTemplates): the one of
// the profile's STAPL standard (gadroTemplateStandard), into m_algoTemplateFile. The program names "JESD71" whichever template it is written from, so
// m_staplStandard reads "JESD71" afterwards. False, with m_algoTemplateFile as it was, when the data
// register no template for that standard.
bool gadroChooseAlgoTemplate(gadroTemplateState& templates, const gadroDeviceProfile& profile);
