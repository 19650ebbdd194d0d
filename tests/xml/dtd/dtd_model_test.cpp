// The DTD model: how far declarations are read, what they become, and the recursion check.

#include <gtest/gtest.h>

#include <chrono>

#include "dom/dom_exceptions.h"
#include "dom/parse_errors.h"
#include "tests/xml/parsed_document.h"

namespace velmora::testing {
namespace {

// Pairs a whole document with the preparation status its DTD model should report after parsing.
struct TPrepCase {
  const char* Text;
  TDtdPrepStatus Status;
};

void PrintTo(const TPrepCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.Text));
}

class PrepStatus : public ::testing::TestWithParam<TPrepCase> {};

TEST_P(PrepStatus, FollowsWhatWasRead) {
  TParsedDocument parsed(GetParam().Text);
  ASSERT_NE(parsed.Document, nullptr);
  EXPECT_EQ(parsed.Model().PrepStatus(), GetParam().Status) << GetParam().Text;
}

// The status follows how much was read. Declarations in an internal subset alone give psComplete,
// and an external subset left unread gives psExtSubsetUnread. A doctype that declares nothing
// gives psNoDeclarations, and no doctype gives psUnprepared. An unread external parameter entity
// gives psIncomplete unless the document is standalone, which makes it psExtSubsetUnread.
INSTANTIATE_TEST_SUITE_P(
    Documents, PrepStatus,
    ::testing::Values(TPrepCase{"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", psComplete},
                      TPrepCase{"<!DOCTYPE a SYSTEM 'a.dtd' [<!ELEMENT a ANY>]><a/>",
                                psExtSubsetUnread},
                      TPrepCase{"<!DOCTYPE a SYSTEM 'a.dtd'><a/>", psNoDeclarations},
                      TPrepCase{"<!DOCTYPE a []><a/>", psNoDeclarations},
                      TPrepCase{"<a/>", psUnprepared},
                      TPrepCase{"<!DOCTYPE a [<!ENTITY % p SYSTEM 'p.ent'>%p;<!ELEMENT a ANY>]>"
                                "<a/>",
                                psIncomplete},
                      TPrepCase{"<?xml version='1.0' standalone='yes'?><!DOCTYPE a [<!ENTITY % p "
                                "SYSTEM 'p.ent'>%p;<!ELEMENT a ANY>]><a/>",
                                psExtSubsetUnread}));

TEST(DtdModel, DeclarationsAfterAnUnreadParameterEntityCountOnlyWhenStandalone) {
  // Each of the four kinds of declaration follows the reference to p, whose text is external.
  const char* subset = "<!DOCTYPE a [<!ENTITY % p SYSTEM 'p.ent'>%p;<!ELEMENT a EMPTY>"
                       "<!ATTLIST a x CDATA 'd'><!ENTITY e 'v'><!NOTATION n SYSTEM 'n'>]><a/>";
  TParsedDocument skipped(subset);
  ASSERT_NE(skipped.Document, nullptr);
  // Without a standalone declaration, none of the four reaches the model.
  EXPECT_EQ(skipped.Model().FindElementDecl(u"a"), nullptr);
  EXPECT_EQ(skipped.Model().FindAttributeDecl(u"a", u"x"), nullptr);
  EXPECT_EQ(skipped.Model().FindEntityDecl(u"e"), nullptr);
  EXPECT_EQ(skipped.Model().FindNotationDecl(u"n"), nullptr);
  // The same subset with standalone='yes' in front; now the declarations after the reference reach
  // the model.
  TParsedDocument standalone(std::string("<?xml version='1.0' standalone='yes'?>") + subset);
  ASSERT_NE(standalone.Document, nullptr);
  EXPECT_NE(standalone.Model().FindElementDecl(u"a"), nullptr);
  EXPECT_NE(standalone.Model().FindNotationDecl(u"n"), nullptr);
}

TEST(DtdModel, TheFirstDeclarationHolds) {
  TParsedDocument parsed("<!DOCTYPE a [<!ATTLIST a x CDATA 'one'><!ATTLIST a x CDATA 'two'>"
                         "<!ENTITY e 'first'><!ENTITY e 'second'>]><a/>");
  ASSERT_NE(parsed.Document, nullptr);
  // The first attribute and entity declarations hold; each duplicate is reported and leaves the
  // model unchanged.
  EXPECT_EQ(parsed.Model().FindAttributeDecl(u"a", u"x")->DefaultValue(), u"one");
  EXPECT_EQ(parsed.Model().FindEntityDecl(u"e")->ReplacementText(), u"first");
  EXPECT_TRUE(parsed.Reported(ekDuplicateAttributeDecl));
  EXPECT_TRUE(parsed.Reported(ekDuplicateEntityDecl));
  // A second element declaration is a validity error: reported, and the reading goes on.
  TParsedDocument twice("<!DOCTYPE a [<!ELEMENT a ANY><!ELEMENT a EMPTY>]><a/>");
  ASSERT_NE(twice.Document, nullptr);
  EXPECT_TRUE(twice.Reported(ekDuplicateElementDecl));
  // ctAny shows that the first element declaration is the one kept.
  EXPECT_EQ(twice.Model().FindElementDecl(u"a")->ContentType(), ctAny);
}

