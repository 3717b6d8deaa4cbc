// gadro check FILE...: proves STAPL programs with our strict player (syntax, the portable rules,
// CRC, compressed arrays, initialiser lengths, actions) and SVF files with the SVF check; with
// --play, plays an action of each STAPL program into simulated devices of bundled dies (one, or
// those of a chain file in series).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Bundle.h"
#include "CommandOutcome.h"
#include "Commands.h"
#include "DevicePlay.h"
#include "ErrorRecord.h"
#include "FileFacts.h"
#include "InputFiles.h"
#include "Json.h"
#include "RunReport.h"
#include "StaplPlayer.h"
#include "SvfCheck.h"
#include "Verbosity.h"
#include "TextRules.h"

namespace fs = std::filesystem;

namespace {

struct CheckOptions {
  std::vector<std::string> files;
  bool json = false;
  std::string play;
  bool verify = false;
  bool noVerify = false;
  std::vector<std::string> dies;
  std::vector<std::string> statesIn;
  std::string bundle;
  std::string dmkFile;
  std::string ukeyFile;
  stapl::PlayLimits limits;
};

gadrotool::Json ProblemsJson(const std::vector<stapl::Diagnostic>& problems) {
  gadrotool::Json list = gadrotool::Json::Array();
  for (const stapl::Diagnostic& problem : problems) {
    list.Push(gadrotool::Json::Object()
                  .Set("line", problem.line)
                  .Set("rule", problem.rule)
                  .Set("message", problem.message));
  }
  return list;
}

gadrotool::Json ResultJson(const stapl::PlayResult& result) {
  gadrotool::Json printed = gadrotool::Json::Array();
  for (const std::string& line : result.printed) printed.Push(line);
  gadrotool::Json json = gadrotool::Json::Object();
  json.Set("exit_code", result.exitCode).Set("faulted", result.faulted);
  if (result.faulted) {
    json.Set("fault", gadrotool::Json::Object()
                          .Set("line", result.fault.line)
                          .Set("rule", result.fault.rule)
                          .Set("message", result.fault.message));
  } else {
    json.Set("fault", gadrotool::Json());
  }
  return json.Set("printed", printed).Set("clocks", result.clocks);
}

gadrotool::Json HeldJson(const gadrotool::HeldState& held) {
  using gadrotool::Json;
  const auto optional = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(); };
  Json from = Json::Array();
  for (const auto& [page, hex] : held.fromPages) from.Push(Json::Object().Set("page", page).Set("data", hex));
  Json nvm = Json::Array();
  for (const auto& page : held.nvmPages) {
    nvm.Push(Json::Object().Set("address", page.address).Set("protect", page.protect).Set("encrypted", page.encrypted));
  }
  Json failed = Json::Array();
  for (const auto& f : held.failedChecks) {
    failed.Push(Json::Object().Set("check", f.check).Set("instruction", f.instruction).Set("detail", f.detail));
  }
  return Json::Object()
      .Set("array_rows", held.arrayRows)
      .Set("encrypted_rows", held.encryptedRows)
      .Set("lock_row", held.lockRow ? Json(Json::Object().Set("encrypted", held.lockRowEncrypted)) : Json())
      .Set("user_row", optional(held.userRow))
      .Set("usercode", optional(held.usercode))
      .Set("lock_bits", optional(held.lockBits))
      .Set("from_pages", from)
      .Set("nvm_pages", nvm)
      .Set("pass_key_set", held.passKeySet)
      .Set("aes_key_set", held.aesKeySet)
      .Set("failed_checks", failed);
}

// A play that a blank device refuses because the program sends encrypted FROM or NVM data first.
bool NeedsKeyInDevice(const gadrotool::PlayReport& report) {
  for (const gadrotool::DeviceReport& device : report.devices) {
    for (const auto& failed : device.held.failedChecks) {
      if (failed.detail == "no DMK stored") return true;
    }
  }
  return false;
}

