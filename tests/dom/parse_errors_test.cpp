/*
 * Checks that an error's severity follows from its numeric kind alone, probing each edge between
 * the warning, error and fatal ranges. An error built from only a kind and two strings reports -1
 * for every start and end position, no DOM node and an empty source URI.
 */
#include "dom/parse_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ParseErrors, SeverityFollowsFromTheKind) {
  // Pairs sit on both sides of each range edge, so a shifted boundary fails here; 255 checks the
  // top of the range.
  const std::pair<int, TDomSeverity> cases[] = {{0, svWarning},   {5, svWarning},  {6, svError},
                                                {43, svError},    {44, svFatal},   {88, svWarning},
                                                // a stray character in a content model
                                                {109, svFatal},   {110, svFatal},  {151, svFatal},
                                                {152, svWarning}, {255, svWarning}};
  for (const auto& [kind, severity] : cases) {
    EXPECT_EQ(SeverityOf(static_cast<TXmlErrorType>(kind)), severity) << kind;
  }
  const TDomError error(ekInvalidCharacter, u"snippet", u"clue");
  EXPECT_EQ(error.Severity(), svFatal);
  for (int64_t value : {error.StartByte(), error.StartChar(), error.StartColumn(),
                        error.StartLine(), error.StartTabs(), error.EndByte(), error.EndChar(),
                        error.EndColumn(), error.EndLine(), error.EndTabs()}) {
    EXPECT_EQ(value, -1);
  }
  EXPECT_EQ(error.DomNode(), nullptr);
  EXPECT_EQ(error.SourceUri(), u"");
  // Built from a brace list that holds another error: the end line stays -1, and the last string
  // becomes the snippet.
  const TDomError copied({ekInvalidCharRef, &error, u"c", u"s"});
  EXPECT_EQ(copied.EndLine(), -1);
  EXPECT_EQ(copied.Snippet(), u"s");
}

} // namespace
} // namespace velmora
