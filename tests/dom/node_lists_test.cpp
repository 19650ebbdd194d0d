/*
 * Tests of attribute maps, live element lists and the sorted string lists beneath name tables.
 * Element attribute maps keep insertion order and refuse to mix plain and namespace-aware access.
 * They raise DOM exceptions for wrong documents, wrong node kinds and read-only owners. Lists from
 * getElementsByTagName come back as the same object for the same name and follow changes to their
 * own document, and a subclass that counts Matches calls shows when a list walks the tree again.
 * The owning named node map keeps its nodes sorted by name and frees what it still holds when it
 * goes out of scope.
 */
#include "dom/node_lists.h"
#include "dom/owner_named_node_map.h"
#include "tests/dom/dom_fixture.h"
#include "xml/validation/plain_document.h"

namespace velmora::testing {
namespace {

using AttributeMaps = DomTest;

// An element made without a namespace answers only the plain methods, and one made with a
// namespace only the NS methods. Each crossing raises a namespace error, also when it goes through
// the attribute map.
TEST_F(AttributeMaps, PlainAndNamespaceAccessNeverMix) {
  TDomElement* plain = Element(u"plain");
  TDomElement* aware = ElementNS(u"urn:x", u"aware");
  EXPECT_THROW(aware->getAttribute(u"a"), ENamespace_Err);
  EXPECT_THROW(aware->setAttribute(u"a", u"1"), ENamespace_Err);
  EXPECT_THROW(plain->getAttributeNS(u"", u"a"), ENamespace_Err);
  EXPECT_THROW(plain->attributes()->removeNamedItemNS(u"", u"a"), ENamespace_Err);
  try {
    plain->removeAttribute(u"missing");
    FAIL() << "no exception";
  } catch (const ENot_Found_Err& error) {
    EXPECT_STREQ(error.what(), "Node not found error.");
  }
}

// Replacing an attribute through setAttributeNode returns the old node, detached but still owned
// by the document. The new node goes to the end of the map, so x moves behind y and z.
TEST_F(AttributeMaps, SettingReplacingAndRemovingAttributes) {
  TDomElement* e = Element(u"e");
  FDoc->Events.clear();
  TDomAttr* x = e->setAttribute(u"x", u"1");
  e->setAttribute(u"y", u"2");
  e->setAttribute(u"z", u"3");
  // setAttribute returns the attribute only when it creates one. For an existing name it changes
  // the value in place and returns null, and the change is logged as a modification, not an
  // addition.
  EXPECT_EQ(e->setAttribute(u"y", u"two"), nullptr); // an existing one gets the value
  auto* newX = new TDomAttr(FDoc.get(), true, u"x");
  newX->setNodeValue(u"new");
  EXPECT_EQ(e->setAttributeNode(newX), x);
  const TDomNamedNodeMap* map = e->attributes();
  ASSERT_EQ(map->length(), 3);
  EXPECT_EQ(map->item(0)->nodeName(), u"y");
  EXPECT_EQ(map->item(1)->nodeName(), u"z");
  EXPECT_EQ(map->item(2), newX);
  EXPECT_EQ(x->ownerElement(), nullptr);
  EXPECT_EQ(x->GetOwner(), FDoc.get());          // replaced, not freed
  EXPECT_EQ(e->setAttributeNode(newX), nullptr); // already here: no change
  EXPECT_EQ(map->length(), 3);
  EXPECT_EQ(FDoc->Events,
            (std::vector<std::string>{"attr addition x e", "attr addition y e", "attr addition z e",
                                      "attr modification y e", "attr addition x e"}));
  TDomElement* other = Element(u"other");
  // An attribute that is attached to e cannot be given to another element while it stays there.
  try {
    other->setAttributeNode(newX);
    FAIL() << "no exception";
  } catch (const EInuse_Err& error) {
    EXPECT_STREQ(error.what(), "Inuse attribute error.");
  }
  EXPECT_EQ(e->removeAttribute(u"z")->nodeName(), u"z");
  EXPECT_EQ(map->length(), 2);
  EXPECT_FALSE(e->hasAttribute(u"z"));
  EXPECT_EQ(e->getAttribute(u"z"), u"");
  TDomDocument* foreign = new TDomDocument;
  EXPECT_THROW(e->setAttributeNode(new TDomAttr(foreign, true, u"f")), EWrong_Document_Err);
  foreign->Free();
  // The attribute map refuses a text node as an item.
  EXPECT_THROW(e->attributes()->setNamedItem(Text(u"t")), EHierarchy_Request_Err);
  TDomElement* parent = Element(u"parent");
  TDomElement* child = Element(u"child");
  parent->appendChild(child);
  // Once e is read-only, both adding an attribute and removing an existing one raise.
  e->setReadOnly(true);
  EXPECT_THROW(e->setAttribute(u"w", u"1"), ENo_Modification_Allowed_Err);
  EXPECT_THROW(e->removeAttribute(u"y"), ENo_Modification_Allowed_Err);
}

// setAttributeNS finds an existing attribute by namespace and local name, whatever its prefix. So
// the second and third calls change that node's value, and then its prefix, instead of adding new
// attributes.
TEST_F(AttributeMaps, SetAttributeNSUpdatesAnExistingAttribute) {
  TDomElement* e = ElementNS(u"urn:e", u"e");
  TDomAttr* unprefixed = e->setAttributeNS(u"urn:a", u"a", u"1");
  ASSERT_NE(unprefixed, nullptr);
  EXPECT_EQ(e->setAttributeNS(u"urn:a", u"a", u"2"), nullptr);
  EXPECT_EQ(unprefixed->nodeValue(), u"2");
  EXPECT_EQ(e->setAttributeNS(u"urn:a", u"p:a", u"3"), nullptr);
  EXPECT_EQ(unprefixed->nodeName(), u"p:a");
  EXPECT_EQ(e->getAttributeNS(u"urn:a", u"a"), u"3");
  // From a prefix back to none: setPrefix refuses the empty prefix.
  EXPECT_THROW(e->setAttributeNS(u"urn:a", u"a", u"4"), EInvalid_Character_Err);
  EXPECT_THROW(e->setAttributeNS(u"urn:a", u"1a", u"4"), EInvalid_Character_Err);
  // A prefix without a namespace is a namespace error. After the three refused calls the map still
  // holds its one attribute.
  EXPECT_THROW(e->setAttributeNS(u"", u"p:b", u"4"), ENamespace_Err);
  EXPECT_EQ(e->attributes()->length(), 1);
}

// Twenty thousand attributes put the map's index under load. Lookups by namespace and local name
// must still return the node at its insertion position, for the last one and for one in the
// middle.
TEST_F(AttributeMaps, ManyAttributesKeepFirstMatchAndOrder) {
  TDomElement* e = ElementNS(u"", u"wide");
  const int count = 20000;
  for (int i = 0; i < count; ++i) {
    e->setAttributeNS(u"urn:n", u"p:a" + NarrowToWide(std::to_string(i)), u"v");
  }
  TDomNamedNodeMap* map = e->attributes();
  ASSERT_EQ(map->length(), count);
  EXPECT_EQ(e->getAttributeNodeNS(u"urn:n", u"a19999"), map->item(count - 1));
  EXPECT_EQ(e->getAttributeNodeNS(u"urn:n", u"a77"), map->item(77));
  EXPECT_EQ(e->getAttributeNodeNS(u"urn:n", u"missing"), nullptr);
  // Removing from the middle moves later positions; lookups still find the right node.
  TDomAttr* a5 = e->removeAttributeNS(u"urn:n", u"a5");
  // Once a5 is gone, a6 slides to index 5, and the lookup still lands on it.
  EXPECT_EQ(e->getAttributeNodeNS(u"urn:n", u"a6"), map->item(5));
  EXPECT_FALSE(e->hasAttributeNS(u"urn:n", u"a5"));
  // Putting the removed node back returns null because no attribute with that name is present, and
  // the node goes to the end.
  EXPECT_EQ(e->setAttributeNodeNS(a5), nullptr); // back, at the end
  EXPECT_EQ(map->item(count - 1), a5);
  EXPECT_EQ(e->getAttributeNodeNS(u"urn:n", u"a5"), a5);
  // An attribute in no namespace is found under the empty namespace name, and only there.
  TDomAttr* bare = e->setAttributeNS(u"", u"bare", u"v");
  EXPECT_EQ(e->getAttributeNodeNS(u"", u"bare"), bare);
  EXPECT_EQ(e->getAttributeNodeNS(u"urn:n", u"bare"), nullptr);

  // Plain names take their own lookup path; the fiftieth attribute is found at position 49.
  TDomElement* plain = Element(u"plain");
  for (int i = 0; i < 50; ++i) {
    plain->setAttribute(u"a" + NarrowToWide(std::to_string(i)), u"v");
  }
  EXPECT_EQ(plain->getAttributeNode(u"a49"), plain->attributes()->item(49));
}

using ElementLists = DomTest;

// A list taken from a node covers its descendants but not the node itself. So the root named b is
// missing here, while the document's list counts it, and asking again for the same name gives the
// same list object.
TEST_F(ElementLists, LiveListsByNameAndNamespace) {
  TDomElement* root = Element(u"b");
  TDomElement* b1 = Element(u"b");
  TDomElement* c = Element(u"c");
  TDomElement* b2 = Element(u"b");
  root->appendChild(b1);
  root->appendChild(c);
  c->appendChild(b2);
  FDoc->appendChild(root);
  TDomNodeList* bs = root->getElementsByTagName(u"b");
  EXPECT_EQ(bs->length(), 2);
  EXPECT_EQ(bs->item(0), b1);
  EXPECT_EQ(bs->item(1), b2);
  // Indexes past the end or below zero give null rather than raising.
  EXPECT_EQ(bs->item(2), nullptr);
  EXPECT_EQ(bs->item(-1), nullptr);
  EXPECT_EQ(bs->indexOf(b2), 1);
  EXPECT_EQ(bs->indexOf(root), -1);
  EXPECT_EQ(root->getElementsByTagName(u"b"), bs);
  TDomNodeList* all = root->getElementsByTagName(u"*");
  EXPECT_EQ(all->length(), 3);
  TDomElement* late = Element(u"b");
  // late is a child of b1, so in document order it comes before b2 and takes index 1.
  b1->appendChild(late);
  EXPECT_EQ(bs->length(), 3);
  EXPECT_EQ(bs->item(1), late);
  c->removeChild(b2);
  EXPECT_EQ(bs->length(), 2);
  EXPECT_EQ(FDoc->getElementsByTagName(u"b")->length(), 3); // the root counts there

  TDomElement* nsRoot = ElementNS(u"urn:a", u"p:r");
  nsRoot->appendChild(ElementNS(u"urn:a", u"p:x"));
  TDomElement* renamed = ElementNS(u"urn:b", u"q:x");
  nsRoot->appendChild(renamed);
  EXPECT_EQ(nsRoot->getElementsByTagNameNS(u"urn:a", u"x")->length(), 1);
  EXPECT_EQ(nsRoot->getElementsByTagNameNS(u"*", u"x")->length(), 2);
  EXPECT_EQ(nsRoot->getElementsByTagNameNS(u"urn:b", u"*")->item(0), renamed);
  TDomNodeList* byName = nsRoot->getElementsByTagName(u"q:x");
  EXPECT_EQ(byName->length(), 1);
  // The new prefix changes the qualified name. So the live list under the old name empties, and a
  // list under the new name finds the element.
  renamed->setPrefix(u"z");
  EXPECT_EQ(byName->length(), 0);
  EXPECT_EQ(nsRoot->getElementsByTagName(u"z:x")->length(), 1);
}

// Counts the nodes it tests, to tell a walk of the tree from an answer out of its cache.
class TCountingList : public TDomElementsNodeList {
public:
  using TDomElementsNodeList::TDomElementsNodeList;
  // This field is mutable because Matches is const; it adds up the nodes tested over every walk
  // the list makes.
  mutable int Tested = 0;

protected:
  bool Matches(const TDomNode* node) const override {
    ++Tested;
    return TDomElementsNodeList::Matches(node);
  }
};

// Changes in the other document, including a prefix change and a free, leave Tested unchanged, so
// the list answers without walking. An element appended in its own document makes it walk again.
TEST_F(ElementLists, OnlyChangesOfTheirOwnDocumentMakeListsWalkAgain) {
  TDomElement* root = Element(u"root");
  FDoc->appendChild(root);
  root->appendChild(Element(u"a"));
  TCountingList list(u"a", root);
  EXPECT_EQ(list.length(), 1);
  const int walked = list.Tested;
  TDomElement* elsewhere = ElementNS(u"urn:x", u"elsewhere");
  FDocNS->appendChild(elsewhere);
  elsewhere->setPrefix(u"p");
  FDocNS->removeChild(elsewhere);
  elsewhere->Free();
  EXPECT_EQ(list.length(), 1);
  EXPECT_EQ(list.Tested, walked);
  root->appendChild(Element(u"a"));
  EXPECT_EQ(list.length(), 2);
  EXPECT_GT(list.Tested, walked);
  root->lastChild()->Free(); // freeing is a change too
  EXPECT_EQ(list.length(), 1);
  // Appending under the first a adds a nested match, and clearing that a removes it again, so the
  // count returns to one.
  root->firstChild()->appendChild(Element(u"a"));
  root->firstChild()->clear();
  EXPECT_EQ(list.length(), 1);
}

// The map is built with an element-only filter and keeps its nodes sorted by node name whatever
// the insertion order. It raises the string list's own errors for a duplicate name or a bad index.
TEST(OwnerNamedNodeMap, SortedOwningMap) {
  TDomDocument* document = new TDomDocument;
  {
    TDomOwnerNamedNodeMap map(TDomOwnerNamedNodeMap::IsInstance<TDomElement>);
    for (const char16_t* name : {u"m", u"b", u"x"}) {
      map.add(new TDomElement(document, name));
    }
    EXPECT_EQ(map.length(), 3);
    EXPECT_EQ(map.item(0)->nodeName(), u"b");
    EXPECT_EQ(map.item(2)->nodeName(), u"x");
    EXPECT_EQ(map.indexOfName(u"m"), 1);
    EXPECT_TRUE(map.hasNamedItem(u"x"));
    EXPECT_EQ(map.getNamedItem(u"zz"), nullptr);
    try {
      map.add(new TDomElement(document, u"b"));
      ADD_FAILURE() << "duplicate accepted";
    } catch (const EStringListError& error) {
      EXPECT_STREQ(error.what(), "String list does not allow duplicates");
    }
    EXPECT_THROW(map.add(new TDomComment(document)), EHierarchy_Request_Err);
    try {
      map.remove(7);
      ADD_FAILURE() << "bad index accepted";
    } catch (const EStringListError& error) {
      EXPECT_STREQ(error.what(), "List index out of bounds (7)");
    }
    // extract takes the node out without freeing it, so m can still be read. Extracting it a
    // second time raises because it is no longer in the list.
    TDomNode* m = map.extract(map.item(1));
    EXPECT_EQ(m->nodeName(), u"m");
    EXPECT_THROW(map.extract(m), EStringListError);
    // removeNamedItem returns the index the name had (0 for b, the first) or -1 when the name is
    // absent.
    EXPECT_EQ(map.removeNamedItem(u"b"), 0);
    EXPECT_EQ(map.removeNamedItem(u"b"), -1);
    EXPECT_EQ(map.length(), 1);
  } // the map frees what it still holds
  document->Free();
}

// Sorting compares plain UTF-16 code units. So upper-case B comes before a, the prefix a comes
// before ab, and U+00E4 comes after every ASCII letter.
TEST(WideStringList, SortsByCodeUnitsWithPrefixesFirst) {
  TUtilsWideStringList list(true, dupIgnore);
  for (const char16_t* text : {u"b", u"ab", u"a", u"\u00E4", u"B"}) {
    list.add(text, nullptr);
  }
  // With duplicates ignored, adding a again inserts nothing and returns its existing index, 1, and
  // the count stays at 5.
  EXPECT_EQ(list.add(u"a", nullptr), 1); // "ignore" gives the existing index
  ASSERT_EQ(list.count(), 5);
  const char16_t* expected[] = {u"B", u"a", u"ab", u"b", u"\u00E4"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list.strings(i), expected[i]);
  }
  // Without sorting and with duplicates accepted, insertion order stays, indexOf gives the first
  // match at index 0, and both copies of z count.
  TUtilsWideStringList unsorted(false, dupAccept);
  unsorted.add(u"z", nullptr);
  unsorted.add(u"a", nullptr);
  unsorted.add(u"z", nullptr);
  EXPECT_EQ(unsorted.indexOf(u"z"), 0);
  EXPECT_EQ(unsorted.count(), 3);
}

} // namespace
} // namespace velmora::testing