// The keys of the devices of a chain come with their state files, as --dmk-file serves one device.
std::string KeyInDeviceHint(const gadrotool::PlayReport& report) {
  return std::string(gadrotool::kKeyInDeviceHint) +
         (report.devices.size() == 1
              ? "; to play it into a device that already holds the key, give that key's file with --dmk-file"
              : "; to play it into devices that already hold their keys, start them from their state files with "
                "--state-in");
}

// The IDCODE of a bundled die, in the one form of every document.
gadrotool::Json DieIdcode(const std::vector<gadrotool::BundleDie>& dies, const std::string& die) {
  for (const gadrotool::BundleDie& candidate : dies) {
    if (candidate.name == die) return gadrotool::IdcodeText(candidate.idcode);
  }
  return gadrotool::Json();
}

gadrotool::Json PlayJson(const gadrotool::PlayReport& report, const std::string& action,
                         const std::vector<gadrotool::BundleDie>& dies) {
  using gadrotool::Json;
  Json devices = Json::Array();
  for (std::size_t i = 0; i < report.devices.size(); ++i) {
    const gadrotool::DeviceReport& device = report.devices[i];
    devices.Push(Json::Object()
                     .Set("position", static_cast<long long>(i + 1))
                     .Set("name", device.name.empty() ? Json() : Json(device.name))
                     .Set("die", device.die)
                     .Set("idcode", DieIdcode(dies, device.die))
                     .Set("family", device.family)
                     .Set("state_in", device.stateIn.empty() ? Json() : Json(device.stateIn))
                     .Set("device", HeldJson(device.held))
                     .Set("passed", device.held.failedChecks.empty()));
  }
  // A play into one device names it at the top as well.
  const gadrotool::DeviceReport* single = report.devices.size() == 1 ? &report.devices.front() : nullptr;
  return Json::Object()
      .Set("action", action)
      .Set("die", single ? Json(single->die) : Json())
      .Set("family", single ? Json(single->family) : Json())
      .Set("result", ResultJson(report.action))
      .Set("programmed", report.programmed)
      .Set("verify", report.verify ? ResultJson(*report.verify) : Json())
      .Set("device", single ? HeldJson(single->held) : Json())
      .Set("devices", devices)
      .Set("hint", NeedsKeyInDevice(report) ? Json(KeyInDeviceHint(report)) : Json())
      .Set("passed", report.Passed());
}

std::string ResultText(const stapl::PlayResult& result) {
  if (result.faulted) return "stopped by a fault: " + gadrojob::EscapedText(result.fault.ToString());
  return "exit code " + std::to_string(result.exitCode) + (result.exitCode == 0 ? " (success)" : "");
}

void PrintHeld(const gadrotool::HeldState& held, const char* indent) {
  std::printf("%sarray rows: %u programmed (%u encrypted)\n", indent, held.arrayRows, held.encryptedRows);
  std::printf("%slock row: %s\n", indent,
              held.lockRow ? (held.lockRowEncrypted ? "programmed (encrypted)" : "programmed") : "not programmed");
  std::printf("%suser row: %s\n", indent, held.userRow ? held.userRow->c_str() : "not programmed");
  if (held.usercode) {
    std::printf("%suser lock: usercode %s, lock bits %s\n", indent, held.usercode->c_str(), held.lockBits->c_str());
  } else {
    std::printf("%suser lock: not programmed\n", indent);
  }
  std::string pages;
  for (const auto& [page, hex] : held.fromPages) pages += (pages.empty() ? "" : " ") + std::to_string(page);
  std::printf("%sFROM: %s\n", indent, pages.empty() ? "erased" : ("pages " + pages + " programmed").c_str());
  unsigned encryptedNvm = 0;
  for (const auto& page : held.nvmPages) encryptedNvm += page.encrypted ? 1 : 0;
  std::printf("%sNVM: %zu pages programmed (%u encrypted)\n", indent, held.nvmPages.size(), encryptedNvm);
  std::printf("%spass key: %s; AES key: %s\n", indent, held.passKeySet ? "set" : "not set",
              held.aesKeySet ? "set" : "not set");
  for (const auto& f : held.failedChecks) {
    std::printf("%sdevice check failed: %s (instruction %s): %s\n", indent, f.check.c_str(), f.instruction.c_str(),
                f.detail.c_str());
  }
}

