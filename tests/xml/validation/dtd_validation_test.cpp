// The validation agent: what documents ask of it, entity expansion and its budget, and
// document validation with one valid and one invalid document per constraint.

#include <gtest/gtest.h>

#include "dom/element.h"
#include "dom/other_nodes.h"
#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "tests/support/temp_folder.h"
#include "tests/xml/parsed_document.h"

namespace velmora::testing {
namespace {

// One row of the normalization table: the declared type the value is normalized for, the raw
// attribute text, the error kind expected (0 when the call must succeed) and the expected
// normalized text.
struct TNormalizeCase {
  TDtdAttrType Type;
  const char16_t* Value;
  int Kind;
  const char16_t* Result;
};

// GoogleTest calls this overload to name a failing row: the attribute type as its number, then the
// raw value narrowed and quoted.
void PrintTo(const TNormalizeCase& c, std::ostream* out) {
  *out << static_cast<int>(c.Type) << ' ' << ::testing::PrintToString(WideToNarrow(c.Value));
}

class Normalization : public ::testing::TestWithParam<TNormalizeCase> {};

// The subset gives every row something to refer to. e's literal holds a tab through a character
// reference. n doubles e. lt2 reaches '<' only through a second round of character-reference
// expansion. ext is an external parsed entity. un is an unparsed entity with its notation n.
TEST_P(Normalization, ExpandsDeclaredEntitiesAndCollapsesAllButCData) {
  TParsedDocument parsed("<!DOCTYPE a [<!ENTITY e ' x&#9;y '><!ENTITY n '&e;&e;'>"
                         "<!ENTITY lt2 '&#38;#60;'><!ENTITY ext SYSTEM 'x.ent'>"
                         "<!ENTITY un SYSTEM 'x' NDATA n><!NOTATION n SYSTEM 'n'>]><a/>");
  ASSERT_NE(parsed.Document, nullptr);
  const TNormalizeCase& c = GetParam();
  // Both outputs are preset to values no row expects. A passing row therefore shows the call wrote
  // the kind, and on error cleared the result, since error rows expect an empty string.
  TXmlErrorType kind = ekUnsupportedVersion; // any kind the call must overwrite
  WideString result = u"junk";
  parsed.Agent().NormalizeAttributeValue(c.Value, c.Type, kind, result);
  EXPECT_EQ(kind, c.Kind) << WideToNarrow(c.Value);
  EXPECT_EQ(result, c.Result) << WideToNarrow(c.Value);
}

// Worked rows: e's replacement text is " x<tab>y ", and its white space turns into spaces, so "
// a&e;b " gives " a x y b ". &n; joins two copies of e, which leaves two spaces where they meet.
// Every non-CDATA type also trims the ends and collapses runs, so "  x   y " gives "x y". The
// error rows expect one kind each and an empty result.
INSTANTIATE_TEST_SUITE_P(
    EveryType, Normalization,
    ::testing::Values(
        // White space of a replacement text becomes spaces; a character reference in the
        // value itself stays what it is.
        TNormalizeCase{atCData, u" a&e;b ", 0, u" a x y b "},
        TNormalizeCase{atCData, u"&n;", 0, u" x y  x y "},
        TNormalizeCase{atCData, u"a&#9;b", 0, u"a\tb"},
        TNormalizeCase{atCData, u"a&lt;b&amp;c", 0, u"a<b&c"},
        TNormalizeCase{atCData, u"&lt2;", 0, u"<"}, // '<' through a character reference
        TNormalizeCase{atNmTokens, u"  x   y ", 0, u"x y"},
        TNormalizeCase{atNmToken, u" &e; ", 0, u"x y"},
        TNormalizeCase{atId, u"\tid\n", 0, u"id"},
        TNormalizeCase{atIdRef, u" r ", 0, u"r"}, TNormalizeCase{atIdRefs, u" r  s ", 0, u"r s"},
        TNormalizeCase{atEntity, u" un ", 0, u"un"},
        TNormalizeCase{atEntities, u"un  un", 0, u"un un"},
        TNormalizeCase{atNotation, u" n ", 0, u"n"},
        // The well-formedness constraints on references.
        TNormalizeCase{atCData, u"&undeclared;", ekUndeclaredEntityWf, u""},
        TNormalizeCase{atCData, u"&ext;", ekExternalEntityInAttribute, u""},
        TNormalizeCase{atCData, u"&un;", ekExternalEntityInAttribute, u""},
        TNormalizeCase{atCData, u"a<b", ekLessThanInAttributeValue, u""},
        TNormalizeCase{atCData, u"&#0;", ekInvalidCharRef, u""},
        TNormalizeCase{atCData, u"&e", ekEntityRefWithoutSemicolon, u""}));

// One document answers the agent's lookups for both declared and undeclared names.
TEST(ValidationAgent, AnswersFromTheDeclarations) {
  TParsedDocument parsed("<!DOCTYPE a [<!ELEMENT a (b)*><!ELEMENT b (#PCDATA)>"
                         "<!ATTLIST b t NMTOKENS 'x  y' i ID #IMPLIED r CDATA #REQUIRED>]>"
                         "<a> <b r=''/> </a>");
  ASSERT_NE(parsed.Document, nullptr);
  TDtdValidationAgent& agent = parsed.Agent();
  EXPECT_EQ(agent.AttributeType(u"b", u"t"), atNmTokens);
  // An attribute with no declaration is reported as CDATA, and an element with no declaration as
  // ANY. Neither lookup fails.
  EXPECT_EQ(agent.AttributeType(u"b", u"undeclared"), atCData);
  EXPECT_EQ(agent.ContentType(u"a"), ctElementContent);
  EXPECT_EQ(agent.ContentType(u"undeclared"), ctAny);
  auto* root = parsed.Document->documentElement();
  // The first child of a is the blank text before b. Because a has element content, that text is
  // flagged as ignorable white space.
  EXPECT_TRUE(static_cast<TDomText*>(root->firstChild())->isWhitespaceInElementContent());
  // The builder adds no defaults; the agent adds them unspecified, normalized.
  auto* b = static_cast<TDomElement*>(root->firstChild()->nextSibling());
  EXPECT_FALSE(b->hasAttribute(u"t"));
  // Returns true because t's default is well formed. The default "x  y" is NMTOKENS, so it
  // collapses to "x y".
  EXPECT_TRUE(agent.AddDefaultAttributes(b));
  EXPECT_FALSE(b->getAttributeNode(u"t")->specified());
  EXPECT_EQ(b->getAttributeNormalizedValue(u"t"), u"x y");
  // i is #IMPLIED and has no default, so nothing is added for it.
  EXPECT_FALSE(b->hasAttribute(u"i"));
}

// GetReplacementText returns an entity's text unexpanded and reports through its return value and
// its external flag.
TEST(ValidationAgent, ReplacementTextsAndTheirKinds) {
  TParsedDocument parsed("<!DOCTYPE a SYSTEM 'none.dtd' [<!ENTITY e 'v&f;'><!ENTITY f 'w'>"
                         "<!ENTITY un SYSTEM 'x' NDATA n>]><a/>");
  ASSERT_NE(parsed.Document, nullptr);
  TDtdValidationAgent& agent = parsed.Agent();
  WideString text;
  uint64_t key = 0;
  bool external = false;
  // Success returns 0. The nested reference &f; stays in the text as written, and an internal
  // entity leaves external false.
  EXPECT_EQ(agent.GetReplacementText(u"e", text, key, external), 0);
  EXPECT_EQ(text, u"v&f;");
  EXPECT_FALSE(external);
  // The external subset may declare it: not standalone, so only an error.
  EXPECT_EQ(agent.GetReplacementText(u"nothing", text, key, external), ekUndeclaredEntity);
  // An unparsed entity cannot be referenced as text. The call returns ekUnparsedEntityReference
  // and still sets external to true.
  EXPECT_EQ(agent.GetReplacementText(u"un", text, key, external), ekUnparsedEntityReference);
  EXPECT_TRUE(external);
  // A default may refer to entities declared before its declaration only: a fatal error
  // under the standalone rules, else an error.
  TParsedDocument later("<!DOCTYPE a [<!ATTLIST a x CDATA '&e;'><!ENTITY e 'v'>]><a/>");
  ASSERT_NE(later.Document, nullptr);
  WideString value;
  TXmlErrorType kind = ekNone;
  later.Agent().NormalizeDefaultValue(later.Model().FindAttributeDecl(u"a", u"x"), value, kind);
  EXPECT_EQ(kind, ekEntityDeclaredLaterWf);
  // The same subset behind an external subset is not standalone, so the late declaration is only a
  // validity error. AddDefaultAttributes returns false on it.
  TParsedDocument laterInvalid(
      "<!DOCTYPE a SYSTEM 'none.dtd' [<!ATTLIST a x CDATA '&e;'><!ENTITY e 'v'>]><a/>");
  ASSERT_NE(laterInvalid.Document, nullptr);
  EXPECT_FALSE(laterInvalid.Agent().AddDefaultAttributes(laterInvalid.Document->documentElement()));
  // kind still holds ekEntityDeclaredLaterWf from the previous call, so this check also shows the
  // call overwrites it.
  laterInvalid.Agent().NormalizeDefaultValue(
      laterInvalid.Model().FindAttributeDecl(u"a", u"x"), value, kind);
  EXPECT_EQ(kind, ekEntityDeclaredLater);
}

// e's replacement text holds an element wrapping a reference to f. bad opens an element it never
// closes. &lt; is predefined.
TEST(ValidationAgent, FillsEntityReferencesWithTheirContentReadOnly) {
  TParsedDocument parsed("<!DOCTYPE a [<!ENTITY e '<b>&f;</b>'><!ENTITY f 'text'>"
                         "<!ENTITY bad '<b>'>]><a>&e;&bad;&lt;</a>");
  ASSERT_NE(parsed.Document, nullptr);
  TDomElement* root = parsed.Document->documentElement();
  auto* e = static_cast<TDomEntityReference*>(root->firstChild());
  // Expansion builds e's children from its replacement text and fills the nested f reference in
  // the same pass. Every node it creates is read-only.
  EXPECT_EQ(parsed.Agent().ExpandEntityReference(e), 0);
  EXPECT_EQ(e->textContent(), u"text"); // the reference inside is filled too
  EXPECT_TRUE(e->firstChild()->isReadOnly());
  EXPECT_TRUE(e->firstChild()->firstChild()->isReadOnly());
  auto* bad = static_cast<TDomEntityReference*>(e->nextSibling());
  // A replacement text that does not parse as content gives ekMalformedReplacementText, and the
  // reference keeps no children.
  EXPECT_EQ(parsed.Agent().ExpandEntityReference(bad), ekMalformedReplacementText);
  EXPECT_FALSE(bad->hasChildNodes());
  // A copy fills its references again.
  auto* copy = static_cast<TDomElement*>(root->cloneNode(true));
  EXPECT_EQ(copy->textContent(), u"text<");
}

// Each expansion stops at its budget with ekRecursiveEntity and says why: a billion laughs
// fail at once in content, in attribute values and in defaults.
TEST(ValidationAgent, ExpansionHasABudget) {
  // l0 is a short literal. Each later lN holds ten references to its predecessor, so l9 would
  // expand to 10^9 copies of l0.
  std::string subset = "<!ENTITY l0 'lollollollollollollollollol'>";
  for (int i = 1; i <= 9; ++i) {
    std::string refs;
    for (int j = 0; j < 10; ++j) {
      refs += "&l" + std::to_string(i - 1) + ";";
    }
    subset += "<!ENTITY l" + std::to_string(i) + " '" + refs + "'>";
  }
  // The l9 reference appears three times, in a default, in an attribute value and in content, so
  // each expansion path meets the same budget.
  TParsedDocument parsed("<!DOCTYPE a [" + subset + "<!ATTLIST a d CDATA '&l9;'>]>" +
                         "<a v='&l9;'>&l9;</a>");
  ASSERT_NE(parsed.Document, nullptr);
  TDtdValidationAgent& agent = parsed.Agent();
  TDomElement* root = parsed.Document->documentElement();
  EXPECT_EQ(agent.ExpandEntityReference(static_cast<TDomEntityReference*>(root->firstChild())),
            ekRecursiveEntity);
  // FailureClue says why the last expansion stopped. Here it names the expansion limit, not a
  // cycle.
  EXPECT_EQ(agent.FailureClue(), TExpansionBudget::kExpansionLimitClue);
  // The failed expansion leaves the reference empty, not partly filled.
  EXPECT_FALSE(root->firstChild()->hasChildNodes());
  TXmlErrorType kind = ekNone;
  WideString value;
  agent.NormalizeAttributeValue(root->getAttribute(u"v"), atCData, kind, value);
  EXPECT_EQ(kind, ekRecursiveEntity);
  EXPECT_FALSE(agent.AddDefaultAttributes(root));
  bool valid = true;
  // Full validation with filled references reaches the same limit and counts the document invalid.
  const std::vector<int> kinds = parsed.Validate(etFill, &valid);
  EXPECT_FALSE(valid);
  EXPECT_NE(std::count(kinds.begin(), kinds.end(), ekRecursiveEntity), 0);
}

// An external entity in a value is refused before it is loaded.
TEST(ValidationAgent, ExternalEntitiesInValuesAreNeverLoaded) {
  TTempFolder folder;
  // Any text in secret.txt would appear in the attribute value if the entity were loaded there.
  // The later content check shows it is loaded in content.
  folder.WriteFile("secret.txt", "the text of a file");
  folder.WriteFile("doc.xml", "<!DOCTYPE a [<!ENTITY s SYSTEM 'secret.txt'>"
                              "<!ATTLIST a d CDATA 'x&s;'>]><a>&s;</a>");
  // The document's URI comes from its file path, so SYSTEM 'secret.txt' resolves against the
  // folder that holds doc.xml.
  const WideString uri = NarrowToWide(fileNameToUri(folder.File("doc.xml")));
  TParsedDocument parsed(folder.ReadFile("doc.xml"), true, uri);
  ASSERT_NE(parsed.Document, nullptr);
  WideString value;
  TXmlErrorType kind = ekNone;
  parsed.Agent().NormalizeDefaultValue(parsed.Model().FindAttributeDecl(u"a", u"d"), value, kind);
  EXPECT_EQ(kind, ekExternalEntityInAttribute);
  // Resolved() staying false shows the attribute default was refused before any attempt to load
  // the entity.
  EXPECT_FALSE(parsed.Model().FindEntityDecl(u"s")->Resolved());
  // In content it is loaded, resolved against the document.
  TDomElement* root = parsed.Document->documentElement();
  // In content the same entity is loaded and parsed, and its text becomes the reference's child.
  EXPECT_EQ(parsed.Agent().ExpandEntityReference(
                static_cast<TDomEntityReference*>(root->firstChild())),
            0);
  EXPECT_EQ(root->textContent(), u"the text of a file");
}

struct TValidityCase {
  const char* Name;
  const char* Valid;   // a document that meets the constraint
  const char* Invalid; // one that breaks it
  int Kind;            // what the second reports
};

// Prints only the row's name, so a failing parameter reads as the constraint it tests.
void PrintTo(const TValidityCase& c, std::ostream* out) {
  *out << c.Name;
}

class Validity : public ::testing::TestWithParam<TValidityCase> {};

// Each row parses two documents. The valid one must validate with no failure; the invalid one must
// fail and report the row's kind, possibly among others.
TEST_P(Validity, OneValidAndOneInvalidDocument) {
  const TValidityCase& c = GetParam();
  TParsedDocument good(c.Valid);
  ASSERT_NE(good.Document, nullptr) << c.Name;
  bool valid = false;
  // The list of kinds goes into the failure message, so a valid document that fails shows what was
  // reported.
  const std::vector<int> goodKinds = good.Validate(etReplace, &valid);
  EXPECT_TRUE(valid) << c.Name << ": " << ::testing::PrintToString(goodKinds);
  TParsedDocument bad(c.Invalid);
  ASSERT_NE(bad.Document, nullptr) << c.Name;
  const std::vector<int> badKinds = bad.Validate(etReplace, &valid);
  EXPECT_FALSE(valid) << c.Name;
  EXPECT_NE(std::count(badKinds.begin(), badKinds.end(), c.Kind), 0)
      << c.Name << ": " << ::testing::PrintToString(badKinds);
}

// Wraps a subset in a DOCTYPE for root r by adjacent string-literal concatenation. DT("") gives an
// empty internal subset, and the body text follows the macro directly.
#define DT(subset) "<!DOCTYPE r [" subset "]>"
// Worked rows: "greedy" shows a* taking both a children in (a*,a), leaving none for the final a,
// and that row expects ekContentMismatch. (a|(a,b?)) can match a in two places, so it is
// ambiguous. The "many names" rows use choices of nine names, which the file's own comment says
// must behave as short ones do. Under (r*), &#32; is text even though it yields a space.
INSTANTIATE_TEST_SUITE_P(
    Constraints, Validity,
    ::testing::Values(
        TValidityCase{"root name", DT("<!ELEMENT r EMPTY>") "<r/>",
                      DT("<!ELEMENT r EMPTY><!ELEMENT s EMPTY>") "<s/>", ekRootNameMismatch},
        TValidityCase{"element declared", DT("<!ELEMENT r ANY>") "<r/>", DT("") "<r/>",
                      ekUndeclaredElement},
        TValidityCase{"empty", DT("<!ELEMENT r EMPTY>") "<r></r>",
                      DT("<!ELEMENT r EMPTY>") "<r> </r>", ekContentInEmptyElement},
        TValidityCase{"sequence", DT("<!ELEMENT r (a,b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>")
                      "<r> <a/>\n<b/> </r>",
                      DT("<!ELEMENT r (a,b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>") "<r><b/><a/></r>",
                      ekContentMismatch},
        TValidityCase{"greedy", DT("<!ELEMENT r (a*,b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>")
                      "<r><a/><a/><b/></r>",
                      DT("<!ELEMENT r (a*,a)><!ELEMENT a EMPTY>") "<r><a/><a/></r>",
                      ekContentMismatch},
        TValidityCase{"ambiguous", DT("<!ELEMENT r (a|b)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>")
                      "<r><a/></r>",
                      DT("<!ELEMENT r (a|(a,b?))><!ELEMENT a EMPTY><!ELEMENT b EMPTY>")
                      "<r><a/><b/></r>",
                      ekAmbiguousContentModel},
        // A choice of many names is matched as one of few would be.
        TValidityCase{"many names",
                      DT("<!ELEMENT r (a|b|c|d|e|f|g|h|i)*><!ELEMENT a EMPTY><!ELEMENT i EMPTY>")
                      "<r><i/><a/><i/></r>",
                      DT("<!ELEMENT r (a|b|c|d|e|f|g|h|i)*><!ELEMENT a EMPTY>"
                         "<!ELEMENT z EMPTY>") "<r><a/><z/></r>",
                      ekContentMismatch},
        TValidityCase{"many names, one twice",
                      DT("<!ELEMENT r (a|b|c|d|e|f|g|h|a)><!ELEMENT a EMPTY><!ELEMENT b EMPTY>")
                      "<r><b/></r>",
                      DT("<!ELEMENT r (a|b|c|d|e|f|g|h|a)><!ELEMENT a EMPTY>") "<r><a/></r>",
                      ekAmbiguousContentModel},
        TValidityCase{"many names, one optional",
                      DT("<!ELEMENT r (a|b|c|d|e|f|g|h|i?)>") "<r/>",
                      DT("<!ELEMENT r (a|b|c|d|e|f|g|h|i)><!ELEMENT z EMPTY>") "<r><z/></r>",
                      ekContentMismatch},
        TValidityCase{"many names, repeated",
                      DT("<!ELEMENT r (a|b|c|d|e|f|g|h|i+)><!ELEMENT i EMPTY>") "<r><i/><i/></r>",
                      DT("<!ELEMENT r (a|b|c|d|e|f|g|h|i)><!ELEMENT i EMPTY>") "<r><i/><i/></r>",
                      ekContentMismatch},
        TValidityCase{"mixed, many names",
                      DT("<!ELEMENT r (#PCDATA|a|b|c|d|e|f|g|h|i)*><!ELEMENT a EMPTY>"
                         "<!ELEMENT i EMPTY>") "<r>t<i/>t<a/></r>",
                      DT("<!ELEMENT r (#PCDATA|a|b|c|d|e|f|g|h|i)*><!ELEMENT z EMPTY>")
                      "<r>t<z/></r>",
                      ekContentMismatch},
        TValidityCase{"text in element content", DT("<!ELEMENT r (r*)>") "<r>\n</r>",
                      DT("<!ELEMENT r (r*)>") "<r>x</r>", ekTextInElementContent},
        TValidityCase{"character reference is no white space", DT("<!ELEMENT r (r*)>") "<r> </r>",
                      DT("<!ELEMENT r (r*)>") "<r>&#32;</r>", ekTextInElementContent},
        TValidityCase{"CDATA in element content", DT("<!ELEMENT r (r*)>") "<r/>",
                      DT("<!ELEMENT r (r*)>") "<r><![CDATA[]]></r>", ekCDataInElementContent},
        TValidityCase{"PCDATA only", DT("<!ELEMENT r (#PCDATA)>") "<r>t</r>",
                      DT("<!ELEMENT r (#PCDATA)>") "<r><r/></r>", ekElementInPCDataContent},
        TValidityCase{"mixed", DT("<!ELEMENT r (#PCDATA|a)*><!ELEMENT a EMPTY>") "<r>t<a/>t</r>",
                      DT("<!ELEMENT r (#PCDATA|a)*><!ELEMENT a EMPTY><!ELEMENT b EMPTY>")
                      "<r><b/></r>",
                      ekContentMismatch},
        TValidityCase{"mixed name twice", DT("<!ELEMENT r (#PCDATA|a)*><!ELEMENT a EMPTY>") "<r/>",
                      DT("<!ELEMENT r (#PCDATA|a|a)*><!ELEMENT a EMPTY>") "<r/>",
                      ekDuplicateMixedName},
        TValidityCase{"own children only", // a grandchild is not the element's content
                      DT("<!ELEMENT r (a)><!ELEMENT a ANY><!ELEMENT b EMPTY>") "<r><a><b/></a></r>",
                      DT("<!ELEMENT r (a)><!ELEMENT a ANY>") "<r><a/><a/></r>",
                      ekContentMismatch},
        TValidityCase{"content through references",
                      DT("<!ELEMENT r (a,a)><!ELEMENT a EMPTY><!ENTITY e '<a/>'>") "<r>&e;<a/></r>",
                      DT("<!ELEMENT r (a)><!ELEMENT a EMPTY><!ENTITY e '<a/>'>") "<r>&e;<a/></r>",
                      ekContentMismatch},
        TValidityCase{"attribute declared", DT("<!ELEMENT r EMPTY><!ATTLIST r a CDATA #IMPLIED>")
                      "<r a='1'/>",
                      DT("<!ELEMENT r EMPTY>") "<r a='1'/>", ekUndeclaredAttribute},
        TValidityCase{"required", DT("<!ELEMENT r EMPTY><!ATTLIST r a CDATA #REQUIRED>") "<r a=''/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r a CDATA #REQUIRED>") "<r/>",
                      ekRequiredAttributeMissing},
        TValidityCase{"fixed", DT("<!ELEMENT r EMPTY><!ATTLIST r a NMTOKEN #FIXED 'x'>")
                      "<r a=' x '/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r a NMTOKEN #FIXED 'x'>") "<r a='y'/>",
                      ekFixedValueMismatch},
        TValidityCase{"ID value", DT("<!ELEMENT r EMPTY><!ATTLIST r i ID #IMPLIED>") "<r i='a'/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r i ID #IMPLIED>") "<r i='1'/>",
                      ekInvalidAttributeValue},
        TValidityCase{"ID unique", DT("<!ELEMENT r (a*)><!ELEMENT a EMPTY><!ATTLIST a i ID #IMPLIED>")
                      "<r><a i='x'/><a i='y'/></r>",
                      DT("<!ELEMENT r (a*)><!ELEMENT a EMPTY><!ATTLIST a i ID #IMPLIED>")
                      "<r><a i='x'/><a i='x'/></r>",
                      ekDuplicateId},
        TValidityCase{"one ID per type", DT("<!ELEMENT r EMPTY><!ATTLIST r i ID #IMPLIED>") "<r/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r i ID #IMPLIED j ID #IMPLIED>") "<r/>",
                      ekSecondIdAttribute},
        TValidityCase{"ID default", DT("<!ELEMENT r EMPTY><!ATTLIST r i ID #REQUIRED>") "<r i='a'/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r i ID 'a'>") "<r/>", ekInvalidIdDefault},
        TValidityCase{"IDREF", DT("<!ELEMENT r (a*)><!ELEMENT a EMPTY><!ATTLIST a i ID #IMPLIED "
                                  "f IDREFS #IMPLIED>") "<r><a f='x y'/><a i='x'/><a i='y'/></r>",
                      DT("<!ELEMENT r (a*)><!ELEMENT a EMPTY><!ATTLIST a i ID #IMPLIED "
                         "f IDREFS #IMPLIED>") "<r><a f='x y'/><a i='x'/></r>",
                      ekUnmatchedIdRef},
        TValidityCase{"enumeration", DT("<!ELEMENT r EMPTY><!ATTLIST r a (x|y) #IMPLIED>") "<r a='y'/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r a (x|y) #IMPLIED>") "<r a='z'/>",
                      ekInvalidAttributeValue},
        TValidityCase{"enumeration token twice", DT("<!ELEMENT r EMPTY><!ATTLIST r a (x|y) 'x'>") "<r/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r a (x|x) #IMPLIED>") "<r/>",
                      ekDuplicateEnumToken},
        TValidityCase{"default fits", DT("<!ELEMENT r EMPTY><!ATTLIST r a NMTOKENS 'x y'>") "<r/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r a NMTOKENS '!'>") "<r/>",
                      ekInvalidDefaultValue},
        TValidityCase{"NMTOKENS", DT("<!ELEMENT r EMPTY><!ATTLIST r a NMTOKENS #IMPLIED>") "<r a='x y'/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r a NMTOKENS #IMPLIED>") "<r a='x !'/>",
                      ekInvalidAttributeValue},
        TValidityCase{"ENTITY", DT("<!ELEMENT r EMPTY><!ATTLIST r a ENTITY #IMPLIED><!NOTATION n "
                                   "SYSTEM 'n'><!ENTITY u SYSTEM 'u' NDATA n>") "<r a='u'/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r a ENTITY #IMPLIED><!ENTITY p 'v'>")
                      "<r a='p'/>",
                      ekNotUnparsedEntity},
        TValidityCase{"notation declared", DT("<!ELEMENT r EMPTY><!NOTATION n SYSTEM 'n'>"
                                              "<!ENTITY u SYSTEM 'u' NDATA n>") "<r/>",
                      DT("<!ELEMENT r EMPTY><!ENTITY u SYSTEM 'u' NDATA n>") "<r/>",
                      ekUndeclaredNotation},
        TValidityCase{"NOTATION", DT("<!ELEMENT r ANY><!ATTLIST r a NOTATION (n) #IMPLIED>"
                                     "<!NOTATION n SYSTEM 'n'>") "<r a='n'/>",
                      DT("<!ELEMENT r ANY><!ATTLIST r a NOTATION (n) #IMPLIED b NOTATION (n) "
                         "#IMPLIED><!NOTATION n SYSTEM 'n'>") "<r/>",
                      ekSecondNotationAttribute},
        TValidityCase{"NOTATION on EMPTY", DT("<!ELEMENT r ANY><!ATTLIST r a NOTATION (n) #IMPLIED>"
                                              "<!NOTATION n SYSTEM 'n'>") "<r/>",
                      DT("<!ELEMENT r EMPTY><!ATTLIST r a NOTATION (n) #IMPLIED>"
                         "<!NOTATION n SYSTEM 'n'>") "<r/>",
                      ekNotationOnEmptyElement},
        TValidityCase{"entity declared", DT("<!ELEMENT r ANY><!ENTITY e 'v'>") "<r>&e;</r>",
                      "<!DOCTYPE r SYSTEM 'none.dtd' [<!ELEMENT r ANY>]><r>&e;</r>",
                      ekUndeclaredEntity}));
