/*
 * Collects the diagnostics of one file up to a fixed bound, counts the rest, and hands both over
 * as one list that ends with a summary entry when some were left out.
 */
#include "Problems.h"

#include "Bounds.h"
#include "Rules.h"

namespace stapl {

void Problems::Add(int line, const char* rule, std::string message)
{
    // unlisted_ grows only once listed_ is full; the message itself is then dropped.
    if (listed_.size() < bound::kProblems)
        listed_.push_back({fileName_, line, rule, std::move(message)});
    else
        ++unlisted_;
}

Diagnostic MoreProblems(const std::string& fileName, std::size_t unlisted)
{
    Diagnostic more{fileName, 0, rule::kMoreProblems,
                    std::to_string(unlisted) + " more problem" + (unlisted == 1 ? "" : "s") +
                        " not listed: a load lists the first " + std::to_string(bound::kProblems)};
    more.unlisted = unlisted;
    return more;
}

void Problems::MoveTo(std::vector<Diagnostic>& errors)
{
    errors.insert(errors.end(), std::make_move_iterator(listed_.begin()), std::make_move_iterator(listed_.end()));
    if (unlisted_ > 0) errors.push_back(MoreProblems(fileName_, unlisted_));
    // The elements were moved from, so they are dropped; fileName_ stays for later problems.
    listed_.clear();
    unlisted_ = 0;
}

}  // namespace stapl
