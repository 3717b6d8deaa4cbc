#pragma once
// The STAPL files of the sample designs as the simulated-device tests play them, and the fields of
// the device state in which a file's play legitimately differs from the state derived from the
// design's inputs or from the state its SVF files leave.
#include <map>
#include <ostream>
#include <string>

#include "DeviceSession.h"

namespace devicetest {

// One STAPL file of a sample design.
struct StaplFile {
  const char* name;    // the design, with _n for the n-th of several files
  const char* design;  // its folder in examples/designs, or nvm_unsecured (see DeviceSession::Job)
  std::size_t file;    // 1-based
  bool svf;            // the die writes SVF files too
  const char* noSvfComparison;  // why the SVF files' state cannot serve; empty: it is compared
};

inline const char* const kNoSvf = "the die has no SVF support";

inline const StaplFile kFiles[] = {
    {"arm_m7", "arm_m7", 1, true, ""},
    {"from_1", "from", 1, true, ""},
    {"from_2", "from", 2, true, ""},
    {"from_encrypted", "from_encrypted", 1, true, ""},
    {"korvas", "korvas", 1, true, ""},
    {"kq3t3f8", "kq3t3f8", 1, true, ""},
    {"nosvf", "nosvf", 1, false, kNoSvf},
    {"nvm", "nvm", 1, true, ""},
    {"nvm_unsecured", "nvm_unsecured", 1, true, ""},
    {"nvm_empty", "nvm_empty", 1, true, ""},
    {"secured", "secured", 1, true, ""},
    {"security_setting", "security_setting", 1, true, ""},
    {"single_key_arm", "single_key_arm", 1, true,
     "the SVF program file first checks the device key (0A), which gadro derives from the die's PRG_INT_VALUE; "
     "the test cannot derive it from the inputs, so no device for that session can be set up"},
    {"small", "small", 1, true, ""},
    {"verify_only", "verify_only", 1, true, ""},
};

inline void PrintTo(const StaplFile& file, std::ostream* out) { *out << file.name; }

// A field of the device state after PROGRAM that legitimately differs from the state derived from
// the inputs and/or from the state the SVF files leave; the comparisons leave it out, and the test
// checks that it does differ, so that a declaration cannot outlive its cause.
struct DeclaredDifference {
  const char* file;
  const char* field;
  bool fromDerived;
  bool fromSvf;
  const char* why;
};

inline const DeclaredDifference kDifferences[] = {
    {"single_key_arm", "array_rows", true, false,
     "the rows are encrypted under the device key gadro derives from PRG_INT_VALUE, which the inputs do not give "
     "the test; VERIFY on the programmed device (the device's own compare) checks them"},
    {"single_key_arm", "rlock", true, false, "the RLOCK is encrypted like the rows"},
};

inline std::string Field(const std::map<std::string, std::string>& differences, const std::string& field) {
  const auto found = differences.find(field);
  return found == differences.end() ? "" : found->second;
}

// Leaves out the declared fields, and reports a declared field that does not differ.
inline std::string Undeclared(const std::string& file, std::map<std::string, std::string> differences, bool svf) {
  for (const DeclaredDifference& d : kDifferences) {
    if (file != d.file || !(svf ? d.fromSvf : d.fromDerived)) continue;
    if (differences.erase(d.field) == 0)
      differences[d.field] = std::string(d.field) + " was declared different (" + d.why + ") but is equal\n";
  }
  return Joined(differences);
}

}  // namespace devicetest
