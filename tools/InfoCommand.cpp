// gadro info FILE: what a STAPL or SVF programming file says about itself (design, device, package,
// checksum, user code, security; a STAPL program's actions and array sizes), read from the file only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CommandOutcome.h"
#include "Commands.h"
#include "ErrorRecord.h"
#include "FileFacts.h"
#include "InputFiles.h"
#include "Json.h"
#include "RunReport.h"
#include "StaplPlayer.h"
#include "SvfCheck.h"
#include "Verbosity.h"
#include "TextRules.h"

namespace {

using gadrotool::Json;

const char* KindName(stapl::ActionStep::Kind kind) {
  switch (kind) {
    case stapl::ActionStep::Kind::Recommended: return "recommended";
    case stapl::ActionStep::Kind::Optional: return "optional";
    case stapl::ActionStep::Kind::Required: break;
  }
  return "required";
}

Json FactsJson(const std::vector<gadrotool::FileFact>& facts) {
  Json json = Json::Object();
  for (const gadrotool::FileFact& fact : facts) json.Set(fact.name, fact.value.empty() ? Json() : Json(fact.value));
  return json;
}

void PrintFacts(const std::vector<gadrotool::FileFact>& facts) {
  for (const gadrotool::FileFact& fact : facts) {
    if (!fact.value.empty()) {
      std::printf("  %-18s %s\n", (std::string(fact.name) + ":").c_str(), gadrojob::EscapedText(fact.value).c_str());
    }
  }
}

gadrotool::CommandOutcome ShowStapl(const std::string& file, const stapl::Program& program, bool json) {
  const auto facts = gadrotool::StaplFacts(stapl::Notes(program));
  const auto arrays = stapl::DataArrays(program);
  if (json) {
    Json actions = Json::Array();
    for (const stapl::ActionInfo& action : stapl::Actions(program)) {
      Json steps = Json::Array();
      for (const stapl::ActionStep& step : action.steps) {
        steps.Push(Json::Object().Set("procedure", step.procedure).Set("kind", KindName(step.kind)));
      }
      actions.Push(Json::Object().Set("name", action.name).Set("description", action.description).Set("procedures", steps));
    }
    Json notes = Json::Array();
    for (const auto& [key, text] : stapl::Notes(program)) notes.Push(Json::Object().Set("key", key).Set("text", text));
    Json list = Json::Array();
    for (const stapl::DataArray& array : arrays) {
      list.Push(Json::Object()
                    .Set("block", array.block)
                    .Set("name", array.name)
                    .Set("type", array.boolean ? "BOOLEAN" : "INTEGER")
                    .Set("length", array.length)
                    .Set("initialised", array.initialised)
                    .Set("line", array.line));
    }
    return gadrotool::WithDocument(gadrotool::Succeeded(), gadrotool::RunDocument("info", true, gadrotool::kExitSuccess)
                                                               .Set("file", file)
                                                               .Set("format", "STAPL")
                                                               .Set("facts", FactsJson(facts))
                                                               .Set("notes", notes)
                                                               .Set("actions", actions)
                                                               .Set("arrays", list));
  }
  if (gadrotool::Quiet()) return gadrotool::Succeeded();
  // The texts come from the file: shown escaped, so that none can act on a terminal.
  const auto shown = [](const std::string& text) { return gadrojob::EscapedText(text); };
  std::printf("%s: STAPL program\n", shown(file).c_str());
  PrintFacts(facts);
  if (gadrotool::Verbose()) {
    std::printf("Notes:\n");
    for (const auto& [key, text] : stapl::Notes(program)) std::printf("  %s: %s\n", shown(key).c_str(), shown(text).c_str());
  }
  std::printf("Actions:\n");
  for (const stapl::ActionInfo& action : stapl::Actions(program)) {
    std::printf("  %s: %s\n   ", shown(action.name).c_str(), shown(action.description).c_str());
    for (std::size_t i = 0; i < action.steps.size(); ++i) {
      const stapl::ActionStep& step = action.steps[i];
      std::printf(" %s%s%s", shown(step.procedure).c_str(),
                  step.kind == stapl::ActionStep::Kind::Required ? "" : (std::string(" (") + KindName(step.kind) + ")").c_str(),
                  i + 1 < action.steps.size() ? "," : "\n");
    }
  }
  std::printf("Arrays (DATA block, name, size):\n");
  for (const stapl::DataArray& array : arrays) {
    std::printf("  %-16s %-28s %s[%u]%s\n", shown(array.block).c_str(), shown(array.name).c_str(), array.boolean ? "BOOLEAN" : "INTEGER",
                array.length, array.initialised ? "" : " (no initial data)");
  }
  return gadrotool::Succeeded();
}

gadrotool::CommandOutcome ShowSvf(const std::string& file, const gadrotool::SvfReport& report, bool json) {
  const auto facts = gadrotool::SvfFacts(report.header);
  if (json) {
    Json header = Json::Array();
    for (const auto& [key, value] : report.header) header.Push(Json::Object().Set("key", key).Set("value", value));
    Json statements = Json::Object();
    for (const auto& [command, count] : report.statements) statements.Set(command, count);
    return gadrotool::WithDocument(gadrotool::Succeeded(), gadrotool::RunDocument("info", true, gadrotool::kExitSuccess)
                                                               .Set("file", file)
                                                               .Set("format", "SVF")
                                                               .Set("facts", FactsJson(facts))
                                                               .Set("header", header)
                                                               .Set("statements", statements)
                                                               .Set("ir_length", report.irLength));
  }
  if (gadrotool::Quiet()) return gadrotool::Succeeded();
  std::printf("%s: SVF file\n", file.c_str());
  PrintFacts(facts);
  if (gadrotool::Verbose()) {
    std::printf("Header:\n");
    for (const auto& [key, value] : report.header) std::printf("  %s: %s\n", key.c_str(), value.c_str());
  }
  std::printf("Statements:");
  for (const auto& [command, count] : report.statements) std::printf(" %s %d", command.c_str(), count);
  std::printf("\nInstruction register: %d bits\n", report.irLength);
  return gadrotool::Succeeded();
}

// A file that is not sound is not described: its problems are printed instead.
gadrotool::CommandOutcome Refuse(const std::string& file, const std::vector<stapl::Diagnostic>& problems, bool json) {
  Json list = Json::Array();
  for (const stapl::Diagnostic& problem : problems) {
    list.Push(Json::Object().Set("line", problem.line).Set("rule", problem.rule).Set("message", problem.message));
    gadrotool::ErrorRecord record{"check", "", problem.file.empty() ? file : problem.file,
                                  static_cast<std::uint32_t>(problem.line), 0, "", problem.rule, problem.message};
    if (json) {
      gadrotool::KeepError(std::move(record));
    } else {
      gadrotool::ReportError("", std::move(record));
    }
  }
  if (json) {
    return gadrotool::WithDocument(gadrotool::Failed(gadrotool::kExitRunFailed),
                                   gadrotool::RunDocument("info", false, gadrotool::kExitRunFailed)
                                       .Set("file", file)
                                       .Set("problems", list)
                                       .Set("errors", gadrotool::ErrorsJson(gadrotool::ReportedErrors())));
  }
  return gadrotool::Failed(gadrotool::kExitRunFailed, "gadro info: ",
                           {"check", "", "", 0, 0, "", "", file + " is not sound; run gadro check for the whole list"});
}

gadrotool::CommandOutcome RunInfo(const std::string& file, bool json) {
  // A file that cannot be read is a mistake in the request, not a file that is not sound.
  const std::string reason = gadrojob::MissingOrUnreadable(file);
  if (!reason.empty()) return gadrotool::Failed(gadrotool::kExitInvalid, "gadro info: ", {"input", "", file, 0, 0, "", "", reason});
  if (gadrotool::IsSvfFileName(file)) {
    const gadrotool::SvfReport report = gadrotool::CheckSvfFile(file);
    return report.problems.empty() ? ShowSvf(file, report, json) : Refuse(file, report.problems, json);
  }
  std::vector<stapl::Diagnostic> problems;
  const std::unique_ptr<stapl::Program> program = stapl::LoadFile(file, problems);
  // Messages quote the file (a string, a literal): shown as the SVF check shows its own.
  for (stapl::Diagnostic& problem : problems) problem.message = gadrojob::EscapedText(problem.message);
  return program ? ShowStapl(file, *program, json) : Refuse(file, problems, json);
}

}  // namespace

Command AddInfoCommand(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  CLI::App* command = app.add_subcommand("info", "Show what a STAPL or SVF programming file says about itself");
  command->footer(
      "Design, device, package, IDCODE, checksum, user code and security from the file's notes or\n"
      "header; for a STAPL program also its actions and the sizes of its DATA block arrays.\n"
      "Exit status: 0 shown, 1 the file is not sound (its problems are printed), 2 invalid options.");
  command->add_option("file", *file, "STAPL or SVF file (*.svf, any case, is SVF)")->required();
  command->add_flag("--json", *json, "Print one JSON document on standard output");
  return {command, [file, json] {
            gadrotool::CommandOutcome outcome = RunInfo(*file, *json);
            outcome.json = *json;
            return outcome;
          }};
}