// A content model as text: kinds c(hoice), s(equence), names, and frequencies.
WideString Shape(const TDtdContentModel* model) {
  // Frequency() indexes this table directly, so it must lie in 0 to 3; a frequency of 3 prints
  // '*'.
  static const char16_t* const kFrequency[] = {u"", u"?", u"+", u"*"};
  // Leaves print as name and indicator, and groups recurse into their sub-models, so
  // "(a,(b|c)*,d?)+" prints as "s(a c(b c)* d?)+".
  if (model->Kind() == cmElement) {
    return model->GetName() + kFrequency[model->Frequency()];
  }
  // Any kind other than a choice prints as a sequence.
  WideString shape = model->Kind() == cmChoice ? u"c(" : u"s(";
  for (int i = 0; i < model->SubModelCount(); ++i) {
    shape += (i ? u" " : u"") + Shape(model->SubModel(i));
  }
  return shape + u")" + kFrequency[model->Frequency()];
}

TEST(DtdModel, ContentModelsAreBuiltAsDeclared) {
  TParsedDocument parsed("<!DOCTYPE p [<!ELEMENT p (#PCDATA)><!ELEMENT q (#PCDATA|a|b)*>"
                         "<!ELEMENT r (a,(b|c)*,d?)+><!ELEMENT s EMPTY><!ELEMENT t ANY>]><p/>");
  ASSERT_NE(parsed.Document, nullptr);
  const TDtdModel& model = parsed.Model();
  // Pure #PCDATA becomes an empty choice, and mixed content keeps only its names, under '*'.
  EXPECT_EQ(Shape(model.FindElementDecl(u"p")->ContentModel()), u"c()");
  EXPECT_EQ(Shape(model.FindElementDecl(u"q")->ContentModel()), u"c(a b)*");
  EXPECT_EQ(Shape(model.FindElementDecl(u"r")->ContentModel()), u"s(a c(b c)* d?)+");
  EXPECT_EQ(model.FindElementDecl(u"r")->ContentType(), ctElementContent);
  EXPECT_EQ(model.FindElementDecl(u"q")->ContentType(), ctMixed);
  // EMPTY leaves the element with no model object at all.
  EXPECT_EQ(model.FindElementDecl(u"s")->ContentModel(), nullptr);
  EXPECT_EQ(model.FindElementDecl(u"t")->ContentType(), ctAny);
}

TEST(DtdModel, ObjectsKeepTheirRules) {
  TDtdModel model;
  TDtdEntityDecl* entity = nullptr;
  // A new declaration cannot take the predefined origin, and a name starting with a digit is
  // refused by the character rules.
  EXPECT_THROW(model.AddEntityDecl(u"x", u"v", entity, orPredefined, u"", u"", u"", u""),
               ENot_Supported_Err);
  EXPECT_THROW(model.AddEntityDecl(u"1x", u"v", entity, orInternal, u"", u"", u"", u""),
               EInvalid_Character_Err);
  // A fresh model already holds the predefined entities: amp is not removed, and lt's replacement
  // text is a character reference.
  EXPECT_FALSE(model.RemoveEntityDecl(u"amp"));
  EXPECT_EQ(model.FindEntityDecl(u"lt")->ReplacementText(), u"&#60;");
  TDtdElementDecl* a = nullptr;
  TDtdElementDecl* b = nullptr;
  model.AddElementDecl(u"a", ctElementContent, a, orInternal);
  model.AddElementDecl(u"b", ctElementContent, b, orInternal);
  // A model created by a belongs to a, so b refuses it. A model of element kind cannot be an
  // element's top-level model either.
  TDtdContentModel* sequence = a->CreateContentModel(u"", cmSequence);
  EXPECT_THROW(b->SetContentModel(sequence), ENot_Supported_Err);
  EXPECT_THROW(a->SetContentModel(a->CreateContentModel(u"x", cmElement)), ENot_Supported_Err);
  a->SetContentModel(sequence);
  // An attached model cannot be freed. SetContentModel(nullptr) detaches and returns it, and
  // FreeContentModel then frees it and sets the caller's pointer to null.
  EXPECT_THROW(a->FreeContentModel(sequence), EInuse_Err);
  EXPECT_EQ(a->SetContentModel(nullptr), sequence);
  a->FreeContentModel(sequence);
  EXPECT_EQ(sequence, nullptr);
  // Keys grow in the order of creation.
  TDtdEntityDecl* later = nullptr;
  model.AddEntityDecl(u"later", u"v", later, orInternal, u"", u"", u"", u"");
  // quot exists from the model's creation, so any declaration added afterwards must have a greater
  // key.
  EXPECT_GT(later->Key(), model.FindEntityDecl(u"quot")->Key());
}