#undef DT

// Without a DOCTYPE, validation still walks the tree. It reports the missing DTD first, then each
// element and attribute in document order, with an element's attributes before its children.
TEST(Validation, WithoutDeclarationsEverythingIsUndeclared) {
  TParsedDocument parsed("<r a='1'><s/></r>");
  ASSERT_NE(parsed.Document, nullptr);
  bool valid = true;
  const std::vector<int> kinds = parsed.Validate(etReplace, &valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(kinds, (std::vector<int>{ekNoDtd, ekUndeclaredElement, ekUndeclaredAttribute,
                                     ekUndeclaredElement}));
}

// One text is validated twice, once replacing references with their content and once filling them
// in place. The checks compare what each mode leaves in the tree.
TEST(Validation, EntityTreatmentReplacesOrFills) {
  const char* text = "<!DOCTYPE r [<!ELEMENT r (#PCDATA|a)*><!ELEMENT a EMPTY>"
                     "<!ATTLIST a t NMTOKENS #IMPLIED d CDATA 'x&amp;y'><!ENTITY e 'x<a t=\"p  q\"/>y'>]>"
                     "<r>1&e;2</r>";
  TParsedDocument replaced(text);
  ASSERT_NE(replaced.Document, nullptr);
  bool valid = false;
  replaced.Validate(etReplace, &valid);
  EXPECT_TRUE(valid);
  TDomElement* root = replaced.Document->documentElement();
  // The reference is gone and its leading text "x" has merged with the "1" before it into a single
  // text node.
  ASSERT_EQ(root->firstChild()->nodeType(), nkText); // the reference became its content
  EXPECT_EQ(static_cast<TDomText*>(root->firstChild())->data(), u"1x");
  auto* a = static_cast<TDomElement*>(root->firstChild()->nextSibling());
  // Replacement rewrites the NMTOKENS value written inside the entity, collapsing "p  q" to "p q".
  EXPECT_EQ(a->getAttribute(u"t"), u"p q");
  EXPECT_FALSE(a->getAttributeNode(u"d")->specified());
  EXPECT_EQ(a->getAttributeNormalizedValue(u"d"), u"x&y");
  // Nodes moved out of a replaced reference stay editable, unlike the read-only children of a
  // filled one.
  EXPECT_FALSE(a->isReadOnly());

  TParsedDocument filled(text);
  // valid still holds true from the replace run, so this check relies on Validate writing the flag
  // again.
  filled.Validate(etFill, &valid);
  EXPECT_TRUE(valid);
  TDomNode* ref = filled.Document->documentElement()->firstChild()->nextSibling();
  ASSERT_EQ(ref->nodeType(), nkEntityReference);
  auto* inside = static_cast<TDomElement*>(ref->firstChild()->nextSibling());
  // Filling keeps the reference and its read-only copy of the content, so the attribute keeps its
  // raw spacing.
  EXPECT_EQ(inside->getAttribute(u"t"), u"p  q");
  EXPECT_TRUE(inside->isReadOnly());
}

TEST(Validation, AReferenceThatCannotBeReplacedStays) {
  TParsedDocument parsed("<!DOCTYPE r SYSTEM 'none.dtd' [<!ELEMENT r ANY>]><r>a&u;b</r>");
  ASSERT_NE(parsed.Document, nullptr);
  // With the external subset marked as read, the undeclared entity counts as a validity error
  // only, and it is the only kind reported.
  parsed.Model().SetPrepStatus(psComplete); // the external subset counts as read
  bool valid = true;
  EXPECT_EQ(parsed.Validate(etReplace, &valid), std::vector<int>{ekUndeclaredEntity});
  EXPECT_FALSE(valid);
  TDomNode* ref = parsed.Document->documentElement()->firstChild()->nextSibling();
  ASSERT_EQ(ref->nodeType(), nkEntityReference);
  // A reference that cannot be replaced stays in the tree and stays empty.
  EXPECT_FALSE(ref->hasChildNodes());
}

TEST(Validation, IdsAreListedByValidation) {
  TParsedDocument parsed("<!DOCTYPE r [<!ELEMENT r (a*)><!ELEMENT a EMPTY>"
                         "<!ATTLIST a i ID #IMPLIED>]><r><a i=' x '/></r>");
  ASSERT_NE(parsed.Document, nullptr);
  // The ID table is empty until validation fills it.
  EXPECT_EQ(parsed.Document->getElementById(u"x"), nullptr);
  parsed.Validate(etFill);
  // The value ' x ' is normalized as an ID to "x" before it is listed, so the lookup by "x" finds
  // the element.
  EXPECT_EQ(parsed.Document->getElementById(u"x"), parsed.Document->documentElement()->firstChild());
}

// A model that could not be built counts against its declaration, and validation goes on.
TEST(Validation, AnUnbuiltModelIsReportedNotRaised) {
  // 300 nested groups, deeper than the 256 levels a content model may have once it is read.
  std::string model(300, '(');
  model += "a";
  model.append(300, ')');
  TParsedDocument parsed("<!DOCTYPE r SYSTEM 'none.dtd' [<!ELEMENT a EMPTY>]><r/>");
  ASSERT_NE(parsed.Document, nullptr);
  TDtdElementDecl* decl = nullptr;
  // r is declared as element content but given no model, so the agent has nothing to match r's
  // children against.
  parsed.Model().AddElementDecl(u"r", ctElementContent, decl, orInternal);
  parsed.Model().SetPrepStatus(psComplete);
  bool valid = true;
  const std::vector<int> kinds = parsed.Validate(etReplace, &valid);
  EXPECT_FALSE(valid);
  // The declaration without a model is the only thing reported. r's empty content is not also
  // reported as a mismatch.
  EXPECT_EQ(kinds, std::vector<int>{ekInvalidElementDecl});
  // Deeper than 256 levels, a model is refused while it is read.
  TParsedDocument deep("<!DOCTYPE r [<!ELEMENT r " + model + ">]><r/>");
  // The deep model is refused during parsing, so no document is built and the reader reports
  // ekInvalidContentModel.
  EXPECT_EQ(deep.Document, nullptr);
  EXPECT_TRUE(deep.Reported(ekInvalidContentModel));
}

// A million levels, and 100,000 siblings with IDs, validate without recursion.
TEST(Validation, DeepAndWideDocuments) {
  constexpr int kCount = 1000000;
  constexpr int kSiblings = 100000;
  std::string deep = "<!DOCTYPE r [<!ELEMENT r (r?)>]>";
  // Each level adds "<r>" and "</r>", 3 + 4 = 7 characters, so the loops need kCount * 7
  // characters past the DOCTYPE.
  deep.reserve(deep.size() + kCount * 7);
  for (int i = 0; i < kCount; ++i) {
    deep += "<r>";
  }
  for (int i = 0; i < kCount; ++i) {
    deep += "</r>";
  }
  TParsedDocument parsedDeep(deep);
  ASSERT_NE(parsedDeep.Document, nullptr);
  bool valid = false;
  parsedDeep.Validate(etReplace, &valid);
  EXPECT_TRUE(valid);
  // Each a carries its own ID, i0 through i99999, so the wide check also fills an ID table of
  // 100,000 distinct entries.
  std::string wide = "<!DOCTYPE r [<!ELEMENT r (a)*><!ELEMENT a EMPTY><!ATTLIST a i ID #IMPLIED>]><r>";
  for (int i = 0; i < kSiblings; ++i) {
    wide += "<a i='i" + std::to_string(i) + "'/>";
  }
  wide += "</r>";
  TParsedDocument parsedWide(wide);
  ASSERT_NE(parsedWide.Document, nullptr);
  parsedWide.Validate(etFill, &valid);
  EXPECT_TRUE(valid);
}

TEST(Validation, StandaloneRules) {
  TTempFolder folder;
  // The external subset declares the content model that allows white space, a default for d, an
  // NMTOKEN t and an entity e. These are the declarations that standalone='yes' forbids the
  // document from depending on.
  folder.WriteFile("ext.dtd", "<!ELEMENT r (a*)><!ELEMENT a EMPTY>"
                              "<!ATTLIST a d CDATA 'x' t NMTOKEN #IMPLIED><!ENTITY e 'v'>");
  // The text is also written to doc.xml so that 'ext.dtd' resolves against that file. If parsing
  // fails, the lambda returns {-1}, which no expectation matches.
  const auto validate = [&](const char* standalone, const char* body) {
    const std::string text = std::string("<?xml version='1.0' standalone='") + standalone +
                             "'?><!DOCTYPE r SYSTEM 'ext.dtd'>" + body;
    folder.WriteFile("doc.xml", text);
    TParsedDocument parsed(text, true, NarrowToWide(fileNameToUri(folder.File("doc.xml"))));
    EXPECT_NE(parsed.Document, nullptr) << body;
    return parsed.Document ? parsed.Validate(etFill) : std::vector<int>{-1};
  };
  // standalone='no': white space and a t value that needs normalization are both allowed.
  EXPECT_EQ(validate("no", "<r>\n<a t=' x'/></r>"), std::vector<int>{});
  // d is given explicitly and no white space sits between the elements, so the external
  // declarations change nothing.
  EXPECT_EQ(validate("yes", "<r><a d='x'/></r>"), std::vector<int>{});
  // The newline is white space in element content declared externally, which a standalone document
  // may not hold.
  EXPECT_EQ(validate("yes", "<r>\n<a d='x'/></r>"), std::vector<int>{ekStandaloneWhitespace});
  // a omits d, so its value would come from the external default.
  EXPECT_EQ(validate("yes", "<r><a/></r>"), std::vector<int>{ekStandaloneDefault});
  // t's value ' x' is changed by the externally declared NMTOKEN type.
  EXPECT_EQ(validate("yes", "<r><a d='x' t=' x'/></r>"),
            std::vector<int>{ekStandaloneNormalization});
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// What the document service needs to keep declared entities when it loads a backup: the
// references filled, the values written out, so that a copy without declarations sees them.
TEST(ValidationAgent, ExpandsADocumentForACopyWithoutDeclarations) {
  // The entity is referenced both in an attribute value and in content, so one call must handle
  // both.
  TParsedDocument parsed("<!DOCTYPE Data [<!ENTITY co 'ACME'>]><Data><Folder name='&co; &amp; "
                         "Co'><Name>&co;</Name></Folder></Data>");
  ASSERT_NE(parsed.Document, nullptr);
  // eoRewriteValues writes each attribute value with its references replaced and keeps a literal
  // '&' escaped as &amp;, so a copy without the DOCTYPE reads the same value.
  EXPECT_TRUE(parsed.Agent().ExpandDocument(TDtdValidationAgent::eoRewriteValues));
  auto* folder = static_cast<TDomElement*>(parsed.Document->documentElement()->firstChild());
  EXPECT_EQ(folder->getAttribute(u"name"), u"ACME &amp; Co");
  // The content reference is filled with the entity's text.
  EXPECT_EQ(folder->textContent(), u"ACME");
  // An undeclared entity still fails.
  TParsedDocument undeclared("<Data><Folder name='&co;'/></Data>");
  ASSERT_NE(undeclared.Document, nullptr);
  // With no DOCTYPE the reference cannot be resolved. ExpandDocument returns false and reports the
  // well-formedness kind.
  EXPECT_FALSE(undeclared.Agent().ExpandDocument(0));
  EXPECT_TRUE(undeclared.Reported(ekUndeclaredEntityWf));
}

} // namespace
} // namespace velmora::testing
