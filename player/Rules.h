// The short names of the rules the player enforces (the Diagnostic rule field), as
// docs/stapl-rules.md lists them.
#pragma once

namespace stapl::rule {

// From players in the field.
inline constexpr const char* kUsesList = "uses-list";
inline constexpr const char* kUsesOrder = "uses-order";
inline constexpr const char* kConstantArray = "constant-array";
inline constexpr const char* kGotoOutOfFor = "goto-out-of-for";
inline constexpr const char* kOneSymbolTable = "one-symbol-table";
inline constexpr const char* kNameLength = "name-length";
inline constexpr const char* kExportInteger = "export-integer";
inline constexpr const char* kInitialiserLength = "initialiser-length";
inline constexpr const char* kWholeArray = "whole-array";
inline constexpr const char* kLetStatement = "let-statement";
inline constexpr const char* kExportOneValue = "export-one-value";
inline constexpr const char* kCompareResult = "compare-result";
inline constexpr const char* kConversionFunction = "conversion-function";
inline constexpr const char* kFloorFunction = "floor-function";
inline constexpr const char* kSliceOrder = "slice-order";
inline constexpr const char* kLog2Exact = "log2-exact";
inline constexpr const char* kLoopVariableAfterLoop = "loop-variable-after-loop";

// From the language itself.
inline constexpr const char* kSyntax = "syntax";
inline constexpr const char* kStringLiteral = "string-literal";
inline constexpr const char* kStringCharacters = "string-characters";
inline constexpr const char* kKeywordName = "keyword-name";
inline constexpr const char* kIntegerRange = "integer-range";
inline constexpr const char* kTypeMismatch = "type-mismatch";
inline constexpr const char* kUndeclaredName = "undeclared-name";
inline constexpr const char* kDeclareBeforeUse = "declare-before-use";
inline constexpr const char* kArraySize = "array-size";
inline constexpr const char* kArrayBounds = "array-bounds";
inline constexpr const char* kScanLength = "scan-length";
inline constexpr const char* kUndefinedLabel = "undefined-label";
inline constexpr const char* kGotoIntoFor = "goto-into-for";
inline constexpr const char* kForNext = "for-next";
inline constexpr const char* kUndefinedProcedure = "undefined-procedure";
inline constexpr const char* kUndefinedUses = "undefined-uses";
inline constexpr const char* kProgramOrder = "program-order";
inline constexpr const char* kBlockContents = "block-contents";
inline constexpr const char* kActionSteps = "action-steps";
inline constexpr const char* kUnsupportedStatement = "unsupported-statement";
inline constexpr const char* kCrc = "crc";

// The reader's own bounds (docs/stapl-rules.md, "Bounds").
inline constexpr const char* kBound = "bound";
inline constexpr const char* kMoreProblems = "more-problems";

// Runtime faults.
inline constexpr const char* kIndexOutOfBounds = "index-out-of-bounds";
inline constexpr const char* kIntegerOverflow = "integer-overflow";
inline constexpr const char* kDivisionByZero = "division-by-zero";
inline constexpr const char* kStackDepth = "stack-depth";
inline constexpr const char* kBadValue = "bad-value";
inline constexpr const char* kUnknownAction = "unknown-action";
// The bounds of a play (PlayLimits).
inline constexpr const char* kClockLimit = "clock-limit";
inline constexpr const char* kStepLimit = "step-limit";
inline constexpr const char* kTimeLimit = "time-limit";
inline constexpr const char* kOutputLimit = "output-limit";
// Runtime faults from players in the field (slice-order and log2-exact also fault at run time when
// their values are not known at load time).
inline constexpr const char* kForRange = "for-range";

}  // namespace stapl::rule