// Whichever way reading a subset stops, a record says why and where.
struct TStopCase {
  const char* Text;
  int Kind; // the first record's
  // Passed to TParsedDocument with the text; false unless a case sets it.
  bool ReadExternal = false;
};

void PrintTo(const TStopCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.Text));
}

class SubsetStops : public ::testing::TestWithParam<TStopCase> {};

TEST_P(SubsetStops, WithARecordThatHasAPlace) {
  TParsedDocument parsed(GetParam().Text, GetParam().ReadExternal);
  ASSERT_FALSE(parsed.Kinds.empty());
  EXPECT_EQ(parsed.Kinds.front(), GetParam().Kind);
  // Each case puts the failing spot on the second line. This checks that the first record carries
  // the place in the subset, even for a recursion found only after the whole subset is read.
  EXPECT_EQ(parsed.Lines.front(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SubsetStops,
    ::testing::Values(
        // The tokenizer finds no declaration.
        TStopCase{"<!DOCTYPE a [\n<!FOO>]><a/>", ekInvalidMarkupDecl},
        // A declaration fails its own test.
        TStopCase{"<!DOCTYPE a [\n<!ENTITY e '&#0;'>]><a/>", ekInvalidCharRef},
        TStopCase{"<!DOCTYPE a [\n<!ENTITY e '&#x110000;'>]><a/>", ekInvalidCharRef},
        // The model refuses what was declared, once the subset is read.
        TStopCase{"<!DOCTYPE a [<!ENTITY a '&b;'>\n<!ENTITY b '&a;'>]><a/>", ekRecursiveEntity},
        // An error, not a fatal one, makes the subset fail too.
        TStopCase{"<!DOCTYPE a [<!ELEMENT a ANY>\n%p;]><a/>", ekUndeclaredPE, true}));

TEST(DtdModel, RecursionIsFoundAtAnyDistance) {
  TParsedDocument parsed("<!DOCTYPE a [<!ENTITY e '&e;'><!ENTITY f '&g;'><!ENTITY g '&f;'>"
                         "<!ENTITY h '&undeclared;&e2;'><!ENTITY e2 'x'>]><a/>");
  ASSERT_EQ(parsed.Document, nullptr); // 86 is fatal
  EXPECT_TRUE(parsed.Reported(ekRecursiveEntity));
  TDtdModel model;
  TDtdEntityDecl* decl = nullptr;
  // A fresh model in which neither "undeclared" nor e2 is declared.
  model.AddEntityDecl(u"h", u"&undeclared;&e2;", decl, orInternal, u"", u"", u"", u"");
  // CheckRecursion returns true when no cycle is found, as for a1 below, so undeclared names end a
  // path rather than fail it.
  EXPECT_TRUE(decl->CheckRecursion());
  // With e2 in the set passed to IsRecursionFree, the same declaration is no longer recursion
  // free.
  EXPECT_FALSE(decl->IsRecursionFree({u"e2"}));
}

// 40 pairs of entities give 2^40 paths, and a chain of 100,000 is as deep: both are answered
// at once.
TEST(DtdModel, RecursionCheckIsLinear) {
  TDtdModel model;
  TDtdEntityDecl* decl = nullptr;
  // Declared from level 40 down: ai and bi both hold "&a(i+1);&b(i+1);", so a1 and b1 hold
  // "&a2;&b2;". The paths from a1 double at every level, and a41 and b41 are never declared.
  for (int i = 40; i >= 1; --i) {
    const WideString next = u"&a" + NarrowToWide(std::to_string(i + 1)) + u";&b" +
                            NarrowToWide(std::to_string(i + 1)) + u";";
    model.AddEntityDecl(u"a" + NarrowToWide(std::to_string(i)), next, decl, orInternal, u"", u"",
                        u"", u"");
    model.AddEntityDecl(u"b" + NarrowToWide(std::to_string(i)), next, decl, orInternal, u"", u"",
                        u"", u"");
  }
  constexpr int kChain = 100000;
  for (int i = kChain; i >= 1; --i) {
    // c100000 refers back to c1, so all 100,000 entities form one cycle.
    const WideString next = i == kChain ? u"&c1;" : u"&c" + NarrowToWide(std::to_string(i + 1)) + u";";
    model.AddEntityDecl(u"c" + NarrowToWide(std::to_string(i)), next, decl, orInternal, u"", u"",
                        u"", u"");
  }
  const auto start = std::chrono::steady_clock::now();
  // a1 reaches every a and b entity yet meets no cycle, so the answer is true, and it must come
  // without walking each path.
  EXPECT_TRUE(model.FindEntityDecl(u"a1")->CheckRecursion());
  EXPECT_FALSE(model.FindEntityDecl(u"c1")->CheckRecursion()); // the chain closes on itself
  // Starting in the middle of the cycle finds it as well.
  EXPECT_FALSE(model.FindEntityDecl(u"c5000")->CheckRecursion());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
} // namespace velmora::testing
