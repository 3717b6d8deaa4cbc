#pragma once
// Every test program fails a test whose code asks the parameter store for a name that
// gadro/GadroParameterKeys.h does not list (StrictParameterKeys.cpp). A test about the store itself,
// or one that plays a name an input file chose, allows unknown names for its scope.
#include <string>
#include <vector>

class UnknownParameterKeys {
 public:
  UnknownParameterKeys();   // unknown names are collected instead of failing the test
  ~UnknownParameterKeys();  // the strict check again
  UnknownParameterKeys(const UnknownParameterKeys&) = delete;
  UnknownParameterKeys& operator=(const UnknownParameterKeys&) = delete;

  // The unknown names asked for while this object lived, in order.
  const std::vector<std::string>& names() const;
};
