#pragma once
// Support of the tests of the inspecting commands (check, info, list) and of --json: sample
// programming files generated once per test run into the build tree, edited copies of them, and
// runs of the gadro command whose standard output is one JSON document.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "JsonReader.h"
#include "ReadWholeFile.h"
#include "RunCommand.h"
#include "ScratchFolder.h"
#include "X25Crc.h"

namespace inspect {

namespace fs = std::filesystem;

// This test program's own folder: ctest runs the tests of one program side by side, each in a
// process of its own. Removed when the program ends.
inline const fs::path& Folder() {
  static const ScratchFolder folder(fs::path(GADRO_BINARY_DIR) / "tests" / "tool" / "inspect" /
                                    std::to_string(::getpid()));
  return folder.Folder();
}

// The STAPL file of examples/designs/<design>, generated into the build tree on first use; its SVF
// files lie beside it (<stapl>_V.SVF, <stapl>_EPV.SVF).
inline std::string SampleStapl(const std::string& design) {
  static std::map<std::string, std::string> generated;
  const auto found = generated.find(design);
  if (found != generated.end()) return found->second;
  const fs::path output = Folder() / "samples" / design / (design + ".stp");
  const CommandResult run = RunGadro("generate " + Quote(GADRO_SOURCE_DIR "/examples/designs/" + design + "/job.toml") +
                                     " -o " + Quote(output.string()));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  return generated[design] = output.string();
}

// A file of the scratch folder for edited copies.
inline std::string Edited(const std::string& name, const std::string& text) {
  fs::create_directories(Folder() / "edited");
  const fs::path file = Folder() / "edited" / name;
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

// A STAPL text with its CRC statement made right again, so that an edit shows only its own fault.
inline std::string WithFreshCrc(std::string program) {
  const std::size_t at = program.rfind("\nCRC ");
  char crc[8];
  std::snprintf(crc, sizeof crc, "%04X", X25Crc(program.substr(0, at + 1)));
  return program.replace(at + 5, 4, crc);
}

// The line (1-based) of the first occurrence of marker in text.
inline int LineOf(const std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  int line = 1;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

struct JsonRun {
  int exitCode = -1;
  std::string out;  // standard output only
  json::Value document;
  bool parsed = false;
};

// Runs gadro with standard error thrown away; the standard output must be one JSON document.
inline JsonRun RunGadroJson(const std::string& arguments) {
  JsonRun run;
  const CommandResult result = RunCommand("{ " GADRO_BINARY_DIR "/tools/gadro " + arguments + " 2>/dev/null; }");
  run.exitCode = result.exitCode;
  run.out = result.out;
  json::Reader reader(run.out);
  run.parsed = reader.Parse(run.document);
  EXPECT_TRUE(run.parsed) << "not one JSON document: " << reader.error() << "\n" << run.out;
  return run;
}

}  // namespace inspect
