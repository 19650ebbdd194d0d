/*
 * Tests of the node tree: construction and name checks for each node kind, and the insert,
 * replace, remove and free operations with the DOM exceptions they raise. They also cover child
 * indexes and sibling links under random edits, fragments, freeing with user-data handlers,
 * character data operations, cloning, document position and order, namespace lookup, base URI,
 * language and element-only navigation. Nodes are built through the DomTest fixture's Element,
 * ElementNS and Text helpers on its documents FDoc and FDocNS. The fixture's Events log and
 * ownedObjectCount show which notifications fired and how many nodes the document still owns.
 * Several tests keep a simple model beside the tree and compare the two after each step.
 */
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "dom/node_lists.h"
#include "tests/dom/dom_fixture.h"
#include "xml/validation/plain_document.h"

namespace velmora::testing {
namespace {

using NodeCreation = DomTest;

// The nodes are listed in the order of their nodeType codes, so the array index doubles as the
// expected code. The allowed child kinds are compared as whole sets.
TEST_F(NodeCreation, EveryKindHasItsCodeNameAndChildKinds) {
  TDomNode* nodes[] = {
      new TDomNode(FDoc.get()),
      Element(u"e"),
      new TDomAttr(FDoc.get(), true, u"a"),
      Text(u"t"),
      new TDomCDATASection(FDoc.get()),
      new TDomEntityReference(FDoc.get(), u"ent"),
      new TDomProcessingInstruction(FDoc.get(), u"pi"),
      new TDomComment(FDoc.get()),
      FDoc.get(),
      new TDomDocumentFragment(FDoc.get()),
      new TDomDocumentTypeDecl(FDoc.get(), u"root", u"pub", u"sys", u"<!ELEMENT root ANY>"),
  };
  const char16_t* names[] = {u"",    u"e",  u"a",        u"#text",     u"#cdata-section",
                             u"ent", u"pi", u"#comment", u"#document", u"#document-fragment",
                             u"root"};
  const TDomNodeKinds kinds[] = {1786, 762, 0, 0, 0, 762, 0, 0, 1730, 762, 0};
  for (int code = 0; code <= 10; ++code) {
    EXPECT_EQ(nodes[code]->nodeType(), code) << code;
    EXPECT_EQ(nodes[code]->nodeName(), names[code]) << code;
    EXPECT_EQ(nodes[code]->allowedChildKinds(), kinds[code]) << code;
    // The document is skipped here because its own ownerDocument is null, which is checked below.
    if (code != nkDocument) {
      EXPECT_EQ(nodes[code]->ownerDocument(), FDoc.get()) << code;
    }
  }
  EXPECT_EQ(FDoc->ownerDocument(), nullptr);
  EXPECT_EQ(FDoc->referenceDocument(), FDoc.get());
  // An entity reference is read-only from the moment it is created.
  EXPECT_TRUE(nodes[nkEntityReference]->isReadOnly());
  // Ten owned objects: every node in the array except the document itself.
  EXPECT_EQ(FDoc->ownedObjectCount(), 10);
}

// Each constructor checks its name. A leading digit, a space, the reserved target xml in mixed
// case and an empty name all raise.
TEST_F(NodeCreation, NamesAreChecked) {
  EXPECT_THROW(Element(u"1a"), EInvalid_Character_Err);
  EXPECT_THROW(new TDomAttr(FDoc.get(), true, u"a b"), EInvalid_Character_Err);
  EXPECT_THROW(new TDomProcessingInstruction(FDoc.get(), u"XmL"), EInvalid_Character_Err);
  EXPECT_THROW(new TDomEntityReference(FDoc.get(), u""), EInvalid_Character_Err);
  // A refused node leaves nothing behind in its document.
  EXPECT_EQ(FDoc->ownedObjectCount(), 0);
  // The refused name is also never stored in the document's name table.
  EXPECT_EQ(FDoc->nameTable().Find(u"1a"), nullptr);
}

struct TNamespaceCase {
  const char16_t* QualifiedName;
  const char16_t* NamespaceURI;
  bool Attribute;
  const char* Expected; // exception class, or "" for success
};

TEST_F(NodeCreation, NamespaceAwareConstructorsCheckNames) {
  const WideString xmlns = XmlnsNamespaceURI;
  const WideString xml = XmlNamespaceURI;
  const TNamespaceCase cases[] = {
      {u"p:e", u"urn:x", false, ""},
      {u"e", u"", false, ""},
      {u"a:b:c", u"urn:x", false, "ENamespace_Err"},
      {u":e", u"urn:x", false, "ENamespace_Err"},
      {u"1e", u"urn:x", false, "EInvalid_Character_Err"},
      {u"p:e", u"", false, "ENamespace_Err"},
      {u"xml:e", u"urn:x", false, "ENamespace_Err"},
      {u"xml:lang", xml.c_str(), true, ""},
      {u"xmlns:p", xmlns.c_str(), true, ""},
      {u"xmlns", xmlns.c_str(), true, ""},
      {u"xmlns:p", u"urn:x", true, "ENamespace_Err"},
      {u"xmlns", u"urn:x", true, "ENamespace_Err"},
      {u"xmlns", xmlns.c_str(), false, ""}, // only attributes are bound to the xmlns rules
      // A name accepted once is checked again for another namespace or another use.
      {u"xml:e", xml.c_str(), false, ""},
      {u"xml:e", u"urn:y", false, "ENamespace_Err"},
      {u"xmlns:q", u"urn:x", false, ""},
      {u"xmlns:q", u"urn:x", true, "ENamespace_Err"},
  };
  // Twice: the second round meets every accepted name again.
  for (int round = 0; round < 2; ++round) {
    // Each case builds an attribute or an element in FDocNS and records the class name of any
    // exception, which is then compared with Expected as text.
    for (const TNamespaceCase& c : cases) {
      std::string raised;
      try {
        if (c.Attribute) {
          new TDomAttr(FDocNS.get(), true, c.QualifiedName, c.NamespaceURI);
        } else {
          ElementNS(c.NamespaceURI, c.QualifiedName);
        }
      } catch (const Exception& error) {
        raised = error.ClassName();
      }
      EXPECT_EQ(raised, c.Expected) << WideToNarrow(c.QualifiedName) << " round " << round;
    }
  }
  // An attribute named xmlns in the xmlns namespace declares the default namespace, and xmlns:p
  // declares p, with prefix xmlns and local name p. In FDoc the same names are classed by the name
  // alone, and xmlnsx is no declaration.
  EXPECT_EQ((new TDomAttr(FDocNS.get(), true, u"xmlns", xmlns))->namespaceDeclKind(), ndDefault);
  auto* decl = new TDomAttr(FDocNS.get(), true, u"xmlns:p", xmlns);
  EXPECT_EQ(decl->namespaceDeclKind(), ndPrefixed);
  EXPECT_EQ(decl->prefix(), u"xmlns");
  EXPECT_EQ(decl->localName(), u"p");
  EXPECT_EQ((new TDomAttr(FDoc.get(), true, u"xmlns"))->namespaceDeclKind(), ndDefault);
  EXPECT_EQ((new TDomAttr(FDoc.get(), true, u"xmlns:q"))->namespaceDeclKind(), ndPrefixed);
  EXPECT_EQ((new TDomAttr(FDoc.get(), true, u"xmlnsx"))->namespaceDeclKind(), ndNone);
}

using TreeOperations = DomTest;

// Every refused operation must leave the tree as it was, which the final check on root's single
// child confirms.
TEST_F(TreeOperations, InsertionChecksRaiseDomExceptions) {
  TDomElement* root = Element(u"root");
  TDomElement* child = Element(u"child");
  root->appendChild(child);
  auto* attr = new TDomAttr(FDoc.get(), true, u"a");
  try {
    attr->appendChild(new TDomComment(FDoc.get()));
    FAIL() << "no exception";
  } catch (const EHierarchy_Request_Err& error) {
    EXPECT_STREQ(error.what(),
                 "Nodes of type TDomComment are not allowed as children of nodes of type TDomAttr");
  }
  // The helper checks both the exception's class name and its message, since several failures
  // share a class and differ only in the message.
  const auto expectFailure = [](auto operation, const char* className, const char* message) {
    try {
      operation();
      ADD_FAILURE() << "no exception, expected " << message;
    } catch (const EDomException& error) {
      EXPECT_STREQ(error.ClassName(), className);
      EXPECT_STREQ(error.what(), message);
    }
  };
  expectFailure([&] { root->appendChild(nullptr); }, "ENot_Supported_Err", "Node not specified.");
  // A node cannot be appended to itself or to one of its own descendants; both cases give the same
  // generic hierarchy message.
  expectFailure([&] { root->appendChild(root); }, "EHierarchy_Request_Err",
                "EHierarchy request error.");
  TDomElement* leaf = Element(u"leaf"); // new leaves take the short way in: checked as well
  expectFailure([&] { leaf->appendChild(leaf); }, "EHierarchy_Request_Err",
                "EHierarchy request error.");
  expectFailure([&] { leaf->appendChild(new TDomAttr(FDoc.get(), true, u"a")); },
                "EHierarchy_Request_Err",
                "Nodes of type TDomAttr are not allowed as children of nodes of type TDomElement");
  expectFailure([&] { child->appendChild(root); }, "EHierarchy_Request_Err",
                "EHierarchy request error.");
  // Passing child as both the new node and the reference node is refused with the same hierarchy
  // error.
  expectFailure([&] { root->insertBefore(child, child); }, "EHierarchy_Request_Err",
                "EHierarchy request error.");
  TDomDocument* other = new TDomDocument;
  expectFailure([&] { root->appendChild(new TDomElement(other, u"x")); }, "EWrong_Document_Err",
                "Wrong document.");
  other->Free();
  // removeChild with a node that is not a child raises not found.
  expectFailure([&] { root->removeChild(Element(u"stranger")); }, "ENot_Found_Err",
                "Node not found.");
  // A read-only parent refuses new children. It also refuses to let child be taken away when child
  // is appended elsewhere.
  root->setReadOnly(true);
  expectFailure([&] { root->appendChild(Element(u"late")); }, "ENo_Modification_Allowed_Err",
                "No modification allowed.");
  expectFailure([&] { Element(u"elsewhere")->appendChild(child); }, "ENo_Modification_Allowed_Err",
                "No modification allowed.");
  root->setReadOnly(false);
  // Nothing changed on the way.
  ASSERT_EQ(root->childNodes()->length(), 1);
  EXPECT_EQ(root->firstChild(), child);
}

// A read-only node itself may still be moved when both parents are writable.
TEST_F(TreeOperations, ReadOnlyNodeItselfCanBeMoved) {
  TDomElement* a = Element(u"a");
  TDomElement* b = Element(u"b");
  TDomElement* moving = Element(u"m");
  a->appendChild(moving);
  moving->setReadOnly(true);
  b->appendChild(moving);
  EXPECT_EQ(moving->parentNode(), b);
}

TEST_F(TreeOperations, SiblingsAndIndexesFollowEveryChange) {
  TDomElement* root = Element(u"root");
  TDomElement* a = Element(u"a");
  TDomElement* b = Element(u"b");
  TDomElement* c = Element(u"c");
  root->appendChild(a);
  root->appendChild(c);
  root->insertBefore(b, c);
  EXPECT_EQ(root->childNodes()->indexOf(c), 2);
  EXPECT_EQ(b->previousSibling(), a);
  EXPECT_EQ(b->nextSibling(), c);
  // insertBefore with a node already in the list moves it: c leaves position 2 and becomes first,
  // giving c, a, b.
  root->insertBefore(c, a); // c moves to the front
  EXPECT_EQ(root->firstChild(), c);
  EXPECT_EQ(root->lastChild(), b);
  EXPECT_EQ(a->previousSibling(), c);
  EXPECT_EQ(root->childNodes()->item(1), a);
  // Replacing a node with itself returns it and changes nothing.
  EXPECT_EQ(root->replaceChild(a, a), a); // no change
  // b leaves its own place and takes c's, and c is detached, leaving b, a.
  EXPECT_EQ(root->replaceChild(b, c), c); // b takes c's place
  EXPECT_EQ(c->parentNode(), nullptr);
  EXPECT_EQ(root->firstChild(), b);
  EXPECT_EQ(root->lastChild(), a);
  EXPECT_EQ(root->childNodes()->length(), 2);
  EXPECT_EQ(root->childNodes()->item(2), nullptr);
  EXPECT_EQ(root->childNodes()->item(-1), nullptr);
}

TEST_F(TreeOperations, IndexesStayExactThroughRandomChanges) {
  // Insertions, removals, moves and frees anywhere in a child list, checked after each step
  // against a plain list of what the order must be.
  TDomElement* root = Element(u"root");
  FDoc->appendChild(root);
  std::vector<TDomNode*> model;
  std::mt19937 random(7);
  const auto pick = [&](size_t bound) { return static_cast<size_t>(random() % bound); };
  for (int step = 0; step < 3000; ++step) {
    const size_t n = model.size();
    // Below four children only the insert case runs, so the other cases never meet a nearly empty
    // list; at four or more, two of the six choices insert.
    switch (n < 4 ? 0 : pick(6)) {
    case 0:
    case 1: { // insert a new node anywhere, the front and the end included
      // at ranges over 0 to n, and n appends through a null reference node.
      const size_t at = pick(n + 1);
      TDomNode* node = Element(u"n");
      root->insertBefore(node, at < n ? model[at] : nullptr);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), node);
      break;
    }
    case 2: { // remove one, more often from the ends
      // A third of removals take the first child; of the rest, half take the last child and half a
      // random one.
      const size_t at = pick(3) == 0 ? 0 : (pick(2) ? n - 1 : pick(n));
      root->removeChild(model[at]);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      break;
    }
    case 3: { // move one before another
      const size_t from = pick(n);
      const size_t to = pick(n);
      // A move before itself is skipped, since the reference would be the node being moved.
      if (from == to) {
        break;
      }
      TDomNode* node = model[from];
      TDomNode* ref = model[to];
      root->insertBefore(node, ref);
      // The model erases the node first and then looks up ref again, because erasing shifts
      // indexes. Moving index 1 before index 3 in a b c d gives a c b d.
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
      model.insert(std::find(model.begin(), model.end(), ref), node);
      break;
    }
    case 4: { // free one
      const size_t at = pick(n);
      // Free also unlinks the node from root, so the model only has to drop it.
      model[at]->Free();
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      break;
    }
    default: { // replace one
      const size_t at = pick(n);
      TDomNode* node = Element(u"r");
      root->replaceChild(node, model[at]);
      model[at] = node;
    }
    }
    // One node at random is asked first, so that stale indexes are met everywhere.
    if (!model.empty()) {
      const size_t probe = pick(model.size());
      ASSERT_EQ(root->childNodes()->indexOf(model[probe]), static_cast<int>(probe)) << step;
    }
    ASSERT_EQ(root->childNodes()->length(), static_cast<int>(model.size())) << step;
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(root->childNodes()->item(static_cast<int>(i)), model[i]) << step;
      ASSERT_EQ(model[i]->previousSibling(), i > 0 ? model[i - 1] : nullptr) << step;
      ASSERT_EQ(model[i]->nextSibling(), i + 1 < model.size() ? model[i + 1] : nullptr) << step;
      if (i > 0) {
        // compareDocumentPosition must agree with the child order for each adjacent pair.
        ASSERT_EQ(model[i - 1]->compareDocumentPosition(model[i]), dpFollowing) << step;
      }
    }
  }
}