void PrintPlay(const gadrotool::PlayReport& report, const std::string& file, const CheckOptions& options) {
  const std::string& action = options.play;
  if (report.devices.size() == 1) {
    const gadrotool::DeviceReport& device = report.devices.front();
    std::printf("%s: played %s into a simulated %s (%s)%s: %s\n", file.c_str(), action.c_str(), device.die.c_str(),
                device.family.c_str(), device.stateIn.empty() ? "" : (" started from " + device.stateIn).c_str(),
                ResultText(report.action).c_str());
  } else {
    std::printf("%s: played %s into %zu simulated devices in series: %s\n", file.c_str(), action.c_str(),
                report.devices.size(), ResultText(report.action).c_str());
  }
  for (const std::string& line : report.action.printed) std::printf("  | %s\n", gadrojob::EscapedText(line).c_str());
  if (report.devices.size() == 1) {
    PrintHeld(report.devices.front().held, "  ");
  } else {
    for (std::size_t i = 0; i < report.devices.size(); ++i) {
      const gadrotool::DeviceReport& device = report.devices[i];
      std::printf("  device %zu of %zu%s: %s (%s)%s\n", i + 1, report.devices.size(),
                  device.name.empty() ? "" : (", " + device.name).c_str(), device.die.c_str(), device.family.c_str(),
                  device.stateIn.empty() ? "" : (", started from " + device.stateIn).c_str());
      PrintHeld(device.held, "    ");
    }
  }
  if (report.verify) {
    std::printf("  the file's VERIFY: %s\n",
                (!report.verify->faulted && report.verify->exitCode == 0) ? "passed" : ("failed, " + ResultText(*report.verify)).c_str());
  } else if (!options.noVerify && action != "VERIFY" && !report.programmed) {
    std::printf("  the file's VERIFY: not played, %s programmed nothing (--verify plays it)\n", action.c_str());
  }
}

