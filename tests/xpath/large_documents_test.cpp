// Documents a million levels deep, a million children wide and an element with 10^5
// attributes: every walk must be a loop, and steps from many context nodes must not walk
// what earlier ones walked.

#include "tests/xpath/xpath_fixture.h"

namespace velmora::testing {
namespace {

// Sizes this large would exhaust the stack if any walk recursed once per node.
constexpr int kMillion = 1'000'000;

class LargeDocuments : public XPathTest {
protected:
  // Wraps path in count() so the picture is one number; with no context node given it evaluates
  // from the document.
  std::string Count(std::u16string_view path, TDomNode* context = nullptr) {
    return Eval(u"count(" + WideString(path) + u")", context ? context : FDoc);
  }
};

TEST_F(LargeDocuments, MillionLevelsDeep) {
  TDomElement* root = Element(FDoc, u"root", {{u"xmlns:p", u"urn:p"}});
  TDomElement* deepest = root;
  for (int i = 0; i < kMillion; ++i) {
    deepest = Element(deepest, u"level");
  }
  Text(deepest, u"bottom");
  deepest->setAttributeNS(u"", u"id", u"deepest");

  EXPECT_EQ(Count(u"//*"), "1000001");
  EXPECT_EQ(Count(u"//level"), "1000000");
  EXPECT_EQ(Count(u"//*[1]"), "1000001");
  EXPECT_EQ(Count(u"/root//level//level"), "999999");
  EXPECT_EQ(Eval(u"//text()"), "[t:bottom]");
  EXPECT_EQ(Eval(u"//level[text()]"), "[deepest]");
  EXPECT_EQ(Eval(u"(//*)[last()]"), "[deepest]");
  // From the deepest element the ancestors are the root and the 999999 levels above it. Its
  // namespace nodes are p, inherited from the root, together with xml and xmlns.
  EXPECT_EQ(Count(u"ancestor::*", deepest), "1000000");
  EXPECT_EQ(Eval(u"ancestor::*[last()]", deepest), "[root]");
  EXPECT_EQ(Count(u"//level/ancestor::*"), "1000000");
  EXPECT_EQ(Count(u"//level/ancestor-or-self::level"), "1000000");
  EXPECT_EQ(Count(u"namespace::*", deepest), "3");
  // A single chain has no node before or after the deepest element other than its ancestors.
  EXPECT_EQ(Count(u"preceding::node() | following::node()", deepest), "0");
  EXPECT_EQ(Count(u"//* | //level"), "1000001");
  EXPECT_EQ(Count(u"descendant::*", root), "1000000");
}

TEST_F(LargeDocuments, MillionChildrenWide) {
  TDomElement* root = Element(FDoc, u"root");
  for (int i = 0; i < kMillion; ++i) {
    // Even indices make x and odd ones make y, so the children alternate x, y, starting with x,
    // 500000 of each.
    Element(root, i % 2 ? u"y" : u"x");
  }
  TDomNode* first = root->firstChild();
  EXPECT_EQ(Count(u"root/*"), "1000000");
  EXPECT_EQ(Count(u"//x"), "500000");
  EXPECT_EQ(Count(u"root/x[250000]"), "1");
  EXPECT_EQ(Count(u"root/x[last()]/preceding-sibling::x"), "499999");
  EXPECT_EQ(Count(u"following-sibling::x", first), "499999");
  EXPECT_EQ(Count(u"root/x/following-sibling::*[1]"), "500000");
  EXPECT_EQ(Count(u"root/y/preceding-sibling::x[1]"), "500000");
  EXPECT_EQ(Count(u"root/x/following-sibling::x"), "499999");
  // The last y has every other child before it, so the union of the preceding siblings of the y
  // elements is 999999.
  EXPECT_EQ(Count(u"root/y/preceding-sibling::*"), "999999");
  EXPECT_EQ(Count(u"root/*/.."), "1");
  EXPECT_EQ(Count(u"following::*[2]", first), "1");
  EXPECT_EQ(Count(u"//x | //y"), "1000000");
  EXPECT_EQ(Eval(u"sum(root/*) = 0 div 0"), "true");
  // position() mod 1000 = 0 keeps 1000 children, and [last()] keeps one of them.
  EXPECT_EQ(Eval(u"count(root/*[position() mod 1000 = 0][last()])"), "1");
  // Axes that a million context nodes share, and paths that only need a first node.
  EXPECT_EQ(Count(u"root/x/following::x"), "499999");
  EXPECT_EQ(Count(u"root/x/following-sibling::x[true()]"), "499999");
  EXPECT_EQ(Count(u"root/y/preceding-sibling::*[. = '']"), "999999");
  EXPECT_EQ(Count(u"root/x[following-sibling::x]"), "499999");
  // The first child has no preceding x and the last has no following node, so 999998 remain.
  EXPECT_EQ(Count(u"root/*[boolean(preceding::x) and following::*]"), "999998");
}

TEST_F(LargeDocuments, HundredThousandSmallSubtrees) {
  constexpr int kGroups = 100'000;
  TDomElement* root = Element(FDoc, u"root");
  // Each group adds five elements: g, h holding i and j, then a second h. That makes 500000 below
  // the root.
  for (int i = 0; i < kGroups; ++i) {
    TDomElement* group = Element(root, u"g");
    TDomElement* h = Element(group, u"h");
    Element(h, u"i");
    Element(h, u"j");
    Element(group, u"h");
  }
  // Preceding leaves out ancestors. From the last h everything except the root, the last g and
  // that h itself precedes it: 500000 - 2 = 499998. From the first h, its sibling h and the 499995
  // elements of the later groups follow it.
  EXPECT_EQ(Count(u"//h/preceding::*"), "499998");
  EXPECT_EQ(Count(u"//h/following::*"), "499996");
  EXPECT_EQ(Count(u"//i/following::*[1]"), "100000");
  EXPECT_EQ(Count(u"//j/preceding::*[1]"), "100000");
  EXPECT_EQ(Count(u"//j/preceding::*[2]"), "99999"); // the first j has one
  // Every h except the first has an h before it, 2 * 100000 - 1.
  EXPECT_EQ(Count(u"//h[preceding::h]"), "199999");
}

TEST_F(LargeDocuments, StringOfTenMillionCharacters) {
  WideString long_text(10'000'000, u'a');
  for (size_t i = 0; i < long_text.size(); i += 3) {
    // Every third index gets a b or a space by turns, starting with b at 0: 3333334 changed and
    // 6666666 left as 'a'. translate keeps only the a's, and normalize-space trims just the final
    // space at index 9999999, since no two spaces touch.
    long_text[i] = i % 2 ? u' ' : u'b';
  }
  TDomElement* root = Element(FDoc, u"root");
  Text(root, long_text);
  EXPECT_EQ(Eval(u"string-length(translate(string(), 'ab ', 'A'))", root), "6666666");
  EXPECT_EQ(Eval(u"string-length(normalize-space())", root), "9999999");
  EXPECT_EQ(Eval(u"string-length(substring(string(), 2, 9999998))", root), "9999998");
  EXPECT_EQ(Eval(u"contains(string(), 'b b') or starts-with(substring-after(string(), ' '), 'aab')", root),
            "true");
  EXPECT_EQ(Eval(u"string-length(concat(string(), string()))", root), "20000000");
}

TEST_F(LargeDocuments, MillionAdjacentTexts) {
  TDomElement* root = Element(FDoc, u"root");
  TDomElement* before = Element(root, u"before");
  for (int i = 0; i < kMillion; ++i) {
    Text(root, u"t");
  }
  Element(root, u"after");
  EXPECT_EQ(Count(u"root/text()"), "1000000");
  // root/text() still counts every text node, and only after follows the run as an element.
  EXPECT_EQ(Count(u"following-sibling::node()", before), "2"); // the run counts once
  EXPECT_EQ(Count(u"root/text()/following-sibling::*"), "1");
}

TEST_F(LargeDocuments, HundredThousandAttributes) {
  constexpr int kAttributes = 100'000;
  TDomElement* element = Element(FDoc, u"e");
  for (int i = 0; i < kAttributes; ++i) {
    const WideString number = NarrowToWide(std::to_string(i));
    Attribute(element, u"a" + number, number);
    // Each pass adds a plain attribute and a namespace declaration. @* counts only the 100000
    // plain ones, while namespace::* adds xml and xmlns to the 100000 prefixes.
    Attribute(element, u"xmlns:p" + number, u"urn:" + number);
  }
  EXPECT_EQ(Count(u"@*", element), "100000");
  EXPECT_EQ(Count(u"@* | @*", element), "100000");
  EXPECT_EQ(Count(u"@*/.. | @*", element), "100001");
  EXPECT_EQ(Eval(u"@*[last()]", element), "[@a99999=99999]");
  EXPECT_EQ(Eval(u"@a50000", element), "[@a50000=50000]");
  EXPECT_EQ(Eval(u"@* = '99999'", element), "true");
  EXPECT_EQ(Count(u"namespace::*", element), "100002");
  EXPECT_EQ(Count(u"namespace::* | namespace::*", element), "100002");
}

TEST_F(LargeDocuments, UnionOfHundredThousandAttributePaths) {
  constexpr int kElements = 100'000;
  TDomElement* root = Element(FDoc, u"root");
  WideString union_of_all = u"id('e0')/@a";
  for (int i = 0; i < kElements; ++i) {
    const WideString number = NarrowToWide(std::to_string(i));
    FDoc->addId(u"e" + number, Element(root, u"e", {{u"a", number}}));
    if (i > 0) {
      // The union grows to 100000 branches, one per element, found through its id; the duplicate
      // id('e0')/@a added below must still be counted once.
      union_of_all += u" | id('e" + number + u"')/@a";
    }
  }
  EXPECT_EQ(Count(union_of_all + u" | id('e0')/@a", root), "100000");
  EXPECT_EQ(Eval(u"string((" + union_of_all + u")[last()])", root), "'99999'");
}

} // namespace
} // namespace velmora::testing