// removeChild detaches but does not free, so the node keeps its owner and can be appended again.
TEST_F(TreeOperations, RemovedNodeStaysOwnedAndCanComeBack) {
  TDomElement* root = Element(u"root");
  TDomText* text = Text(u"x");
  root->appendChild(text);
  EXPECT_EQ(root->removeChild(text), text);
  EXPECT_EQ(text->parentNode(), nullptr);
  EXPECT_EQ(text->GetOwner(), FDoc.get());
  root->appendChild(text);
  EXPECT_EQ(root->textContent(), u"x");
}

// Moving a node that already has a parent logs its removal from the old place before its
// insertion. This also holds when insertBefore with a null reference appends it.
TEST_F(TreeOperations, MovingANodeTellsTheOldPlace) {
  TDomElement* from = Element(u"from");
  TDomElement* to = Element(u"to");
  FDoc->appendChild(from);
  TDomElement* moving = Element(u"m");
  from->appendChild(moving);
  FDoc->Events.clear();
  to->appendChild(moving);
  EXPECT_EQ(FDoc->Events, (std::vector<std::string>{"removing m", "inserted m"}));
  FDoc->Events.clear();
  from->insertBefore(moving, nullptr);
  EXPECT_EQ(FDoc->Events, (std::vector<std::string>{"removing m", "inserted m"}));
}

