// The example's own settings and its command line.
//
//   SiteLinkText  the text of the two link lines           default "keldoc.example.org"
//   SiteUrl       the address the links and pictures open   default "https://keldoc.example.org/"
//
// The defaults name a host under example.org, a domain reserved for documentation, so an
// unconfigured build never sends anyone to a real site. Each setting is taken from, in this
// order of precedence: the command line (--site-link-text TEXT, --site-url URL, or the
// --name=VALUE forms), the environment (KELDOC_SITE_LINK_TEXT, KELDOC_SITE_URL), the default.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kd {

struct TExampleSettings {
  std::string SiteLinkText = "keldoc.example.org";
  std::string SiteUrl = "https://keldoc.example.org/";
};

// What the command line asks for.
struct TExampleCommand {
  TExampleSettings Settings;
  std::string ScreenshotFile;  // --screenshot FILE: render the window once into FILE and exit
  std::string FormFile;        // --form FILE: read the window description from FILE instead
  bool Help = false;           // --help: print Usage() and exit
  std::string Error;           // a usage error (unknown option, missing value); empty when none
};

// Reads the settings from Args (without the program name) and the environment; GetEnv answers
// a variable's value or nothing (by default the process environment).
TExampleCommand ParseExampleCommand(
    const std::vector<std::string>& Args,
    const std::function<std::optional<std::string>(const char*)>& GetEnv = {});

// The command line summary printed by --help and after a usage error.
std::string ExampleUsage();

// Whether Address is an absolute http or https address with a host: a scheme of "http" or
// "https" (any letter case), "://", a host that is not empty, and no spaces or control
// characters anywhere.
bool IsWebAddress(const std::string& Address);

}  // namespace kd
