// Linked into every test program: a store lookup or write by a name the key table does not list
// fails the test that made it, unless an UnknownParameterKeys is alive.
#include "StrictParameterKeys.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "template/ParameterKeyCheck.h"

namespace {

std::mutex g_collectedMutex;
std::vector<std::string> g_collected;

void failOnUnknownKey(const std::string& name) {
  ADD_FAILURE() << "the parameter store was asked for \"" << name << "\", which gadro/GadroParameterKeys.h does not list";
}

void collectUnknownKey(const std::string& name) {
  const std::lock_guard<std::mutex> lock(g_collectedMutex);
  g_collected.push_back(name);
}

const bool kInstalled = (gadroSetUnknownKeyHandler(&failOnUnknownKey), true);

}  // namespace

UnknownParameterKeys::UnknownParameterKeys() {
  g_collected.clear();
  gadroSetUnknownKeyHandler(&collectUnknownKey);
}

UnknownParameterKeys::~UnknownParameterKeys() { gadroSetUnknownKeyHandler(&failOnUnknownKey); }

const std::vector<std::string>& UnknownParameterKeys::names() const { return g_collected; }