// Inserting a fragment moves its children over in order and empties it; the call returns the
// fragment itself.
TEST_F(TreeOperations, FragmentsMoveTheirChildren) {
  TDomElement* root = Element(u"root");
  root->appendChild(Element(u"first"));
  auto* fragment = new TDomDocumentFragment(FDoc.get());
  for (const char16_t* name : {u"a", u"b", u"c"}) {
    fragment->appendChild(Element(name));
  }
  EXPECT_EQ(root->appendChild(fragment), fragment);
  EXPECT_FALSE(fragment->hasChildNodes());
  ASSERT_EQ(root->childNodes()->length(), 4);
  EXPECT_EQ(root->childNodes()->item(1)->nodeName(), u"a");
  EXPECT_EQ(root->lastChild()->nodeName(), u"c");

  for (const char16_t* name : {u"x", u"y"}) {
    fragment->appendChild(Element(name));
  }
  TDomNode* b = root->childNodes()->item(2);
  // Replacing b with the fragment puts x and y where b was, just before c.
  EXPECT_EQ(root->replaceChild(fragment, b), b);
  EXPECT_EQ(root->childNodes()->item(2)->nodeName(), u"x");
  EXPECT_EQ(root->childNodes()->item(3)->nodeName(), u"y");
  EXPECT_EQ(root->childNodes()->item(4)->nodeName(), u"c");

  fragment->appendChild(Element(u"z"));
  // Inserting z before the first child empties the fragment again, ready for the last case.
  root->insertBefore(fragment, root->firstChild());
  EXPECT_EQ(root->firstChild()->nodeName(), u"z");

  // An empty fragment replacing a child just removes it.
  TDomNode* last = root->lastChild();
  // The empty fragment replaces last and inserts nothing, so the count drops from six to five.
  EXPECT_EQ(root->replaceChild(fragment, last), last);
  EXPECT_EQ(last->parentNode(), nullptr);
  EXPECT_EQ(root->childNodes()->length(), 5);
}

