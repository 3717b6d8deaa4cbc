/*
 * Makes a cable from a string that names its kind, host and port. OpenCable splits off the kind at
 * the first colon and ParseAddress splits the rest, so a malformed string throws a CableError
 * before any connection is tried. The cable's constructor then connects.
 */
#include "Cable.h"
#include "RemoteBitbangCable.h"
#include "XvcCable.h"

#include <cstdlib>

namespace cable {

namespace {

const char* const kForms = "xvc:HOST:PORT or remote_bitbang:HOST:PORT";

struct Address {
    std::string host;
    std::string port;
};

// "HOST:PORT" or "[IPV6]:PORT".
Address ParseAddress(const std::string& cableString, const std::string& text)
{
    Address address;
    std::size_t colon = std::string::npos;
    // With "[::1]:2542", close is 4, the host becomes "::1" and the colon at 5 starts the port.
    // Without "]:" colon stays npos and the text is refused below.
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == ':') {
            address.host = text.substr(1, close - 1);
            colon = close + 1;
        }
    } else {
        // The last colon, so that colons before it stay in the host.
        colon = text.rfind(':');
        if (colon != std::string::npos)
            address.host = text.substr(0, colon);
    }
    if (colon == std::string::npos || address.host.empty())
        throw CableError("cable \"" + cableString + "\": no HOST:PORT (expected " + kForms + ")");
    address.port = text.substr(colon + 1);
    char* end = nullptr;
    const long port = std::strtol(address.port.c_str(), &end, 10);
    // The test of *end refuses trailing text such as "80x"; a number too large for long comes back
    // as LONG_MAX and fails the upper bound.
    if (address.port.empty() || *end != '\0' || address.port.front() == '-' || port < 1 || port > 65535)
        throw CableError("cable \"" + cableString + "\": port \"" + address.port + "\" is not a number from 1 to 65535");
    return address;
}

}  // namespace

std::unique_ptr<Cable> OpenCable(const std::string& cableString, std::chrono::milliseconds timeout)
{
    const std::size_t colon = cableString.find(':');
    // Without a colon this is the whole string, which the message then shows.
    const std::string kind = cableString.substr(0, colon);
    if (colon == std::string::npos || (kind != "remote_bitbang" && kind != "xvc"))
        throw CableError("cable \"" + cableString + "\": unknown kind \"" + kind + "\" (expected " + kForms + ")");
    const Address address = ParseAddress(cableString, cableString.substr(colon + 1));
    if (kind == "xvc")
        return std::make_unique<XvcCable>(address.host, address.port, timeout);
    return std::make_unique<RemoteBitbangCable>(address.host, address.port, timeout);
}

}  // namespace cable
