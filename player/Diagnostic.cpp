#include "StaplPlayer.h"

namespace stapl {

std::string Diagnostic::ToString() const
{
    std::string text = file;
    if (line > 0)
        text += ":" + std::to_string(line);
    return text + ": " + message + " [" + rule + "]";
}

}  // namespace stapl