// Each of the three operations that would insert the fragment into itself is refused, and its
// child stays in place.
TEST_F(TreeOperations, FragmentIntoItselfIsRefusedInsteadOfLooping) {
  auto* fragment = new TDomDocumentFragment(FDoc.get());
  TDomElement* child = Element(u"a");
  fragment->appendChild(child);
  EXPECT_THROW(fragment->appendChild(fragment), EHierarchy_Request_Err);
  EXPECT_THROW(fragment->insertBefore(fragment, child), EHierarchy_Request_Err);
  EXPECT_THROW(fragment->replaceChild(fragment, child), EHierarchy_Request_Err);
  EXPECT_EQ(fragment->firstChild(), child);
  // Into its own child: that child would have to become its own child.
  EXPECT_THROW(child->appendChild(fragment), EHierarchy_Request_Err);
  EXPECT_EQ(child->parentNode(), fragment);
}

// Freeing root runs the deletion handlers from the top down, root before inner, while the text
// below inner is still there. Root is then taken out of the document, and three nodes go: root,
// inner and the text.
TEST_F(TreeOperations, FreeingANodeFreesItsSubtreeWithHandlersWhileWhole) {
  TDomElement* root = Element(u"root");
  TDomElement* inner = Element(u"inner");
  root->appendChild(inner);
  inner->appendChild(Text(u"deep"));
  std::vector<std::string> seen;
  const auto handler = [&](TDomUserDataOperation op, const WideString& key, TDomUserData,
                           TDomNode* source, TDomNode* destination) {
    EXPECT_EQ(op, udDeleted);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(destination, nullptr);
    seen.push_back(WideToNarrow(key));
  };
  root->setUserData(u"root", root, handler);
  inner->setUserData(u"inner", inner,
                     [&](TDomUserDataOperation op, const WideString& key, TDomUserData data,
                         TDomNode*, TDomNode*) {
                       // The subtree is still whole when a node hears of its end.
                       EXPECT_EQ(static_cast<TDomNode*>(data)->textContent(), u"deep");
                       handler(op, key, data, nullptr, nullptr);
                     });
  FDoc->appendChild(root);
  const int before = FDoc->ownedObjectCount();
  root->Free();
  EXPECT_EQ(seen, (std::vector<std::string>{"root", "inner"}));
  EXPECT_EQ(FDoc->ownedObjectCount(), before - 3);
  EXPECT_FALSE(FDoc->hasChildNodes());
}

// For an element, its attributes' handlers run first, then its own handler, then its children's.
TEST_F(TreeOperations, AnElementHearsOfItsEndAfterItsAttributes) {
  TDomElement* element = Element(u"e");
  element->appendChild(Text(u"t"));
  std::vector<std::string> seen;
  const auto record = [&](TDomUserDataOperation, const WideString& key, TDomUserData, TDomNode*,
                          TDomNode*) { seen.push_back(WideToNarrow(key)); };
  element->setUserData(u"element", element, record);
  element->setAttribute(u"x", u"1")->setUserData(u"x", element, record);
  element->setAttribute(u"y", u"2")->setUserData(u"y", element, record);
  element->firstChild()->setUserData(u"child", element, record);
  element->Free();
  EXPECT_EQ(seen, (std::vector<std::string>{"y", "x", "element", "child"})); // last first
}

// A base TDomNode, whose code is zero, stores whatever value it is given, including the empty one.
TEST_F(TreeOperations, ANodeOfKindZeroKeepsItsValue) {
  auto* node = new TDomNode(FDoc.get());
  node->setNodeValue(u"value");
  EXPECT_EQ(node->nodeValue(), u"value");
  node->setNodeValue(u"");
  EXPECT_EQ(node->nodeValue(), u"");
}

// A handler that fails while nodes go neither stops the freeing (nothing is left behind, no
// attribute keeps a map that is gone) nor vanishes: its exception reaches the caller.
struct TFailingHandlerCase {
  const char* Name;
  bool FailOnRemoval; // else the child's user-data handler fails
  // Performs the removal or freeing under test on the element.
  void (*Free)(TDomElement* element);
  int Freed;          // nodes that go: the element, attributes x y z, child, its text
  int AttributesLeft; // -1: the element went
};

class FailingHandlers : public DomTest,
                        public ::testing::WithParamInterface<TFailingHandlerCase> {};

// The tree built here is e with attributes x, y and z and a child holding one text, six nodes in
// all, which is what the Freed counts are measured against.
TEST_P(FailingHandlers, FreeingCompletesAndThenRaises) {
  TDomElement* e = Element(u"e");
  FDoc->appendChild(e);
  for (const char16_t* name : {u"x", u"y", u"z"}) {
    e->setAttribute(name, u"1");
  }
  TDomElement* child = Element(u"child");
  e->appendChild(child);
  child->appendChild(Text(u"t"));
  if (GetParam().FailOnRemoval) {
    FDoc->OnAttrModified = [](void*, TDomNode*, TDomAttrChange change, TDomAttr*) {
      if (change == AC_REMOVAL) {
        throw EConvertError("handler failed");
      }
    };
  } else {
    child->setUserData(u"k", child,
                       [](TDomUserDataOperation, const WideString&, TDomUserData, TDomNode*,
                          TDomNode*) { throw EConvertError("handler failed"); });
  }
  const int owned = FDoc->ownedObjectCount();
  try {
    GetParam().Free(e);
    ADD_FAILURE() << "the handler's failure was lost";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "handler failed");
  }
  // The attribute handler is cleared before the checks so that nothing freed later raises again.
  FDoc->OnAttrModified = nullptr;
  EXPECT_EQ(FDoc->ownedObjectCount(), owned - GetParam().Freed);
  if (GetParam().AttributesLeft >= 0) {
    EXPECT_EQ(e->attributes()->length(), GetParam().AttributesLeft);
    // Every attribute left must still point to e as its owner element, so a failed step leaves no
    // attribute half detached.
    for (int i = 0; i < e->attributes()->length(); ++i) {
      EXPECT_EQ(static_cast<TDomAttr*>(e->attributes()->item(i))->ownerElement(), e);
    }
  } else {
    EXPECT_FALSE(FDoc->hasChildNodes());
  }
}

