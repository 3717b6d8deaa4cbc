// gadro list [--bundle DIR]: the families and dies of a device data bundle (rows, row bits,
// encrypted row bits, FROM, NVM, packages), read from its settings and device data files.
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Bundle.h"
#include "CommandOutcome.h"
#include "Commands.h"
#include "ErrorRecord.h"
#include "FileFacts.h"
#include "Json.h"
#include "RunReport.h"
#include "Verbosity.h"

namespace {

using gadrotool::BundleDie;
using gadrotool::Json;

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

std::string FromText(const BundleDie& die) {
  if (die.fromPages == 0) return "-";
  return std::to_string(die.fromPages) + " x " + std::to_string(die.fromPageBits) + " bits";
}

void PrintText(const std::string& bundle, const std::vector<BundleDie>& dies) {
  std::printf("Bundle: %s\n", bundle.c_str());
  std::string family = "\n";  // no family name is a newline
  for (const BundleDie& die : dies) {
    if (die.family != family) {
      family = die.family;
      std::printf("\nFamily %s\n", family.empty() ? "(not named)" : family.c_str());
      std::printf("  %-11s %-9s %5s %9s %14s  %-13s %4s  %s\n", "Die", "IDCODE", "Rows", "Row bits", "Enc. row bits",
                  "FROM", "NVM", "Packages");
    }
    std::printf("  %-11s %-9s %5ld %9ld %14ld  %-13s %4ld  %s\n", die.name.c_str(), gadrotool::IdcodeText(die.idcode).c_str(), die.rows,
                die.rowBits, die.encRowBits, FromText(die).c_str(), die.nvmModules, Joined(die.packages).c_str());
    if (gadrotool::Verbose()) {
      std::printf("  %-11s settings %s, device data %s\n", "", die.settingsFile.c_str(), die.deviceDataFile.c_str());
    }
  }
}

Json DieJson(const BundleDie& die) {
  Json packages = Json::Array();
  for (const std::string& package : die.packages) packages.Push(package);
  return Json::Object()
      .Set("name", die.name)
      .Set("idcode", gadrotool::IdcodeText(die.idcode))
      .Set("note", die.note)
      .Set("rows", die.rows)
      .Set("row_bits", die.rowBits)
      .Set("encrypted_row_bits", die.encRowBits)
      .Set("user_lock_bits", die.ulockBits)
      .Set("from_pages", die.fromPages)
      .Set("from_page_bits", die.fromPageBits)
      .Set("nvm_modules", die.nvmModules)
      .Set("packages", packages)
      .Set("settings_file", die.settingsFile)
      .Set("device_data_file", die.deviceDataFile);
}

Json JsonList(const std::string& bundle, const std::vector<BundleDie>& dies) {
  std::map<std::string, Json> families;
  std::vector<std::string> order;
  std::set<std::string> packages;
  for (const BundleDie& die : dies) {
    if (!families.count(die.family)) {
      families.emplace(die.family, Json::Array());
      order.push_back(die.family);
    }
    families[die.family].Push(DieJson(die));
    packages.insert(die.packages.begin(), die.packages.end());
  }
  Json familyList = Json::Array();
  for (const std::string& name : order) familyList.Push(Json::Object().Set("name", name).Set("dies", families[name]));
  Json packageList = Json::Array();
  for (const std::string& package : packages) packageList.Push(package);
  return gadrotool::RunDocument("list", true, gadrotool::kExitSuccess)
      .Set("bundle", bundle)
      .Set("families", familyList)
      .Set("packages", packageList);
}

gadrotool::CommandOutcome RunList(const std::string& folder, bool json) {
  try {
    const std::string bundle = gadrotool::ChosenBundle(folder).string();
    const std::vector<BundleDie> dies = gadrotool::ReadBundle(bundle);
    if (json) return gadrotool::WithDocument(gadrotool::Succeeded(), JsonList(bundle, dies));
    if (!gadrotool::Quiet()) PrintText(bundle, dies);
    return gadrotool::Succeeded();
  } catch (const gadrotool::BundleError& problem) {
    return gadrotool::Failed(gadrotool::kExitInvalid, "gadro list: ", {"bundle", "", "", 0, 0, "", "", problem.what()});
  }
}

}  // namespace

Command AddListCommand(CLI::App& app) {
  auto bundle = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  CLI::App* command = app.add_subcommand("list", "List the families, dies and packages of a device data bundle");
  command->footer(
      "Reads dies/*.settings and each die's device data file (docs/device-data-file.md).\n"
      "Exit status: 0 listed, 2 the bundle cannot be read.");
  command->add_option("--bundle", *bundle, "Device data bundle folder (default: the installed bundle)");
  command->add_flag("--json", *json, "Print one JSON document on standard output");
  return {command, [bundle, json] {
            gadrotool::CommandOutcome outcome = RunList(*bundle, *json);
            outcome.json = *json;
            return outcome;
          }};
}
