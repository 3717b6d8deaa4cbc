#pragma once
// Text helpers of the host's base library.
#include <string>

// Splits text in place into at most maxCount words separated by blanks (spaces, tabs, line ends).
// words must have room for maxCount pointers; *count receives the number of words found.
// Returns 0, or 1 when words were left over because maxCount was reached.
int ArgsParse(char* text, int maxCount, int* count, char** words);
// 0 when equal (case-sensitive).
int ZelvoCmp(const char* a, const char* b);
// 0 when the first count characters are equal.
int ZelvoNCmp(const char* a, const char* b, int count);
// Decimal value of the leading digits (optional sign); 0 when there are none.
int ZelvoAToI(const char* text);
// The C white-space characters: the blanks that ZelvoTrim removes unless told otherwise.
constexpr const char* kZelvoWhiteSpace = " \t\n\v\f\r";
// text without its leading and trailing characters of blanks; empty when text has no other.
std::string ZelvoTrim(const std::string& text, const char* blanks = kZelvoWhiteSpace);
