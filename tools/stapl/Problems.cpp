#include "Problems.h"

#include "Bounds.h"
#include "Rules.h"

namespace stapl {

void Problems::Add(int line, const char* rule, std::string message)
{
    if (listed_.size() < bound::kProblems)
        listed_.push_back({fileName_, line, rule, std::move(message)});
    else
        ++unlisted_;
}

void Problems::MoveTo(std::vector<Diagnostic>& errors)
{
    errors.insert(errors.end(), std::make_move_iterator(listed_.begin()), std::make_move_iterator(listed_.end()));
    if (unlisted_ > 0) {
        Diagnostic more{fileName_, 0, rule::kMoreProblems,
                        std::to_string(unlisted_) + " more problem" + (unlisted_ == 1 ? "" : "s") +
                            " not listed: a load lists the first " + std::to_string(bound::kProblems)};
        more.unlisted = unlisted_;
        errors.push_back(std::move(more));
    }
    listed_.clear();
    unlisted_ = 0;
}

}  // namespace stapl
