#pragma once
// Configuration variable service of the host: named variables in numbered tables, named options.
// Table 9 is the chain builder's table: variables loaded there are seen before the base table.
// Every lookup records the caller's source file and line in a trace that diagnostics can read.
//
// Threads: every call may be made from any thread. The variables and options are the process's,
// shared by all threads, unless a thread holds a DefThreadConfiguration: then its calls use that
// configuration of its own. A host that runs generations for different devices at once gives each
// generating thread its own configuration; one that changes the shared configuration while another
// thread generates changes that generation's device under it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The value's text, or null when the variable is not defined. The text stays valid until the
// variable is changed or removed.
const char* DefGetFL(const char* name, const char* sourceFile, int sourceLine);
// 0 when defined (value copied into the buffer, truncated to fit and terminated), non-zero otherwise.
int DefGetStrFL(const char* name, char* buffer, int bufferSize, const char* sourceFile, int sourceLine);
// value receives the variable's text when it is defined and keeps its prior text otherwise.
// The result is 0 when defined, non-zero otherwise.
int DefGetStringFL(const char* name, std::string& value, const char* sourceFile, int sourceLine);
// Non-zero when the option is supported.
int DefIsOptSupported(const char* option);
void DefLoadTable(int table, const char* name, const char* value);
void DefUnloadTable(int table, const char* name);

// Host-side management (not called by the library).
constexpr int kDefBaseTable = 0;
void DefSetVariable(const std::string& name, const std::string& value, int table = kDefBaseTable);
void DefRemoveVariable(const std::string& name, int table = kDefBaseTable);
void DefSetOption(const std::string& option, bool supported);
// Forgets every variable, option and trace entry.
void DefResetAll();
// Reads "NAME = value" lines; "#" starts a comment; "OPTIONS = A B C" lists supported options.
// On an error, false and a message naming the file and line.
bool DefLoadSettingsFile(const std::string& path, std::string& error);

// A configuration of the calling thread's own, empty at first. While it lives, every call above
// made on this thread reads and changes it instead of the process's configuration, and records
// its lookups in a trace of its own; other threads never see it. One per thread at a time.
class DefThreadConfiguration {
 public:
  DefThreadConfiguration();
  ~DefThreadConfiguration();
  DefThreadConfiguration(const DefThreadConfiguration&) = delete;
  DefThreadConfiguration& operator=(const DefThreadConfiguration&) = delete;

  struct State;

 private:
  std::unique_ptr<State> m_state;
  State* m_previous;
};

struct DefLookupRecord {
  std::string name;
  std::string sourceFile;
  int sourceLine;
};
// The trace keeps the latest lookups only, so that a host that generates for as long as it runs
// does not grow with it.
constexpr std::size_t kDefLookupTraceCapacity = 1024;
// The latest lookups (at most kDefLookupTraceCapacity), oldest first.
std::vector<DefLookupRecord> DefLookupTrace();
void DefClearLookupTrace();
