#pragma once
// The names the library declares in a STAPL program for FROM regions, and the rule such a name
// obeys. The single-device run and a chain builder check region names by the same rule.
#include <string>

#include "gadro/GadroExport.h"

class GADRO_EXPORT GadroStaplNames {
 public:
  // Empty when name can be declared in a STAPL program: a letter, then letters, digits and
  // underscores, at most 32 characters, and no keyword, state or function name of the language.
  // Otherwise what is wrong with it, in words.
  static std::string Problem(const std::string& name);
  // The spelling that STAPL compares names by: names differing only in letter case are one name.
  static std::string Key(const std::string& name);

  // The suffix that names a chain device's variables and procedures: "_DEV<device>".
  static std::string DeviceSuffix(int device);
  // The name under which a FROM region is declared in a chain program: the name without blanks at
  // either end, then the device's suffix.
  static std::string RegionName(const std::string& regionName, int device);
  // The FROM page buffer the region variables are mapped onto: "Buff128", in a chain program with
  // the device's suffix (device below 0: the single-device buffer).
  static std::string PageBufferName(int device = -1);
};
