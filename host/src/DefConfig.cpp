#include "host/DefConfig.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "HostFileText.h"
#include "host/ZelvoText.h"
#include "host/HostInputFile.h"

namespace {

// The chain builder's table; its variables hide those of the same name elsewhere.
constexpr int kOverrideTable = 9;
// A settings file is a few dozen lines.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

}  // namespace

struct DefThreadConfiguration::State {
  std::map<int, std::map<std::string, std::string>> tables;
  std::set<std::string> options;
  std::deque<DefLookupRecord> trace;
};

namespace {

using ConfigState = DefThreadConfiguration::State;

std::mutex g_processMutex;
ConfigState g_process;
thread_local ConfigState* t_threadState = nullptr;

// Runs use(state) on the calling thread's configuration: its own when it holds one (no other
// thread reaches it), else the process's under the lock.
template <typename Use>
auto WithState(Use use) {
  if (t_threadState != nullptr) return use(*t_threadState);
  std::lock_guard<std::mutex> lock(g_processMutex);
  return use(g_process);
}

const std::string* FindVariable(ConfigState& state, const std::string& name) {
  auto& tables = state.tables;
  auto lookIn = [&](int table) -> const std::string* {
    auto t = tables.find(table);
    if (t == tables.end()) return nullptr;
    auto v = t->second.find(name);
    return v == t->second.end() ? nullptr : &v->second;
  };
  if (const std::string* value = lookIn(kOverrideTable)) return value;
  if (const std::string* value = lookIn(kDefBaseTable)) return value;
  for (const auto& table : tables) {
    if (table.first == kOverrideTable || table.first == kDefBaseTable) continue;
    if (const std::string* value = lookIn(table.first)) return value;
  }
  return nullptr;
}

// Records the lookup, then gives use(value or null) under the same lock, so that the value cannot
// change while it is copied out.
template <typename Use>
auto TracedLookup(const char* name, const char* sourceFile, int sourceLine, Use use) {
  return WithState([&](ConfigState& state) {
    state.trace.push_back({name ? name : "", sourceFile ? sourceFile : "", sourceLine});
    if (state.trace.size() > kDefLookupTraceCapacity) state.trace.pop_front();
    return use(name == nullptr ? nullptr : FindVariable(state, name));
  });
}

void SetVariable(ConfigState& state, const std::string& name, const std::string& value, int table) {
  state.tables[table][name] = value;
}

void RemoveVariable(ConfigState& state, const std::string& name, int table) {
  auto t = state.tables.find(table);
  if (t != state.tables.end()) t->second.erase(name);
}

// Value part of a settings line, from the character from on: a quoted text keeps its blanks;
// otherwise the text up to a "#".
bool ParseSettingValue(const std::string& line, size_t from, std::string& value, std::string& reason) {
  const size_t begin = std::min(line.find_first_not_of(host_text::kBlanks, from), line.size());
  if (begin == line.size() || line[begin] != '"') {
    const size_t comment = line.find('#', begin);
    value = ZelvoTrim(line.substr(begin, comment == std::string::npos ? std::string::npos : comment - begin),
                      host_text::kBlanks);
    return true;
  }
  std::vector<std::string> fields;
  if (!host_text::SplitFields(line, fields, reason, nullptr, begin)) return false;
  // The field splitter joins text that touches the closing quote; only a comment may follow it.
  size_t close = begin + 1;
  while (close < line.size() && line[close] != '"') {
    close += (line[close] == '\\' && close + 1 < line.size() && (line[close + 1] == '"' || line[close + 1] == '\\')) ? 2 : 1;
  }
  const size_t rest = std::min(line.find_first_not_of(host_text::kBlanks, close + 1), line.size());
  if (fields.size() != 1 || (rest < line.size() && line[rest] != '#')) {
    reason = "text after the quoted value at column " + std::to_string(rest + 1);
    return false;
  }
  value = fields[0];
  return true;
}

}  // namespace

DefThreadConfiguration::DefThreadConfiguration() : m_state(std::make_unique<State>()), m_previous(t_threadState) {
  t_threadState = m_state.get();
}

DefThreadConfiguration::~DefThreadConfiguration() { t_threadState = m_previous; }

const char* DefGetFL(const char* name, const char* sourceFile, int sourceLine) {
  return TracedLookup(name, sourceFile, sourceLine,
                      [](const std::string* value) { return value ? value->c_str() : nullptr; });
}

