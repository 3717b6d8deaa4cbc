// gadro generate JOB.toml: one single-device generation through the exported generator interface.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CheckOnlySink.h"
#include "CommandOutcome.h"
#include "Commands.h"
#include "ErrorRecord.h"
#include "InterruptCleanup.h"
#include "JobFile.h"
#include "LibraryMessages.h"
#include "RunInputs.h"
#include "RunReport.h"
#include "StagedOutput.h"
#include "Verbosity.h"
#include "gadro/GadroErrorCode.h"
#include "gadro/GadroGeneratorInterface.h"
#include "host/ObruVersion.h"

namespace fs = std::filesystem;

namespace {

struct GenerateOptions {
  std::string jobFile;
  std::string output;
  std::vector<std::string> options;
  bool optionsGiven = false;
  bool json = false;
  bool checkOnly = false;  // validate and generate into a scratch folder; keep nothing
  bool force = false;      // replace read-only outputs
};

// The run's failure, printed by main as "gadro: <lead><text>".
gadrotool::CommandOutcome Fail(int status, const std::string& kind, const std::string& lead, gadrotool::ErrorRecord record) {
  record.kind = kind;
  return gadrotool::Failed(status, "gadro: " + lead, std::move(record));
}

gadrotool::CommandOutcome Fail(int status, const std::string& kind, const std::string& lead, const std::string& message) {
  gadrotool::ErrorRecord record;
  record.message = message;
  return Fail(status, kind, lead, std::move(record));
}

std::string ProgramVersion() {
  for (const ObruVersionRecord& record : ObruGetRegistrations()) {
    if (!record.releaseNameAndNumber.empty()) return record.releaseNameAndNumber;
  }
  return "unregistered";
}

gadrotool::CommandOutcome RunGenerate(const GenerateOptions& options) {
  gadrojob::Job job;
  try {
    job = gadrojob::ReadJobFile(options.jobFile);
  } catch (const gadrojob::JobError& error) {
    return Fail(gadrotool::kExitInvalid, "job", "invalid job: ", error.Record());
  }
  if (!options.output.empty()) job.output = fs::absolute(options.output).lexically_normal().string();
  if (options.optionsGiven) {
    for (const std::string& option : options.options) {
      const std::string problem = gadrojob::OptionProblem(option);
      if (!problem.empty()) {
        gadrotool::ErrorRecord record;
        record.key = "--options";
        record.message = problem;
        return Fail(gadrotool::kExitInvalid, "command line", "invalid command line: ", record);
      }
    }
    job.options = options.options;
  }
  std::vector<gadrojob::RunInput> inputs = gadrojob::DesignInputs(job);
  inputs.push_back({job.jobFile, "the job file"});
  const std::string overInput = gadrojob::OutputOverInput(job.output, inputs);
  if (!overInput.empty()) {
    return Fail(gadrotool::kExitInvalid, "job", "invalid job: ", (options.output.empty() ? job.outputWhere : "-o/--output") + ": " + overInput);
  }
  if (gadrotool::Verbose() && !options.json) {
    std::printf("Reading:\n");
    for (const gadrojob::RunInput& input : inputs) std::printf("  %s: %s\n", input.what.c_str(), input.path.c_str());
    std::printf("Output: %s\n", job.output.c_str());
  }

  try {
    gadrojob::LoadHostConfiguration(job);
  } catch (const gadrojob::JobError& problem) {
    return Fail(gadrotool::kExitInvalid, "settings", "loading the die settings failed: ", problem.Record());
  }

  // Every file of the run is written into the staging folder and reaches its final name only when
  // the whole generation has succeeded. The library names the other files after the output: a
  // split file "_<n>" before ".stp", an SVF file "_EPV.SVF" after it. A check-only run writes into
  // memory that counts the bytes and keeps none: no file of it reaches a disk.
  // Installed first, so that it receives the messages with the final folder named (StagedOutput).
  const gadrotool::KeptLibraryMessages kept;
  constexpr std::size_t kLongestAddedName = sizeof("_8") - 1 + sizeof("_EPV.SVF") - 1;
  std::unique_ptr<gadrotool::StagedOutput> staged;
  std::unique_ptr<gadrotool::CheckOnlySink> counted;
  gadrojob::Job stagedJob = job;
  if (options.checkOnly) {
    gadrotool::RemoveLeftCheckFolders();
    counted = std::make_unique<gadrotool::CheckOnlySink>();
  } else {
    try {
      staged = std::make_unique<gadrotool::StagedOutput>(fs::path(job.output), kLongestAddedName);
    } catch (const gadrotool::OutputError& problem) {
      return Fail(gadrotool::kExitInvalid, "output", "", problem.what());
    } catch (const gadrotool::ThreadError& problem) {
      return Fail(gadrotool::kExitRunFailed, "output", "", problem.what());
    }
    stagedJob.output = staged->StagedPath().string();
  }
  const GadroParameterData data = gadrojob::MakeParameterData(stagedJob, "gadro", ProgramVersion());
  GadroGeneratorInterface generator;
  // The library throws nothing; its messages, if any, went to standard error first.
  const GadroErrorCode::GadroError_t result = generator.GenerateProgramFile(&data);
  if (result != GadroErrorCode::eSuccess) {
    return Fail(gadrotool::kExitRunFailed, "generation", "",
                std::string("generation failed while ") + GadroErrorStep(result) + " (GadroError_t " +
                    std::to_string(static_cast<int>(result)) + ", " + GadroErrorName(result) + ")");
  }
  // The files the run would replace under their final names.
  const std::vector<gadrotool::ReportedFile> files =
      options.checkOnly ? counted->Files() : gadrotool::WouldWrite(staged->StagedPath(), job.output);
  std::vector<fs::path> finalPaths;
  for (const gadrotool::ReportedFile& file : files) finalPaths.push_back(file.path);
  const std::string readOnly = gadrojob::ReadOnlyOutputProblem(finalPaths, options.force);
  if (!readOnly.empty()) return Fail(gadrotool::kExitInvalid, "output", "", readOnly);
  if (options.checkOnly) {
    if (options.json) {
      return gadrotool::WithDocument(gadrotool::Succeeded(),
                                     gadrotool::GenerateJson(job, files, generator.GetDesignChecksum(), true));
    }
    if (!gadrotool::Quiet()) gadrotool::PrintCheckOnly(job, files, generator.GetDesignChecksum());
    return gadrotool::Succeeded();
  }
  std::vector<fs::path> written;
  try {
    written = staged->Commit();
  } catch (const gadrotool::OutputError& problem) {
    return Fail(gadrotool::kExitRunFailed, "output", "", problem.what());
  }

  if (options.json) {
    return gadrotool::WithDocument(gadrotool::Succeeded(), gadrotool::GenerateJson(job, gadrotool::WithSizes(written),
                                                                                   generator.GetDesignChecksum(), false));
  }
  if (gadrotool::Quiet()) return gadrotool::Succeeded();
  std::printf("Generated for %s (%s, %s):\n", job.device.die.c_str(), job.device.family.c_str(),
              job.device.package.c_str());
  for (const fs::path& path : written) {
    std::error_code error;
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    const bool ownerOnly = (fs::status(path, error).permissions() & others) == fs::perms::none;
    std::printf("  %s  %ju bytes%s\n", path.c_str(), static_cast<uintmax_t>(fs::file_size(path, error)),
                ownerOnly ? ", readable by its owner only" : "");
  }
  const char* checksum = generator.GetDesignChecksum();
  std::printf("Design checksum: %s\n", checksum ? checksum : "none");
  gadrotool::PrintSecurity(job);
  return gadrotool::Succeeded();
}

}  // namespace