// Freeing y frees only it and leaves two attributes. Freeing e frees all six nodes, and clearing e
// frees its three attributes, its child and the text but keeps e, hence five freed and none left.
INSTANTIATE_TEST_SUITE_P(
    RemovalAndDeletion, FailingHandlers,
    ::testing::Values(
        TFailingHandlerCase{"FreeAnAttachedAttribute", true,
                            [](TDomElement* e) { e->getAttributeNode(u"y")->Free(); }, 1, 2},
        TFailingHandlerCase{"FreeTheElement", true, [](TDomElement* e) { e->Free(); }, 6, -1},
        TFailingHandlerCase{"ClearTheElement", true, [](TDomElement* e) { e->clear(); }, 5, 0},
        TFailingHandlerCase{"DeletionHandlerOfAChild", false, [](TDomElement* e) { e->Free(); }, 6,
                            -1}),
    [](const ::testing::TestParamInfo<TFailingHandlerCase>& info) { return info.param.Name; });

using NodeValues = DomTest;

// textContent joins the text of descendants and skips comments and processing instructions. The
// document's own textContent is empty, while its XPath string value is the text of its content.
TEST_F(NodeValues, TextContentAndXPathStringValue) {
  TDomElement* root = Element(u"root");
  root->appendChild(Text(u"x"));
  root->appendChild(new TDomComment(FDoc.get()));
  root->appendChild(Text(u"y"));
  auto* pi = new TDomProcessingInstruction(FDoc.get(), u"pi");
  pi->setData(u"ignored");
  root->appendChild(pi);
  TDomElement* inner = Element(u"inner");
  inner->appendChild(Text(u"z"));
  root->appendChild(inner);
  EXPECT_EQ(root->textContent(), u"xyz");
  EXPECT_EQ(FDoc->textContent(), u"");
  FDoc->appendChild(root);
  EXPECT_EQ(FDoc->xpathStringValue(), u"xyz");
  EXPECT_EQ(pi->textContent(), u"ignored");
  EXPECT_EQ(pi->xpathStringValue(), u"ignored");
  // An attribute's node value keeps entity references as written. Its XPath string value expands
  // the known ones and leaves an unknown reference as it stands.
  auto* attr = root->setAttribute(u"a", u"AT&amp;T");
  EXPECT_EQ(attr->nodeValue(), u"AT&amp;T");
  EXPECT_EQ(attr->xpathStringValue(), u"AT&T");
  root->setAttribute(u"bad", u"a&unknown;b");
  EXPECT_EQ(root->getAttributeNode(u"bad")->xpathStringValue(), u"a&unknown;b");
}

// Each of these changes raises on a read-only node before its arguments are checked. So
// replaceData at offset 9, past the end, still gets the modification error rather than an index
// error.
TEST_F(NodeValues, ReadOnlyNodesRefuseChanges) {
  TDomText* text = Text(u"abc");
  text->setReadOnly(true);
  for (auto change : std::initializer_list<std::function<void()>>{
           [&] { text->setNodeValue(u"x"); }, [&] { text->setData(u"x"); },
           [&] { text->appendData(u"x"); }, [&] { text->replaceData(9, 0, u"x"); },
           [&] { text->splitText(1); }}) {
    try {
      change();
      ADD_FAILURE() << "accepted";
    } catch (const ENo_Modification_Allowed_Err& error) {
      EXPECT_STREQ(error.what(), "No modification allowed error.");
    }
  }
  EXPECT_EQ(text->data(), u"abc");
}

TEST_F(NodeValues, CharacterDataOperations) {
  TDomText* text = Text(u"abc");
  // A count running past the end is cut at the end, and an offset equal to the length gives the
  // empty string. An offset beyond the length, or a negative count, raises.
  EXPECT_EQ(text->substringData(1, 10), u"bc");
  EXPECT_EQ(text->substringData(3, 10), u"");
  EXPECT_THROW(text->substringData(4, 0), EIndex_Size_Err);
  EXPECT_THROW(text->substringData(0, -1), EIndex_Size_Err);
  text->insertData(1, u"XY");
  EXPECT_EQ(text->data(), u"aXYbc");
  // deleteData from 3 with a count of 100 removes up to the end, so aXYbc becomes aXY.
  text->deleteData(3, 100);
  EXPECT_EQ(text->data(), u"aXY");
  // replaceData(0, 1) swaps the first character for two, so aXY becomes __XY, of length 4.
  text->replaceData(0, 1, u"__");
  EXPECT_EQ(text->data(), u"__XY");
  EXPECT_EQ(text->length(), 4);
  FDoc->Events.clear();
  // One change to character data logs one data event naming the node.
  text->appendData(u"!");
  EXPECT_EQ(FDoc->Events, (std::vector<std::string>{"data #text"}));
}

TEST_F(NodeValues, AppendingPieceByPieceTakesLinearTime) {
  // Copying the whole text for each of 200,000 pieces would move 80 GB.
  TDomText* text = Text(u"");
  for (int i = 0; i < 200000; ++i) {
    text->appendData(u"xy");
  }
  EXPECT_EQ(text->length(), 400000);
  // Every code unit must be x or y, so no piece was lost or mixed in.
  EXPECT_EQ(text->data().find_first_not_of(u"xy"), std::u16string_view::npos);
}

