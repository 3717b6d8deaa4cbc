// The choice of a run's algorithm template among those the device data register.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "device/DeviceProfile.h"
#include "template/TemplateState.h"

TEST(TemplateChoice, TheProfilesStandardChoosesTheTemplateAndTheProgramNamesJesd71) {
  const std::map<std::string, std::string> both = {{"JESD71", "/t/plain.xml"}, {"JESD71_ES", "/t/early.xml"}};
  const std::map<std::string, std::string> plainOnly = {{"JESD71", "/t/plain.xml"}};
  const std::map<std::string, std::string> earlyOnly = {{"JESD71_ES", "/t/early.xml"}};
  const struct Case {
    const char* name;
    bool earlySiliconDie;
    bool earlySiliconFlow;
    const std::map<std::string, std::string>& registered;
    bool chosen;
    const char* templateFile;  // after the choice; "/t/before.xml" is what the state held before
  } cases[] = {
      {"early-silicon flow", true, true, both, true, "/t/early.xml"},
      {"early-silicon die verified", true, false, both, true, "/t/plain.xml"},
      {"other die", false, false, both, true, "/t/plain.xml"},
      {"other die, plain only", false, false, plainOnly, true, "/t/plain.xml"},
      {"early-silicon flow, plain only", true, true, plainOnly, false, "/t/before.xml"},
      {"other die, early only", false, false, earlyOnly, false, "/t/before.xml"},
      {"nothing registered", false, false, {}, false, "/t/before.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gadroDeviceProfile profile;
    profile.m_earlySiliconDie = c.earlySiliconDie;
    profile.m_earlySiliconFlow = c.earlySiliconFlow;
    gadroTemplateState templates;
    templates.m_algoTemplates = c.registered;
    templates.m_algoTemplateFile = "/t/before.xml";
    templates.m_staplStandard = "JESD32";
    EXPECT_EQ(gadroChooseAlgoTemplate(templates, profile), c.chosen);
    EXPECT_EQ(templates.m_algoTemplateFile, c.templateFile);
    EXPECT_EQ(templates.m_staplStandard, "JESD71");
    EXPECT_EQ(templates.m_algoTemplates, c.registered);
  }
}
