/*
 * Checks the content-model checker against a table of models, each paired with the fault kind it
 * should raise (0 when accepted) and the snippet that fault should point at. One parameterized
 * test passes each model to TestContentModel with a new TSignalFault and compares both fields,
 * converting the snippet to UTF-8 first. Two instantiations split the accepted inputs from the
 * refused ones. A separate test builds nested groups to probe the depth bound at
 * kMaxContentModelDepth, one level past it and far past it.
 */
#include "xml/dtd/element_cm_tokenizer.h"

#include <gtest/gtest.h>

#include "dom/parse_errors.h"

namespace velmora::testing {
namespace {

struct TModelCase {
  std::u16string_view Model;
  int Kind; // 0: accepted
  // The token the fault points at; empty where the model ends before any offending token, as with
  // "(a" or the empty text.
  std::string_view Snippet;
};

// Lets gtest print a failing case by its model text, narrowed from UTF-16.
void PrintTo(const TModelCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(WideToNarrow(c.Model));
}

class ContentModels : public ::testing::TestWithParam<TModelCase> {};

TEST_P(ContentModels, AcceptExactlyTheProductionsOfXml) {
  TSignalFault fault;
  TestContentModel(GetParam().Model, fault);
  EXPECT_EQ(fault.Kind, GetParam().Kind);
  // The snippet is compared as UTF-8, so expected snippets can be narrow literals, including the
  // multi-byte one for the lone surrogate.
  EXPECT_EQ(WideToUtf8(fault.Snippet), GetParam().Snippet);
}

// EMPTY and ANY stand alone, with optional surrounding space. #PCDATA is accepted only as the
// first member of a group, and once names follow it the group needs a trailing '*'.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ContentModels,
    ::testing::Values(TModelCase{u"EMPTY", 0, ""}, TModelCase{u" ANY ", 0, ""},
                      TModelCase{u"(#PCDATA)", 0, ""}, TModelCase{u"( #PCDATA )*", 0, ""},
                      TModelCase{u"(#PCDATA|a|b:c)*", 0, ""}, TModelCase{u"(a)", 0, ""},
                      TModelCase{u"(a,(b|c)*,d?)+", 0, ""}, TModelCase{u"((a|b),c*)?", 0, ""},
                      TModelCase{u"( a | b+ | (c , d) )", 0, ""},
                      // Inside parentheses the keywords are element names.
                      TModelCase{u"(ANY|EMPTY)", 0, ""}));

// Where the text ends before the model is well formed, as in "(a", "(#PCDATA|a)" or the empty
// text, the snippet is empty. Otherwise it is the first token that cannot follow what came before,
// such as the ',' that mixes separators in "(a|b,c)".
INSTANTIATE_TEST_SUITE_P(
    Refused, ContentModels,
    ::testing::Values(
        TModelCase{u"ANY ANY", ekMisplacedAny, "ANY"}, TModelCase{u"(a) ANY", ekMisplacedAny, "ANY"},
        TModelCase{u"ANY (a)", ekMisplacedAny, "ANY"},
        TModelCase{u"EMPTY*", ekMisplacedEmpty, "EMPTY"},
        TModelCase{u"(a|#PCDATA)*", ekMisplacedPCData, "#PCDATA"},
        TModelCase{u"((#PCDATA))", ekMisplacedPCData, "#PCDATA"},
        TModelCase{u"#PCDATA", ekMisplacedPCData, "#PCDATA"},
        TModelCase{u"(#PCDATA|a)", ekInvalidContentModel, ""},
        TModelCase{u"(#PCDATA|a)+", ekInvalidContentModel, "+"},
        TModelCase{u"(#PCDATA,a)*", ekInvalidContentModel, ","},
        TModelCase{u"(#PCDATA|(a))*", ekInvalidContentModel, "("},
        TModelCase{u"(a|b,c)", ekInvalidContentModel, ","},
        TModelCase{u"()", ekInvalidContentModel, ")"},
        TModelCase{u"(a,)", ekInvalidContentModel, ")"}, TModelCase{u"(a", ekInvalidContentModel, ""},
        TModelCase{u"(a))", ekInvalidContentModel, ")"}, TModelCase{u"a", ekInvalidContentModel, "a"},
        TModelCase{u"(a)**", ekInvalidContentModel, "*"},
        // Occurrence indicators follow their particle directly.
        TModelCase{u"(a *)", ekInvalidContentModel, "*"},
        TModelCase{u"(a) +", ekInvalidContentModel, "+"}, TModelCase{u"", ekInvalidContentModel, ""},
        // Characters that start no token are refused; a lone surrogate is no character.
        TModelCase{u"(a|$b)", ekInvalidContentSpecChar, "$"},
        TModelCase{u"(#PCDAT)", ekInvalidContentSpecChar, "#"},
        TModelCase{u"(a|\xD800)", ekInvalidCharacter, "\xEF\xBF\xBD"}));

std::u16string Nested(size_t depth) {
  // Nested(2) gives "((a))": depth opening brackets, one name, then as many closing ones.
  std::u16string model(depth, u'(');
  model += u"a";
  model.append(depth, u')');
  return model;
}

// Models nest at most kMaxContentModelDepth deep; a million nested groups are refused
// without recursion.
TEST(ContentModel, NestingIsBounded) {
  TSignalFault fault;
  TestContentModel(Nested(kMaxContentModelDepth), fault);
  EXPECT_EQ(fault.Kind, ekNone);
  // One level past the bound is refused with the general content-model kind, not with a kind of
  // its own.
  TestContentModel(Nested(kMaxContentModelDepth + 1), fault);
  EXPECT_EQ(fault.Kind, ekInvalidContentModel);
  // Two million brackets long, and refused with the same kind as one level over the bound.
  TestContentModel(Nested(1000000), fault);
  EXPECT_EQ(fault.Kind, ekInvalidContentModel);
}

} // namespace
} // namespace velmora::testing