TEST_F(NodeValues, SplitText) {
  TDomElement* root = Element(u"root");
  TDomText* text = Text(u"abc");
  text->setFromCharacterReference(true);
  root->appendChild(text);
  root->appendChild(Element(u"after"));
  // Splitting at zero leaves the original empty and puts the whole text into a new sibling placed
  // right after it, which also takes over the character-reference flag.
  TDomText* split = text->splitText(0);
  EXPECT_EQ(text->data(), u"");
  EXPECT_EQ(split->data(), u"abc");
  EXPECT_TRUE(split->fromCharacterReference());
  EXPECT_EQ(text->nextSibling(), split);
  EXPECT_EQ(split->nextSibling()->nodeName(), u"after");
  // Offset 4 is beyond split's length of 3.
  EXPECT_THROW(split->splitText(4), EIndex_Size_Err);
  auto* cdata = new TDomCDATASection(FDoc.get());
  cdata->setNodeValue(u"xyz");
  // A CDATA section splits off a plain text node, not another CDATA section.
  TDomText* tail = cdata->splitText(1);
  EXPECT_EQ(tail->nodeType(), nkText);
  EXPECT_EQ(tail->data(), u"yz");
  EXPECT_EQ(cdata->data(), u"x");
  // A parent that refuses the new node: nothing is cut.
  root->setReadOnly(true);
  EXPECT_THROW(split->splitText(1), ENo_Modification_Allowed_Err);
  EXPECT_EQ(split->data(), u"abc");
}

TEST_F(NodeValues, NormalizeMergesAdjacentTextsBelowElements) {
  TDomElement* root = Element(u"root");
  root->appendChild(Text(u"x"));
  root->appendChild(Text(u""));
  auto* cdata = new TDomCDATASection(FDoc.get());
  cdata->setNodeValue(u"y");
  root->appendChild(cdata);
  root->appendChild(Text(u"u"));
  TDomText* fromReference = Text(u"v");
  fromReference->setFromCharacterReference(true);
  root->appendChild(fromReference);
  TDomElement* inner = Element(u"inner");
  inner->appendChild(Text(u"1"));
  inner->appendChild(Text(u"2"));
  root->appendChild(inner);
  auto* fragment = new TDomDocumentFragment(FDoc.get());
  fragment->appendChild(Text(u"f"));
  fragment->appendChild(Text(u"g"));
  const int owned = FDoc->ownedObjectCount();
  // normalize removes the empty text and keeps x apart, because the CDATA section stands between
  // them. It merges u and v into one node that keeps the character-reference flag, and it goes
  // down into inner. The three freed nodes are the empty text, the second node of the u-v pair and
  // inner's second text.
  root->normalize();
  ASSERT_EQ(root->childNodes()->length(), 4);
  EXPECT_EQ(root->childNodes()->item(0)->nodeValue(), u"x");
  EXPECT_EQ(root->childNodes()->item(1), cdata);
  auto* merged = static_cast<TDomText*>(root->childNodes()->item(2));
  EXPECT_EQ(merged->data(), u"uv");
  EXPECT_TRUE(merged->fromCharacterReference());
  EXPECT_EQ(inner->childNodes()->length(), 1);
  EXPECT_EQ(inner->textContent(), u"12");
  EXPECT_EQ(FDoc->ownedObjectCount(), owned - 3); // the merged nodes were freed
  fragment->normalize();                          // merges nothing at its own level
  EXPECT_EQ(fragment->childNodes()->length(), 2);
}

TEST_F(NodeValues, CloneAndImportCallTheirHandlers) {
  TDomElement* root = Element(u"root");
  root->setAttribute(u"a", u"1");
  TDomElement* child = Element(u"child");
  child->appendChild(Text(u"text"));
  root->appendChild(child);
  std::vector<std::string> calls;
  const auto handler = [&](TDomUserDataOperation op, const WideString& key, TDomUserData,
                           TDomNode* source, TDomNode* destination) {
    // Each call is recorded as the operation's number, the key, and the source and destination
    // names.
    calls.push_back(std::to_string(op) + " " + WideToNarrow(key) + " " +
                    WideToNarrow(source->nodeName()) + "->" +
                    WideToNarrow(destination->nodeName()));
  };
  root->setUserData(u"r", root, handler);
  child->setUserData(u"c", child, handler);
  TDomNode* copy = root->cloneNode(true);
  EXPECT_EQ(copy->textContent(), u"text");
  EXPECT_EQ(static_cast<TDomElement*>(copy)->getAttribute(u"a"), u"1");
  EXPECT_NE(copy->firstChild(), child);
  EXPECT_EQ(copy->parentNode(), nullptr);
  // In a deep clone the child's handler runs before the root's; a shallow clone below calls only
  // the root's.
  EXPECT_EQ(calls, (std::vector<std::string>{"3 c child->child", "1 r root->root"}));
  calls.clear();
  TDomNode* shallow = root->cloneNode(false);
  EXPECT_FALSE(shallow->hasChildNodes());
  EXPECT_EQ(calls, (std::vector<std::string>{"1 r root->root"}));

  auto* orphan = new TDomText(nullptr);
  // A text node without an owner document cannot be cloned, and neither can a document.
  EXPECT_THROW(orphan->cloneNode(false), ENot_Supported_Err);
  orphan->Free();
  EXPECT_THROW(FDoc->cloneNode(true), ENot_Supported_Err);
  // The handlers refer to this test's state: they must not hear of the document's end.
  root->setUserData(u"r", nullptr);
  child->setUserData(u"c", nullptr);
}

// setUserData returns the previous value for the key, and keys are case-sensitive. Setting null
// removes the entry and returns what it held, or null for a key never set.
TEST_F(NodeValues, UserDataKeepsKeysAndHandlers) {
  TDomElement* e = Element(u"e");
  int one = 1;
  int two = 2;
  EXPECT_EQ(e->setUserData(u"k", &one), nullptr);
  EXPECT_EQ(e->setUserData(u"k", &two), &one);
  EXPECT_EQ(e->getUserData(u"k"), &two);
  EXPECT_EQ(e->getUserData(u"K"), nullptr);
  EXPECT_EQ(e->setUserData(u"k", nullptr), &two);
  EXPECT_EQ(e->getUserData(u"k"), nullptr);
  EXPECT_EQ(e->setUserData(u"absent", nullptr), nullptr);
}

