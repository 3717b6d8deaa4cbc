// The problems one load finds: the first bound::kProblems are listed, the ones after them only
// counted, so that a file of faults costs no more than a page of messages.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "StaplPlayer.h"

namespace stapl {

class Problems {
public:
    explicit Problems(std::string fileName) : fileName_(std::move(fileName)) {}

    void Add(int line, const char* rule, std::string message);
    bool Empty() const { return listed_.empty(); }
    std::size_t Count() const { return listed_.size() + unlisted_; }
    const std::string& FileName() const { return fileName_; }
    // Appends the listed problems to errors, and when some were not listed one more problem that says
    // how many.
    void MoveTo(std::vector<Diagnostic>& errors);

private:
    std::string fileName_;
    std::vector<Diagnostic> listed_;
    std::size_t unlisted_ = 0;
};

// The problem that ends a list of the first bound::kProblems problems of a file: how many more were
// found (its unlisted field counts them).
Diagnostic MoreProblems(const std::string& fileName, std::size_t unlisted);

}  // namespace stapl
