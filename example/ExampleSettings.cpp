// The example's settings: command line, environment and defaults; the web-address check.
#include "example/ExampleSettings.h"

#include <cctype>
#include <cstdlib>

namespace kd {

namespace {

// A variable that is set but empty comes back as an empty string, not as nothing, so it still
// replaces the default.
std::optional<std::string> ProcessEnv(const char* name) {
  if (const char* v = std::getenv(name)) return std::string(v);
  return std::nullopt;
}

// compare clamps the range to the length of s, so an s shorter than prefix simply compares unequal
// and needs no length check first.
bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: tolower has undefined behaviour for negative values, which
  // bytes above 0x7F become where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TExampleCommand ParseExampleCommand(
    const std::vector<std::string>& Args,
    const std::function<std::optional<std::string>(const char*)>& GetEnv) {
  TExampleCommand cmd;
  // The environment is applied before the argument loop, so a later option overwrites its value;
  // that order alone gives the command line precedence.
  const auto env = GetEnv ? GetEnv : ProcessEnv;
  if (auto v = env("KELDOC_SITE_LINK_TEXT")) cmd.Settings.SiteLinkText = *v;
  if (auto v = env("KELDOC_SITE_URL")) cmd.Settings.SiteUrl = *v;

  struct Option {
    const char* Name;
    std::string* Target;
  } const options[] = {{"--site-link-text", &cmd.Settings.SiteLinkText},
                       {"--site-url", &cmd.Settings.SiteUrl},
                       {"--screenshot", &cmd.ScreenshotFile},
                       {"--form", &cmd.FormFile}};
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    if (a == "--help" || a == "-h") {
      cmd.Help = true;
      continue;
    }
    const Option* match = nullptr;
    std::string value;
    bool hasValue = false;
    for (const Option& o : options) {
      const std::string name = o.Name;
      if (a == name) {
        match = &o;
        if (i + 1 < Args.size()) {
          // The next argument is taken whatever it looks like: "--form --help" names a file
          // "--help" and does not ask for help.
          value = Args[++i];
          hasValue = true;
        }
        break;
      }
      // Requiring the "=" keeps "--formx" from matching "--form". Only the first "=" separates, so
      // "--form=a=b" yields "a=b".
      if (StartsWith(a, name + "=")) {
        match = &o;
        value = a.substr(name.size() + 1);
        hasValue = true;
        break;
      }
    }
    if (!match) {
      cmd.Error = "unknown argument \"" + a + "\"";
      return cmd;
    }
    // An empty file name is refused because an empty field means that the option was not given.
    // The two site settings do accept an empty value.
    const bool isFile = match->Target == &cmd.ScreenshotFile || match->Target == &cmd.FormFile;
    if (!hasValue || (isFile && value.empty())) {
      cmd.Error = std::string(match->Name) + " needs a value";
      return cmd;
    }
    *match->Target = value;
  }
  return cmd;
}

std::string ExampleUsage() {
  return "usage: example [--site-link-text TEXT] [--site-url URL] [--form FILE] "
         "[--screenshot FILE]\n"
         "  --site-link-text TEXT  text of the link lines (environment KELDOC_SITE_LINK_TEXT)\n"
         "  --site-url URL         http or https address the links open (KELDOC_SITE_URL)\n"
         "  --form FILE            read the window description from FILE instead of the\n"
         "                         stored one (to try out changes to it)\n"
         "  --screenshot FILE      render the window once into the PNG file FILE and exit\n";
}

bool IsWebAddress(const std::string& Address) {
  // Bytes above 0x7F pass, so an address containing UTF-8 text is not refused here.
  for (unsigned char c : Address)
    if (c <= ' ' || c == 0x7F) return false;
  const std::string lower = Lower(Address);
  size_t hostStart = 0;
  if (StartsWith(lower, "http://"))
    hostStart = 7;
  else if (StartsWith(lower, "https://"))
    hostStart = 8;
  else
    return false;
  // The authority runs to the first '/', '?' or '#'; without user information and port it is
  // the host, which must not be empty.
  const size_t end = Address.find_first_of("/?#", hostStart);
  std::string authority =
      Address.substr(hostStart, end == std::string::npos ? end : end - hostStart);
  // Cutting at the last '@' and then at the first ':' turns "user:pw@host:80" into "host". The
  // user part must go first, or its own colon would end the text too early.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');  // an IPv6 literal
    // A bracketed host is handled before the port because it contains colons itself. close > 1
    // refuses the empty "[]".
    return close != std::string::npos && close > 1;
  }
  if (const size_t colon = authority.find(':'); colon != std::string::npos) authority.erase(colon);
  return !authority.empty();
}

}  // namespace kd