using Positions = DomTest;

TEST_F(Positions, CompareDocumentPosition) {
  TDomElement* root = Element(u"root");
  FDoc->appendChild(root);
  TDomElement* a = Element(u"a");
  TDomElement* b = Element(u"b");
  root->appendChild(a);
  root->appendChild(b);
  TDomText* deep = Text(u"deep");
  a->appendChild(deep);
  TDomAttr* x = root->setAttribute(u"x", u"1");
  TDomAttr* y = root->setAttribute(u"y", u"2");
  // A node compared with itself gives both the equivalent and the same-node flags, while two
  // attributes of one element are only equivalent.
  EXPECT_EQ(a->compareDocumentPosition(a), dpEquivalent | dpSameNode);
  EXPECT_EQ(x->compareDocumentPosition(y), dpEquivalent);
  // An attribute counts as contained by its element and following it, and it comes before the
  // element's children.
  EXPECT_EQ(root->compareDocumentPosition(x), dpContainedBy | dpFollowing);
  EXPECT_EQ(x->compareDocumentPosition(root), dpContains | dpPreceding);
  EXPECT_EQ(x->compareDocumentPosition(a), dpFollowing); // attributes before children
  EXPECT_EQ(a->compareDocumentPosition(x), dpPreceding);
  // deep lies inside a, so b, which follows a, follows deep as well.
  EXPECT_EQ(deep->compareDocumentPosition(b), dpFollowing);
  EXPECT_EQ(b->compareDocumentPosition(deep), dpPreceding);
  EXPECT_EQ(FDoc->compareDocumentPosition(deep), dpContainedBy | dpFollowing);
  TDomDocument* other = new TDomDocument;
  // Nodes of another document, and detached nodes, are disconnected.
  EXPECT_EQ(a->compareDocumentPosition(new TDomElement(other, u"o")), dpDisconnected);
  EXPECT_EQ(a->compareDocumentPosition(Element(u"detached")), dpDisconnected);
  other->Free();
  EXPECT_THROW(a->compareDocumentPosition(nullptr), ENot_Supported_Err);
}

// Indexes count nodes in document order from the document at 0: comment 1, root 2, a 3, its text
// 4, b 5, and b sits at level 2. Attributes, fragment contents and detached nodes get -1 for both
// index and level.
TEST_F(Positions, DocumentOrderIndexAndLevel) {
  TDomElement* root = Element(u"root");
  FDoc->appendChild(new TDomComment(FDoc.get()));
  FDoc->appendChild(root);
  TDomElement* a = Element(u"a");
  root->appendChild(a);
  a->appendChild(Text(u"t"));
  TDomElement* b = Element(u"b");
  root->appendChild(b);
  EXPECT_EQ(FDoc->documentOrderIndex(), 0);
  EXPECT_EQ(FDoc->firstChild()->documentOrderIndex(), 1);
  EXPECT_EQ(root->documentOrderIndex(), 2);
  EXPECT_EQ(b->documentOrderIndex(), 5);
  EXPECT_EQ(b->level(), 2);
  EXPECT_EQ(FDoc->level(), 0);
  EXPECT_EQ(root->getAttributeNode(u"none"), nullptr);
  TDomAttr* attr = root->setAttribute(u"x", u"1");
  EXPECT_EQ(attr->documentOrderIndex(), -1);
  EXPECT_EQ(attr->level(), -1);
  auto* fragment = new TDomDocumentFragment(FDoc.get());
  TDomElement* inFragment = Element(u"f");
  fragment->appendChild(inFragment);
  EXPECT_EQ(inFragment->documentOrderIndex(), -1);
  EXPECT_EQ(inFragment->level(), -1);
  EXPECT_EQ(Element(u"detached")->documentOrderIndex(), -1);
}

using Namespaces = DomTest;

// Lookup climbs from inner to outer and reads its xmlns declarations. The empty prefix finds the
// default and an unknown prefix gives the empty string, while xml and xmlns are bound even on a
// detached element.
TEST_F(Namespaces, LookupNamespaceURI) {
  TDomElement* outer = ElementNS(u"", u"outer");
  outer->setAttributeNS(XmlnsNamespaceURI, u"xmlns:p", u"urn:p");
  outer->setAttributeNS(XmlnsNamespaceURI, u"xmlns", u"urn:default");
  TDomElement* inner = ElementNS(u"urn:p", u"p:inner");
  outer->appendChild(inner);
  EXPECT_EQ(inner->lookupNamespaceURI(u"p"), u"urn:p");
  EXPECT_EQ(inner->lookupNamespaceURI(u""), u"urn:default");
  EXPECT_EQ(inner->lookupNamespaceURI(u"q"), u"");
  EXPECT_EQ(ElementNS(u"", u"detached")->lookupNamespaceURI(u"xml"), XmlNamespaceURI);
  EXPECT_EQ(ElementNS(u"", u"detached")->lookupNamespaceURI(u"xmlns"), XmlnsNamespaceURI);
  TDomAttr* attr = inner->setAttributeNS(u"", u"plain", u"v");
  // For an attribute, the empty prefix gives the empty string although outer declares a default,
  // while p still resolves through the owner element's ancestors.
  EXPECT_EQ(attr->lookupNamespaceURI(u""), u"");
  EXPECT_EQ(attr->lookupNamespaceURI(u"p"), u"urn:p");
  // A plain attribute named xmlns:p has no local name and never answers.
  TDomElement* plain = Element(u"plain");
  plain->setAttribute(u"xmlns:p", u"urn:plain");
  EXPECT_EQ(plain->lookupNamespaceURI(u"p"), u"");
  // A plain attribute named xmlns does answer for the empty prefix.
  plain->setAttribute(u"xmlns", u"urn:plain-default");
  EXPECT_EQ(plain->lookupNamespaceURI(u""), u"urn:plain-default");
}