int DefGetStrFL(const char* name, char* buffer, int bufferSize, const char* sourceFile, int sourceLine) {
  return TracedLookup(name, sourceFile, sourceLine, [&](const std::string* value) {
    if (value == nullptr) return 1;
    if (buffer != nullptr && bufferSize > 0) {
      const size_t copied = std::min(value->size(), static_cast<size_t>(bufferSize) - 1);
      std::memcpy(buffer, value->data(), copied);
      buffer[copied] = '\0';
    }
    return 0;
  });
}

int DefGetStringFL(const char* name, std::string& value, const char* sourceFile, int sourceLine) {
  return TracedLookup(name, sourceFile, sourceLine, [&](const std::string* found) {
    if (found == nullptr) return 1;
    value = *found;
    return 0;
  });
}

int DefIsOptSupported(const char* option) {
  if (option == nullptr) return 0;
  return WithState([&](ConfigState& state) { return state.options.count(option) != 0 ? 1 : 0; });
}

void DefLoadTable(int table, const char* name, const char* value) {
  if (name == nullptr) return;
  WithState([&](ConfigState& state) { SetVariable(state, name, value ? value : "", table); });
}

void DefUnloadTable(int table, const char* name) {
  if (name == nullptr) return;
  DefRemoveVariable(name, table);
}

void DefSetVariable(const std::string& name, const std::string& value, int table) {
  WithState([&](ConfigState& state) { SetVariable(state, name, value, table); });
}

void DefRemoveVariable(const std::string& name, int table) {
  WithState([&](ConfigState& state) { RemoveVariable(state, name, table); });
}

void DefSetOption(const std::string& option, bool supported) {
  WithState([&](ConfigState& state) {
    if (supported) {
      state.options.insert(option);
    } else {
      state.options.erase(option);
    }
  });
}

void DefResetAll() {
  WithState([](ConfigState& state) { state = ConfigState(); });
}

bool DefLoadSettingsFile(const std::string& path, std::string& error) {
  std::string content;
  std::string reason;
  switch (host_file::ReadInputFile(path, kMaxSettingsBytes, content, reason)) {
    case host_file::ReadStatus::kRead:
      break;
    case host_file::ReadStatus::kCannotOpen:
      error = "ERROR: " + path + ": cannot open the settings file";
      return false;
    case host_file::ReadStatus::kRefused:
      error = "ERROR: " + path + ": the settings file " + reason;
      return false;
  }
  // Apply nothing unless the whole file is sound, so that a bad file leaves the settings as they were.
  std::vector<std::pair<std::string, std::string>> variables;
  std::vector<std::string> options;
  const bool ok = host_text::ForEachLine(content, [&](int line, const std::string& text) {
    const std::string trimmed = ZelvoTrim(text, host_text::kBlanks);
    if (trimmed.empty() || trimmed[0] == '#') return true;
    const size_t equals = trimmed.find('=');
    // Neither the line nor the name is shown: the file may be no settings file.
    const int first = host_text::FirstColumn(text);
    if (equals == std::string::npos) {
      error = host_text::FormatFileError(path, line, first, "expected NAME = value");
      return false;
    }
    const std::string name = ZelvoTrim(trimmed.substr(0, equals), host_text::kBlanks);
    if (name.empty()) {
      error = host_text::FormatFileError(path, line, first, "no variable name before the =");
      return false;
    }
    const size_t bad = name.find_first_of(" \t\"#");
    if (bad != std::string::npos) {
      error = host_text::FormatFileError(path, line, first + static_cast<int>(bad),
                                         "bad variable name: " + host_text::ShownCharacter(name[bad]) +
                                             " in a name");
      return false;
    }
    std::string value;
    std::string reason;
    if (!ParseSettingValue(text, text.find('=') + 1, value, reason)) {
      error = host_text::FormatFileError(path, line, reason);
      return false;
    }
    if (name == "OPTIONS") {
      std::vector<std::string> words;
      if (!host_text::SplitFields(value, words, reason)) {
        error = host_text::FormatFileError(path, line, reason);
        return false;
      }
      options.insert(options.end(), words.begin(), words.end());
    } else {
      variables.emplace_back(name, value);
    }
    return true;
  });
  if (!ok) return false;
  WithState([&](ConfigState& state) {
    for (const auto& variable : variables) SetVariable(state, variable.first, variable.second, kDefBaseTable);
    state.options.insert(options.begin(), options.end());
  });
  error.clear();
  return true;
}

std::vector<DefLookupRecord> DefLookupTrace() {
  return WithState([](ConfigState& state) { return std::vector<DefLookupRecord>(state.trace.begin(), state.trace.end()); });
}

void DefClearLookupTrace() {
  WithState([](ConfigState& state) { state.trace.clear(); });
}