Command AddGenerateCommand(CLI::App& app) {
  auto options = std::make_shared<GenerateOptions>();
  CLI::App* command = app.add_subcommand("generate", "Write the STAPL (and SVF) programming files of one design");
  command->footer(
      "The job file (TOML) names the device data bundle, the device, the design, its data files,\n"
      "the security choices, the options and host variables, and the output STAPL file; see\n"
      "docs/job-file.md. Relative paths are taken from the job file's folder. Keys are read from\n"
      "key files or environment variables only, and are never printed.\n"
      "Exit status: 0 success, 1 generation failed, 2 invalid job or settings.");
  command->add_option("job", options->jobFile, "Job file (TOML)")->required();
  command->add_option("-o,--output", options->output, "STAPL file to write (overrides the job's output)");
  command
      ->add_option_function<std::vector<std::string>>(
          "--options",
          [options](const std::vector<std::string>& values) {
            options->optionsGiven = true;
            options->options.clear();
            for (const std::string& value : values) {
              std::stringstream words(value);
              std::string word;
              while (std::getline(words, word, ',')) {
                if (!word.empty()) options->options.push_back(word);
              }
            }
          },
          "Options to support, replacing the job's list (e.g. --options SVF,VERIFICATION; \"\" for none)")
      ->expected(1, -1);
  command->add_flag("--json", options->json, "Print one JSON document on standard output (messages stay on standard error)");
  command->add_flag("--check-only", options->checkOnly,
                    "Validate the job and every input against the die by a whole generation that keeps no file");
  command->add_flag("--force", options->force, "Replace output files even when they are read-only");
  return {command, [options] {
            gadrotool::CommandOutcome outcome = RunGenerate(*options);
            outcome.json = options->json;
            return outcome;
          }};
}