// setPrefix rebuilds the qualified name. It refuses an empty prefix, one with a colon, xml in a
// namespace other than the XML one, and any prefix on a node without a namespace. It also refuses
// xmlns on an ordinary attribute and any prefix on the default declaration.
TEST_F(Namespaces, SetPrefixChecks) {
  TDomElement* e = ElementNS(u"urn:x", u"p:e");
  e->setPrefix(u"q");
  EXPECT_EQ(e->nodeName(), u"q:e");
  EXPECT_EQ(e->prefix(), u"q");
  EXPECT_THROW(e->setPrefix(u""), EInvalid_Character_Err);
  EXPECT_THROW(e->setPrefix(u"a:b"), ENamespace_Err);
  EXPECT_THROW(e->setPrefix(u"xml"), ENamespace_Err);
  EXPECT_THROW(Element(u"plain")->setPrefix(u"p"), ENamespace_Err);
  EXPECT_THROW(ElementNS(u"", u"none")->setPrefix(u"p"), ENamespace_Err);
  TDomAttr* attr = new TDomAttr(FDocNS.get(), true, u"a:b", u"urn:a");
  EXPECT_THROW(attr->setPrefix(u"xmlns"), ENamespace_Err);
  auto* decl = new TDomAttr(FDocNS.get(), true, u"xmlns", XmlnsNamespaceURI);
  EXPECT_THROW(decl->setPrefix(u"p"), ENamespace_Err);
  e->setReadOnly(true);
  // The refused change on a read-only node leaves the name as it was.
  EXPECT_THROW(e->setPrefix(u"r"), ENo_Modification_Allowed_Err);
  EXPECT_EQ(e->nodeName(), u"q:e");
}

TEST_F(Namespaces, BaseUriAndLanguage) {
  FDoc->setDocumentURI(u"file:///data/doc.xml");
  TDomElement* root = Element(u"root");
  FDoc->appendChild(root);
  TDomElement* a = Element(u"a");
  root->appendChild(a);
  TDomElement* b = Element(u"b");
  a->appendChild(b);
  TDomText* text = Text(u"t");
  b->appendChild(text);
  EXPECT_EQ(text->baseURI(), u"file:///data/doc.xml");
  a->setAttribute(u"xml:base", u"sub/");
  b->setAttribute(u"xml:base", u"deeper/x.xml");
  EXPECT_EQ(text->baseURI(), u"file:///data/sub/deeper/x.xml");
  EXPECT_EQ(b->getAttributeNode(u"xml:base")->baseURI(), u"file:///data/sub/");
  // An absolute xml:base on root replaces the document URI for everything below it.
  root->setAttribute(u"xml:base", u"http://example.org/base/");
  EXPECT_EQ(text->baseURI(), u"http://example.org/base/sub/deeper/x.xml");
  EXPECT_EQ(FDoc->baseURI(), u"file:///data/doc.xml");
  FDoc->setDocumentURI(u"relative/doc.xml");
  EXPECT_EQ(FDoc->baseURI(), u"");

  // The nearest xml:lang wins, so text inside a reads en; values come back as written, blanks
  // included.
  EXPECT_EQ(text->language(), u"");
  root->setAttribute(u"xml:lang", u" de ");
  a->setAttribute(u"xml:lang", u"en");
  EXPECT_EQ(text->language(), u"en");
  EXPECT_EQ(root->getAttributeNode(u"xml:lang")->language(), u" de "); // CDATA keeps blanks
  EXPECT_EQ(FDoc->language(), u"");
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

using ElementNavigation = DomTest;

// Navigation skips comments and text to reach elements. ByName matches the whole qualified name
// and ByNameNS the namespace and local name, so a is not found by name while p:a is.
TEST_F(ElementNavigation, WalksPastOtherKindsAndMatchesNames) {
  TDomElement* root = ElementNS(u"", u"root");
  auto* comment = new TDomComment(FDocNS.get());
  root->appendChild(comment);
  TDomElement* a = ElementNS(u"urn:x", u"p:a");
  TDomElement* b = ElementNS(u"", u"b");
  TDomElement* a2 = ElementNS(u"urn:y", u"q:a");
  root->appendChild(a);
  root->appendChild(new TDomText(FDocNS.get()));
  root->appendChild(b);
  root->appendChild(a2);
  root->appendChild(new TDomComment(FDocNS.get()));
  TDomElement* inner = ElementNS(u"", u"inner");
  b->appendChild(inner);
  EXPECT_EQ(root->firstChildElement(), a);
  EXPECT_EQ(root->lastChildElement(), a2);
  EXPECT_EQ(comment->nextSiblingElement(), a);
  EXPECT_EQ(a2->previousSiblingElement(), b);
  EXPECT_EQ(inner->parentElement(), b);
  EXPECT_EQ(root->firstChildElementByName(u"b"), b);
  EXPECT_EQ(root->firstChildElementByName(u"a"), nullptr); // names are compared whole
  EXPECT_EQ(root->lastChildElementByName(u"p:a"), a);
  EXPECT_EQ(root->firstChildElementByNameNS(u"urn:y", u"a"), a2);
  EXPECT_EQ(root->lastChildElementByNameNS(u"urn:x", u"a"), a);
  EXPECT_EQ(a->nextSiblingElementByName(u"q:a"), a2);
  // No later sibling of a is in urn:x, so the result is null.
  EXPECT_EQ(a->nextSiblingElementByNameNS(u"urn:x", u"a"), nullptr);
  EXPECT_EQ(a2->previousSiblingElementByNameNS(u"urn:x", u"a"), a);
  EXPECT_EQ(a2->previousSiblingElementByName(u"b"), b);
  // The ancestor search starts above the node and climbs as far as root.
  EXPECT_EQ(inner->ancestorElementByName(u"root"), root);
  EXPECT_EQ(inner->ancestorElementByNameNS(u"", u"b"), b);
  EXPECT_EQ(inner->ancestorElementByName(u"none"), nullptr);
  EXPECT_EQ(root->parentElement(), nullptr);
}

} // namespace
} // namespace velmora::testing
