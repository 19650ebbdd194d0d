/*
 * Checks the XML tool's reading-limit options across the commands that read documents: each case
 * holds a document that a lowered limit stops and a higher one lets through. The parameterised
 * test runs every case against check, validate, canon and xpath with and without --external,
 * inserting the option right after the command words and, for xpath, adding an expression after
 * the file. A second test checks that values which are not whole numbers are usage errors with
 * status 2.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/xml_tool.h"
#include "tests/support/temp_folder.h"

namespace velmora::testing {
namespace {

// Message is searched for in the output and error text together.
struct TLimitCase {
  const char* Option;
  std::string Document;
  const char* Below; // a value the document exceeds
  const char* Enough;
  const char* Message;
};

// Wraps content in a document whose internal subset declares a as text-only, followed by the given
// declarations.
std::string Declared(const std::string& declarations, const std::string& content) {
  return "<!DOCTYPE a [<!ELEMENT a (#PCDATA)>" + declarations + "]><a>" + content + "</a>";
}

// 1100 KB of text is over 1 MB but under 2 MB; in the depth case &e1; reaches e3 through two
// nested references, so depth 1 stops and depth 2 reads.
const TLimitCase kCases[] = {
    {"--max-source-mb", Declared("", std::string(1100 * 1024, 'x')), "1", "2",
     "Source too large: a document may have at most 1 MB."},
    // 40,000 units from one reference: far more than the few nodes' allowance.
    {"--max-expansion",
     Declared("<!ENTITY e1 '0123456789012345678901234567890123456789'>"
              "<!ENTITY e2 '&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;'>"
              "<!ENTITY e3 '&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;'>"
              "<!ENTITY e4 '&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;'>",
              "&e4;"),
     "10000", "100000", "(expansion limit reached)"},
    {"--max-entity-depth",
     Declared("<!ENTITY e1 '&e2;'><!ENTITY e2 '&e3;'><!ENTITY e3 'x'>", "&e1;"), "1", "2",
     "(expansion limit reached)"},
    {"--max-pe-expansion", Declared("<!ENTITY % p \"<!ENTITY x 'yyyyyyyyyy'>\"> %p;", ""), "10",
     "100", "(Parameter-entity expansion limit reached.)"},
};

class LimitOptions : public ::testing::TestWithParam<TLimitCase> {};

// Each command that reads documents stops at the lowered limit with its message, and reads
// the same document when the limit leaves room.
TEST_P(LimitOptions, StopTheReadingWhereTheyAreSet) {
  const TLimitCase& c = GetParam();
  TTempFolder folder;
  folder.WriteFile("doc.xml", c.Document);
  const std::vector<std::vector<NarrowString>> commands = {
      {"check"}, {"validate"}, {"canon"}, {"xpath"}, {"xpath", "--external"}};
  for (const std::vector<NarrowString>& command : commands) {
    for (const char* value : {c.Below, c.Enough}) {
      std::vector<NarrowString> arguments = command;
      // The option and its value go right after the command word, ahead of any further command
      // words and the file.
      arguments.insert(arguments.begin() + 1, {c.Option, value});
      arguments.push_back(folder.File("doc.xml"));
      if (command[0] == "xpath") {
        arguments.push_back("count(/a)");
      }
      std::ostringstream out, err;
      const int status = RunXmlTool(arguments, out, err);
      const bool stopped = (out.str() + err.str()).find(c.Message) != std::string::npos;
      const bool below = value == c.Below;
      // A stopped read ends with status 1, a read the limit allows with 0.
      EXPECT_EQ(status, below ? 1 : 0) << command[0] << ' ' << value << '\n'
                                       << out.str() << err.str();
      EXPECT_EQ(stopped, below) << command[0] << ' ' << value << '\n' << out.str() << err.str();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(XmlTool, LimitOptions, ::testing::ValuesIn(kCases));

TEST(XmlTool, LimitOptionsWantWholeNumbers) {
  // Empty, letters, a negative value, trailing letters, and a number too large for the limit are
  // each refused.
  for (const char* value : {"", "x", "-1", "12x", "99999999999999999999"}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunXmlTool({"check", "--max-expansion", value, "doc.xml"}, out, err), 2) << value;
    EXPECT_NE(err.str().find("--max-expansion wants a whole number"), std::string::npos);
  }
}

} // namespace
} // namespace velmora::testing
