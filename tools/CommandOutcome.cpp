#include "CommandOutcome.h"

#include <utility>

namespace gadrotool {

CommandOutcome Succeeded() { return CommandOutcome{}; }

CommandOutcome Failed(int status) {
  CommandOutcome outcome;
  outcome.status = status;
  return outcome;
}

CommandOutcome Failed(int status, std::string lead, ErrorRecord error) {
  CommandOutcome outcome = Failed(status);
  outcome.error = std::move(error);
  outcome.lead = std::move(lead);
  return outcome;
}

CommandOutcome WithDocument(CommandOutcome outcome, Json document) {
  outcome.document = [document = std::move(document)] { return document; };
  return outcome;
}

}  // namespace gadrotool