// One file: its check, and its play when asked. False when the file is not sound or the play failed.
bool CheckOne(const std::string& file, const CheckOptions& options, const std::vector<gadrotool::BundleDie>& dies,
              gadrotool::Json& files) {
  gadrotool::Json entry = gadrotool::Json::Object();
  entry.Set("file", file);
  std::vector<stapl::Diagnostic> problems;
  std::unique_ptr<stapl::Program> program;
  std::string summary;
  const bool svf = gadrotool::IsSvfFileName(file);
  if (svf) {
    const gadrotool::SvfReport report = gadrotool::CheckSvfFile(file);
    problems = report.problems;
    int statements = 0;
    for (const auto& [command, count] : report.statements) statements += count;
    summary = "sound SVF file (" + std::to_string(statements) + " statements)";
  } else {
    program = stapl::LoadFile(file, problems);
    // Messages quote the file (a string, a literal): shown as the SVF check shows its own.
    for (stapl::Diagnostic& problem : problems) problem.message = gadrojob::EscapedText(problem.message);
    if (program) summary = "sound STAPL program (" + std::to_string(stapl::Actions(*program).size()) + " actions)";
  }
  entry.Set("format", svf ? "SVF" : "STAPL").Set("sound", problems.empty()).Set("problems", ProblemsJson(problems));
  for (const stapl::Diagnostic& problem : problems) {
    if (!options.json) std::printf("%s\n", problem.ToString().c_str());
    gadrotool::KeepError({"check", "", problem.file.empty() ? file : problem.file,
                          static_cast<std::uint32_t>(problem.line), 0, "", problem.rule, problem.message});
  }
  if (!options.json && !gadrotool::Quiet()) {
    if (problems.empty()) {
      std::printf("%s: %s\n", file.c_str(), summary.c_str());
    } else {
      // A load lists its first problems and counts the rest on the last one.
      std::size_t count = 0;
      for (const stapl::Diagnostic& problem : problems) count += problem.unlisted > 0 ? problem.unlisted : 1;
      std::printf("%s: not sound (%zu problem%s)\n", file.c_str(), count, count == 1 ? "" : "s");
    }
  }
  bool passed = problems.empty();
  if (program && !options.play.empty()) {
    gadrotool::PlayRequest request;
    request.action = options.play;
    request.verify = options.verify     ? gadrotool::VerifyAfter::Always
                     : options.noVerify ? gadrotool::VerifyAfter::Never
                                        : gadrotool::VerifyAfter::Programming;
    request.dies = options.dies;
    request.statesIn = options.statesIn;
    request.dmkFile = options.dmkFile;
    request.ukeyFile = options.ukeyFile;
    request.limits = options.limits;
    const gadrotool::PlayReport report = gadrotool::PlayIntoDevices(*program, file, request, dies);
    passed = passed && report.Passed();
    entry.Set("play", PlayJson(report, options.play, dies));
    if (!options.json && !gadrotool::Quiet()) PrintPlay(report, file, options);
    if (!report.Passed()) {
      std::string why = "the play of " + options.play + " failed: " + ResultText(report.action);
      for (const gadrotool::DeviceReport& device : report.devices) {
        const std::string named = device.name.empty() ? std::string() : " of " + device.name;
        for (const auto& f : device.held.failedChecks) {
          why += "; device check" + named + " failed: " + f.check + " (instruction " + f.instruction + "): " + f.detail;
        }
      }
      if (report.verify && (report.verify->faulted || report.verify->exitCode != 0)) {
        why += "; the file's VERIFY failed, " + ResultText(*report.verify);
      }
      gadrotool::KeepError({"play", "", file, 0, 0, "", "", why});
      if (NeedsKeyInDevice(report)) {
        gadrotool::ErrorRecord hint{"play", "", file, 0, 0, "", "", KeyInDeviceHint(report)};
        if (options.json) {
          gadrotool::KeepError(hint);
        } else {
          gadrotool::ReportError("gadro check: ", hint);
        }
      }
    }
  }
  files.Push(entry);
  return passed;
}

gadrotool::CommandOutcome RunCheck(const CheckOptions& options) {
  std::vector<gadrotool::BundleDie> dies;
  // A file that cannot be read is a mistake in the request, not a file that is not sound.
  bool readable = true;
  for (const std::string& file : options.files) {
    const std::string reason = gadrojob::MissingOrUnreadable(file);
    if (!reason.empty()) {
      gadrotool::ReportError("gadro check: ", {"input", "", file, 0, 0, "", "", reason});
      readable = false;
    }
  }
  if (!readable) return gadrotool::Failed(gadrotool::kExitInvalid);
  try {
    if (!options.play.empty()) {
      for (const std::string& file : options.files) {
        if (gadrotool::IsSvfFileName(file)) throw gadrotool::PlayError("--play plays STAPL programs only: " + file + " is SVF");
      }
      const std::filesystem::path bundle = gadrotool::ChosenBundle(options.bundle);
      dies = gadrotool::ReadBundle(bundle);
      if (gadrotool::Verbose() && !options.json) std::printf("Bundle: %s (%zu dies)\n", bundle.c_str(), dies.size());
    }
    gadrotool::Json files = gadrotool::Json::Array();
    bool sound = true;
    for (const std::string& file : options.files) sound = CheckOne(file, options, dies, files) && sound;
    gadrotool::CommandOutcome outcome = sound ? gadrotool::Succeeded() : gadrotool::Failed(gadrotool::kExitRunFailed);
    if (options.json) {
      gadrotool::Json document = gadrotool::RunDocument("check", sound, outcome.status).Set("files", files);
      if (!sound) document.Set("errors", gadrotool::ErrorsJson(gadrotool::ReportedErrors()));
      outcome = gadrotool::WithDocument(std::move(outcome), std::move(document));
    }
    return outcome;
  } catch (const gadrotool::BundleError& problem) {
    return gadrotool::Failed(gadrotool::kExitInvalid, "gadro check: ", {"bundle", "", "", 0, 0, "", "", problem.what()});
  } catch (const gadrotool::PlayError& problem) {
    return gadrotool::Failed(gadrotool::kExitInvalid, "gadro check: ", {"play", "", "", 0, 0, "", "", problem.what()});
  }
}

}  // namespace

