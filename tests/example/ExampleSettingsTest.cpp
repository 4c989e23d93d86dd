// The example's settings: defaults, environment, command line and their precedence, usage
// errors, and which addresses count as web addresses.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "example/ExampleSettings.h"

namespace kd {
namespace {

// Runs the example's command parser on argument lists and environments built in memory, so the
// process's own variables play no part. Parse wraps a map as the lookup function that
// ParseExampleCommand expects, and the tests then read the returned settings, file names, help
// flag or error text. Address checks call IsWebAddress directly, apart from one on the default
// URL. The tables hold one situation per row, so a new rule usually means a new row.
TExampleCommand Parse(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}) {
  return ParseExampleCommand(args, [&](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    // A name missing from the map gives nullopt, which differs from a variable that is set to an
    // empty string.
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

TEST(ExampleSettings, DefaultsAreAValidReservedAddress) {
  const TExampleCommand cmd = Parse({});
  EXPECT_EQ(cmd.Settings.SiteLinkText, "keldoc.example.org");
  EXPECT_EQ(cmd.Settings.SiteUrl, "https://keldoc.example.org/");
  EXPECT_TRUE(IsWebAddress(cmd.Settings.SiteUrl));
  EXPECT_TRUE(cmd.Error.empty());
  EXPECT_TRUE(cmd.ScreenshotFile.empty());
  EXPECT_TRUE(cmd.FormFile.empty());
}

TEST(ExampleSettings, CommandLineOverEnvironmentOverDefault) {
  // Both variables differ from the defaults and from the command line values, so a result shows
  // which source it came from.
  const std::map<std::string, std::string> env = {{"KELDOC_SITE_URL", "https://env.test/"},
                                                  {"KELDOC_SITE_LINK_TEXT", "env.test"}};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool useEnv;
    std::string text, url;
  } cases[] = {
      {"environment", {}, true, "env.test", "https://env.test/"},
      {"separate values",
       {"--site-url", "http://a.test/x", "--site-link-text", "a.test"},
       true,
       "a.test",
       "http://a.test/x"},
      {"joined values",
       {"--site-url=https://b.test", "--site-link-text=b b"},
       false,
       "b b",
       "https://b.test"},
      {"last one wins",
       {"--site-url=https://c.test", "--site-url", "https://d.test"},
       true,
       "env.test",
       "https://d.test"},
      {"empty text is allowed", {"--site-link-text="}, false, "", "https://keldoc.example.org/"},
  };
  // Link text and URL are resolved separately: in "last one wins" the URL comes from the second
  // --site-url while the text, absent from the arguments, still comes from the environment.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TExampleCommand cmd =
        Parse(c.args, c.useEnv ? env : std::map<std::string, std::string>{});
    EXPECT_EQ(cmd.Error, "");
    EXPECT_EQ(cmd.Settings.SiteLinkText, c.text);
    EXPECT_EQ(cmd.Settings.SiteUrl, c.url);
  }
}

TEST(ExampleSettings, FilesHelpAndUsageErrors) {
  TExampleCommand cmd = Parse({"--screenshot", "out.png", "--form=f.kdform"});
  EXPECT_EQ(cmd.ScreenshotFile, "out.png");
  EXPECT_EQ(cmd.FormFile, "f.kdform");
  EXPECT_TRUE(Parse({"--help"}).Help);

  // An empty value after "=" counts as missing for the two file options, although an empty link
  // text is accepted above. For "--colour red" the message names the option, not the word after
  // it.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--site-url"}, "--site-url needs a value"},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--screenshot="}, "--screenshot needs a value"},
      {{"--form="}, "--form needs a value"},
      {{"--colour", "red"}, "unknown argument \"--colour\""},
      {{"extra"}, "unknown argument \"extra\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.args).Error, c.error) << c.args[0];
}

TEST(ExampleSettings, WebAddresses) {
  struct Case {
    const char* address;
    bool web;
  } cases[] = {
      {"https://keldoc.example.org/", true},
      {"http://example.org", true},
      {"HTTPS://Example.ORG/Path?q=1#f", true},
      {"https://user@example.org:8080/", true},
      {"http://[::1]:8080/", true},
      {"https://", false},
      {"https:///path", false},
      {"https://:80/", false},
      {"http://[]/", false},
      {"example.org", false},
      {"//example.org/", false},
      {"ftp://example.org/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.org", false},
      {"https://exa mple.org/", false},
      {"https://example.org/\n", false},
      {" https://example.org/", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << '"' << c.address << '"';
}

}  // namespace
}  // namespace kd
