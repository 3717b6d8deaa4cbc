#pragma once
// "did you mean" for a misspelt name: an option, a job or chain key, a die, a family, a package, an
// action. The nearest candidate by edit distance (letter case ignored), when it is near enough to
// be a typo of the word.
#include <string>
#include <vector>

namespace gadrotool {

// The nearest candidate, or "" when none is near: at most one edit for a word of up to four
// characters, two up to eight, three beyond.
std::string NearestName(const std::string& word, const std::vector<std::string>& candidates);
// " (did you mean X?)" for the nearest candidate, or "".
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace gadrotool