Command AddCheckCommand(CLI::App& app) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = app.add_subcommand("check", "Check STAPL and SVF programming files; optionally play one into a simulated device");
  command->footer(
      "A file named *.svf (any case) is checked as SVF, any other as a STAPL program; see\n"
      "docs/command-line.md. Problems are printed as file:line: message [rule].\n"
      "Exit status: 0 every file sound (and every play passed), 1 a file not sound or a play failed,\n"
      "2 invalid options (an unknown die or action, a bundle, key or state file that cannot be read,\n"
      "a number of --die or --state-in other than the file's number of devices).");
  command->add_option("files", options->files, "STAPL or SVF files to check")->required();
  command->add_flag("--json", options->json, "Print one JSON document on standard output");
  CLI::Option* play = command->add_option(
      "--play", options->play,
      "Play this ACTION of each STAPL file into fresh simulated devices (one, or a chain's in series), then its "
      "VERIFY action when the action programs");
  CLI::Option* verify =
      command->add_flag("--verify", options->verify, "With --play: play the file's VERIFY action after any action")
          ->needs(play);
  command->add_flag("--no-verify", options->noVerify, "With --play: do not play the file's VERIFY action afterwards")
      ->needs(play)
      ->excludes(verify);
  command->add_option("--die", options->dies,
                      "With --play: the bundled die to simulate, once per device in chain order (default: the dies "
                      "of the file's IDCODE notes)")
      ->needs(play)
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--state-in", options->statesIn,
                      "With --play: a state file of the simulated device that a device starts from, once per "
                      "device in chain order")
      ->needs(play)
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--bundle", options->bundle, "With --play: device data bundle (default: the installed one)")->needs(play);
  command->add_option("--dmk-file", options->dmkFile, "With --play: key file of an AES key (DMK) the device already holds")
      ->needs(play);
  command->add_option("--ukey-file", options->ukeyFile, "With --play: key file of a pass key (UKEY) the device already holds")
      ->needs(play);
  // The bounds of a play (docs/stapl-rules.md, "Runtime faults"): a play past one stops with its fault.
  const stapl::PlayLimits defaults;
  command->add_option("--max-clocks", options->limits.clocks,
                      "With --play: the most TCK cycles a play may drive (default " + std::to_string(defaults.clocks) + ")")
      ->needs(play)
      ->check(CLI::PositiveNumber);
  command->add_option("--max-steps", options->limits.steps,
                      "With --play: the most statements a play may run (default " + std::to_string(defaults.steps) + ")")
      ->needs(play)
      ->check(CLI::PositiveNumber);
  command->add_option("--max-seconds", options->limits.seconds,
                      "With --play: the most seconds a play may take (default " + std::to_string(defaults.seconds) + ")")
      ->needs(play)
      ->check(CLI::PositiveNumber);
  command->add_option("--max-output", options->limits.outputBytes,
                      "With --play: the most bytes of PRINT and EXPORT output a play may keep (default " +
                          std::to_string(defaults.outputBytes) + ")")
      ->needs(play)
      ->check(CLI::PositiveNumber);
  return {command, [options] {
            gadrotool::CommandOutcome outcome = RunCheck(*options);
            outcome.json = options->json;
            return outcome;
          }};
}
