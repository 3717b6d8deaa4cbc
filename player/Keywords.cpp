#include "Keywords.h"

#include <set>

#include "Tap.h"

namespace stapl {

bool IsKeyword(const std::string& upperName)
{
    static const std::set<std::string> words = {
        "ACTION",  "BOOLEAN", "CALL",    "CAPTURE", "COMPARE",   "CRC",    "CYCLES",      "DATA",    "DRSCAN",
        "DRSTOP",  "ENDDATA", "ENDPROC", "EXIT",    "EXPORT",    "FOR",    "FREQUENCY",   "GOTO",    "IF",
        "INTEGER", "IRSCAN",  "IRSTOP",  "LET",     "NEXT",      "NOTE",   "OPTIONAL",    "POP",     "POSTDR",
        "POSTIR",  "PREDR",   "PREIR",   "PRINT",   "PROCEDURE", "PUSH",   "RECOMMENDED", "STATE",   "STEP",
        "THEN",    "TO",      "TRST",    "USEC",    "USES",      "VECTOR", "VMAP",        "WAIT",    "ABS",
        "BOOL",    "CEIL",    "CHR$",    "FLOOR",   "INT",       "LOG2",   "SQRT",
    };
    return words.count(upperName) != 0 || TapStateFromName(upperName).has_value();
}

}  // namespace stapl
