/*
 * Exercises tree walkers and node iterators over a small element tree that the fixture builds
 * fresh for each test, and checks how each kind of traversal answers filter results, tree changes
 * and freed nodes. Two filters drive the cases: one decides by node name from reject and skip
 * lists, the other makes a one-time change to the tree when first asked about a chosen node. Three
 * parameterized suites run shared assertions over several ways of freeing nodes, several changes a
 * filter makes during an iterator step, and walker steps whose filter frees the asked node.
 * Further tests cover detaching, document ownership of roots and traversals, entity reference
 * expansion, and million-node wide and deep trees.
 */
#include "dom/traversal.h"

#include <functional>
#include <map>
#include "tests/dom/dom_fixture.h"
#include "xml/validation/plain_document.h"

namespace velmora::testing {
namespace {

// Answers by node name: names in Reject are rejected, in Skip skipped, all others accepted;
// a node named "boom" makes the filter raise.
class TNameFilter : public TDomNodeFilter {
public:
  // "boom" is tested first, so it raises even when also listed; Reject is tested before Skip, so a
  // name in both lists is rejected.
  TDomFilterResult acceptNode(TDomNode* node) override {
    const std::string name = WideToNarrow(node->nodeName());
    if (name == "boom") {
      throw EConvertError("filter failed");
    }
    if (std::find(Reject.begin(), Reject.end(), name) != Reject.end()) {
      return frReject;
    }
    if (std::find(Skip.begin(), Skip.end(), name) != Skip.end()) {
      return frSkip;
    }
    return frAccept;
  }
  // With both lists empty, every node except "boom" is accepted.
  std::vector<std::string> Reject;
  std::vector<std::string> Skip;
};

// A whatToShow mask with only the element kind's bit set, so text and attribute nodes are never
// returned.
constexpr TDomWhatToShow kElements = 1u << nkElement;

// root( a( a1 a2( a21 ) ) b c( c1 ) )
class TraversalTest : public DomTest {
protected:
  // Children are appended in order, so document order is root, a, a1, a2, a21, b, c, c1, which
  // every expected name list below relies on.
  void SetUp() override {
    root = Add(nullptr, u"root");
    FDoc->appendChild(root);
    a = Add(root, u"a");
    a1 = Add(a, u"a1");
    a2 = Add(a, u"a2");
    a21 = Add(a2, u"a21");
    b = Add(root, u"b");
    c = Add(root, u"c");
    c1 = Add(c, u"c1");
  }

  // A null parent leaves the element unattached; only root is created that way and then appended
  // to the document.
  TDomElement* Add(TDomNode* parent, const char16_t* name) {
    TDomElement* element = Element(name);
    if (parent) {
      parent->appendChild(element);
    }
    return element;
  }

  // Calls step until it returns null and gathers the names; the step lambda alone decides where
  // collection stops, so it must eventually answer null.
  template <class TStep> std::vector<std::string> Collect(TStep step) {
    std::vector<std::string> names;
    while (TDomNode* node = step()) {
      names.push_back(WideToNarrow(node->nodeName()));
    }
    return names;
  }

  // Pointers into FDoc's tree; once a test frees a node, its pointer must not be dereferenced
  // again.
  TDomElement *root, *a, *a1, *a2, *a21, *b, *c, *c1;
  // Starts with empty lists and so accepts all nodes until a test fills Reject or Skip.
  TNameFilter FFilter;
};

using Names = std::vector<std::string>;

// Unfiltered: nextNode goes in document order below the root, and previousNode walks back up to
// and including the root itself.
TEST_F(TraversalTest, WalkerVisitsElementsForwardAndBack) {
  TDomTreeWalker* walker = FDoc->createTreeWalker(root, kElements, nullptr, false);
  EXPECT_EQ(Collect([&] { return walker->nextNode(); }),
            (Names{"a", "a1", "a2", "a21", "b", "c", "c1"}));
  EXPECT_EQ(walker->currentNode(), c1);
  EXPECT_EQ(Collect([&] { return walker->previousNode(); }),
            (Names{"c", "b", "a21", "a2", "a1", "a", "root"}));
  // A step that finds nothing returns null and leaves the current node unchanged, as the checks
  // after it show.
  EXPECT_EQ(walker->parentNode(), nullptr); // on the root: stays
  EXPECT_EQ(walker->currentNode(), root);
  EXPECT_EQ(walker->lastChild(), c);
  EXPECT_EQ(walker->previousSibling(), b);
  // b has no element children, so the walker stays on b.
  EXPECT_EQ(walker->firstChild(), nullptr);
  EXPECT_EQ(walker->currentNode(), b);
}

// For a walker, reject hides a node with its whole subtree, while skip hides only the node and
// exposes its children in its place.
TEST_F(TraversalTest, WalkerRejectHidesASubtreeAndSkipExposesChildren) {
  FFilter.Reject = {"a"};
  FFilter.Skip = {"c"};
  TDomTreeWalker* walker = FDoc->createTreeWalker(root, kElements, &FFilter, false);
  // a is rejected, so a1, a2 and a21 vanish too; c is skipped, so only c1 appears from that
  // branch.
  EXPECT_EQ(Collect([&] { return walker->nextNode(); }), (Names{"b", "c1"}));
  walker->setCurrentNode(root);
  EXPECT_EQ(walker->lastChild(), c1); // c is skipped: its child stands in its place
  // c is skipped, so c1's visible parent is root.
  EXPECT_EQ(walker->parentNode(), root);
  EXPECT_THROW(walker->setCurrentNode(nullptr), ENot_Supported_Err);
  EXPECT_THROW(walker->setRoot(nullptr), ENot_Supported_Err);
}

// For an iterator, reject and skip both hide just the node itself; its descendants are still
// visited.
TEST_F(TraversalTest, IteratorHidesOnlyTheNodeItself) {
  FFilter.Reject = {"a"};
  FFilter.Skip = {"c"};
  // Unfiltered and rooted at a: the root is returned first, then its descendants.
  TDomNodeIterator* iterator = FDoc->createNodeIterator(a, kElements, nullptr, false);
  EXPECT_EQ(Collect([&] { return iterator->nextNode(); }), (Names{"a", "a1", "a2", "a21"}));
  EXPECT_EQ(iterator->nextNode(), nullptr); // none after the root's last descendant
  // a and c drop out, but a1, a2, a21 and c1 under them stay.
  TDomNodeIterator* filtered = FDoc->createNodeIterator(root, kElements, &FFilter, false);
  EXPECT_EQ(Collect([&] { return filtered->nextNode(); }),
            (Names{"root", "a1", "a2", "a21", "b", "c1"}));
  EXPECT_EQ(Collect([&] { return filtered->previousNode(); }),
            (Names{"c1", "b", "a21", "a2", "a1", "root"}));
}

// Three iterators: one detached by its user, one made invalid by freeing its root, one left alone.
TEST_F(TraversalTest, DetachedIteratorsRaiseAndAreFreedOnRequest) {
  TDomNodeIterator* detached = FDoc->createNodeIterator(root, kElements, nullptr, false);
  TDomNodeIterator* orphaned = FDoc->createNodeIterator(c, kElements, nullptr, false);
  FDoc->createNodeIterator(root, kElements, nullptr, false);
  detached->detach();
  try {
    detached->nextNode();
    FAIL() << "no exception";
  } catch (const EInvalid_State_Err& error) {
    EXPECT_STREQ(error.what(), "Invalid state error.");
  }
  // Freeing c also frees c1, and the iterator rooted at c becomes invalid.
  c->Free(); // the root of the second goes: invalid, but not detached by its user
  EXPECT_TRUE(orphaned->invalid());
  EXPECT_THROW(orphaned->previousNode(), EInvalid_State_Err);
  // Frees only iterators the user detached; the invalid one and the untouched one remain, giving a
  // count of 2.
  FDoc->freeDetachedIterators();
  EXPECT_EQ(FDoc->nodeIteratorCount(), 2u);
}

// Clearing a removes its children. Iterators rooted inside become invalid; those whose reference
// node was inside move to the cleared node.
TEST_F(TraversalTest, ClearingMovesOrInvalidatesIterators) {
  TDomNodeIterator* insideA = FDoc->createNodeIterator(a2, kElements, nullptr, false);
  TDomNodeIterator* onA = FDoc->createNodeIterator(a, kElements, nullptr, false);
  TDomNodeIterator* fromRoot = FDoc->createNodeIterator(root, kElements, nullptr, false);
  // Five steps: onA returns a, a1, a2, a21, then null; fromRoot returns root, a, a1, a2, a21.
  for (int i = 0; i < 5; ++i) {
    onA->nextNode(); // to a21... then none
    fromRoot->nextNode();
  }
  ASSERT_EQ(fromRoot->referenceNode(), a21);
  a->clear();
  EXPECT_TRUE(insideA->invalid());    // its root was inside
  EXPECT_EQ(onA->referenceNode(), a); // the cleared root itself
  // Position 1 means the iterator stands after its reference node, so the next step returns what
  // follows a.
  EXPECT_EQ(onA->position(), 1);
  EXPECT_EQ(fromRoot->referenceNode(), a); // the reference was inside
  EXPECT_EQ(fromRoot->nextNode(), b);
}

// Removing the subtree that holds the reference node moves the iterator so it neither skips nor
// repeats the remaining nodes.
TEST_F(TraversalTest, RemovalContinuesWithoutSkippingOrRepeating) {
  TDomNodeIterator* iterator = FDoc->createNodeIterator(root, kElements, nullptr, false);
  // The lambda records the reference node after each step and returns null once a2 comes back, so
  // a2 is not recorded.
  EXPECT_EQ(
      Collect([&] { return iterator->nextNode() == a2 ? nullptr : iterator->referenceNode(); }),
      (Names{"root", "a", "a1"}));
  ASSERT_EQ(iterator->referenceNode(), a2); // standing after a2
  root->removeChild(a);                     // a2 goes with a
  // a2 left with a, so the walk resumes at b, the node after the removed subtree.
  EXPECT_EQ(Collect([&] { return iterator->nextNode(); }), (Names{"b", "c", "c1"}));
  // Removing something earlier and unrelated leaves the iterator alone.
  TDomNodeIterator* second = FDoc->createNodeIterator(root, kElements, nullptr, false);
  second->nextNode();
  second->nextNode();
  second->nextNode(); // c
  ASSERT_EQ(second->referenceNode(), c);
  // b comes before c and does not hold it, so the reference stays c.
  root->removeChild(b);
  EXPECT_EQ(second->referenceNode(), c);
  EXPECT_EQ(second->nextNode(), c1);
  // A removed reference without next sibling: after the node before it.
  c->removeChild(c1);
  EXPECT_EQ(second->referenceNode(), c);
  EXPECT_EQ(second->position(), 1);
  EXPECT_EQ(second->nextNode(), nullptr);
  EXPECT_EQ(second->previousNode(), c);
}

// Freeing differs from removing: a walker whose current node goes falls back to its root, and one
// whose root goes answers null everywhere.
TEST_F(TraversalTest, FreedNodesNeverStayInTraversals) {
  TDomTreeWalker* onA = FDoc->createTreeWalker(a, kElements, nullptr, false);
  TDomTreeWalker* inC = FDoc->createTreeWalker(root, kElements, nullptr, false);
  inC->setCurrentNode(c1);
  TDomNodeIterator* iterator = FDoc->createNodeIterator(root, kElements, nullptr, false);
  // Leaves the iterator standing after c1.
  while (iterator->nextNode() != c1) {
  }
  c->Free();
  EXPECT_EQ(inC->currentNode(), root); // its current node went: back to the root
  // c and c1 went, so the iterator stands after b, the node that preceded them.
  EXPECT_EQ(iterator->referenceNode(), b);
  EXPECT_EQ(iterator->position(), 1);
  a->Free();
  EXPECT_EQ(onA->nextNode(), nullptr); // its root went: it answers none
  EXPECT_EQ(onA->currentNode(), nullptr);
  // With a and c gone, only b remains below root.
  EXPECT_EQ(Collect([&] { return inC->nextNode(); }), (Names{"b"}));
}

// Every way of freeing nodes: a walker standing inside the freed part goes back to its root,
// one rooted inside answers none, an iterator rooted inside becomes invalid.
class FreeingTest;
// Inside is a function rather than a node because the fixture's nodes exist only after SetUp has
// run.
struct TFreeingCase {
  const char* Name;
  TDomNode* (*Inside)(FreeingTest&); // a node that goes; the traversals start from it
  void (*Free)(FreeingTest&);
  // When null, the test skips moving the passing iterator and checking its next node.
  const char16_t* Next; // what an iterator that stood on it returns next (none: attributes)
};

// The using-declarations make the protected nodes public so the case lambdas, defined outside the
// class, can reach them.
class FreeingTest : public TraversalTest, public ::testing::WithParamInterface<TFreeingCase> {
public:
  using TraversalTest::a;
  using TraversalTest::a2;
  using TraversalTest::a21;
  using TraversalTest::b;
  TDomAttr* attrOfA = nullptr;
  TDomText* right = nullptr;

protected:
  // Two adjacent texts under b let normalize merge right into left, which frees right; the
  // attribute on a gives a node that lives outside the child tree.
  void SetUp() override {
    TraversalTest::SetUp();
    attrOfA = a->setAttribute(u"x", u"1");
    b->appendChild(Text(u"left"));
    right = Text(u"right");
    b->appendChild(right);
  }
};

TEST_P(FreeingTest, TraversalsLeaveTheFreedPart) {
  // Shows every node kind, so attributes and texts count as positions.
  constexpr TDomWhatToShow kAll = 0xFFFF;
  TDomNode* inside = GetParam().Inside(*this);
  TDomTreeWalker* standing = FDoc->createTreeWalker(root, kAll, nullptr, false);
  // standing is rooted at root but stands on the node that goes; rooted and iterator start from
  // that node.
  standing->setCurrentNode(inside);
  TDomTreeWalker* rooted = FDoc->createTreeWalker(inside, kAll, nullptr, false);
  TDomNodeIterator* iterator = FDoc->createNodeIterator(inside, kAll, nullptr, false);
  TDomNodeIterator* passing = FDoc->createNodeIterator(root, kAll, nullptr, false);
  while (GetParam().Next && passing->nextNode() != inside) {
  }
  // Snapshot of the document's owned objects, so the test can confirm the Free call really
  // released something.
  const int owned = FDoc->ownedObjectCount();
  GetParam().Free(*this);
  ASSERT_LT(FDoc->ownedObjectCount(), owned); // something went
  EXPECT_EQ(standing->currentNode(), root);
  EXPECT_EQ(standing->parentNode(), nullptr);
  // Back on the root, its steps work again over what is left.
  EXPECT_EQ(standing->firstChild(), root->firstChild());
  EXPECT_EQ(rooted->root(), nullptr);
  EXPECT_EQ(rooted->currentNode(), nullptr);
  EXPECT_EQ(rooted->nextNode(), nullptr);
  EXPECT_EQ(rooted->parentNode(), nullptr);
  EXPECT_TRUE(iterator->invalid());
  if (GetParam().Next) {
    // E.g. freeing the a2 subtree: a2 is a's last child, so the node after it is b; after
    // normalize merges right away, the next is c.
    EXPECT_EQ(passing->nextNode()->nodeName(), GetParam().Next);
  }
}

// The name generator makes each case's Name the test name.
INSTANTIATE_TEST_SUITE_P(
    EveryWay, FreeingTest,
    ::testing::Values(
        TFreeingCase{"FreeTheSubtree", [](FreeingTest& t) -> TDomNode* { return t.a21; },
                     [](FreeingTest& t) { t.a2->Free(); }, u"b"},
        TFreeingCase{"ClearAnAncestor", [](FreeingTest& t) -> TDomNode* { return t.a21; },
                     [](FreeingTest& t) { t.a->clear(); }, u"b"},
        TFreeingCase{"ClearTheOwnerOfAnAttribute",
                     [](FreeingTest& t) -> TDomNode* { return t.attrOfA; },
                     [](FreeingTest& t) { t.a->clear(); }, nullptr},
        TFreeingCase{"FreeTheOwnerOfAnAttribute",
                     [](FreeingTest& t) -> TDomNode* { return t.attrOfA; },
                     [](FreeingTest& t) { t.a->Free(); }, nullptr},
        TFreeingCase{"FreeAnAttributeInPlace",
                     [](FreeingTest& t) -> TDomNode* { return t.attrOfA; },
                     [](FreeingTest& t) { t.attrOfA->Free(); }, nullptr},
        TFreeingCase{"NormalizeMergesAText", [](FreeingTest& t) -> TDomNode* { return t.right; },
                     [](FreeingTest& t) { t.b->normalize(); }, u"c"}),
    [](const ::testing::TestParamInfo<TFreeingCase>& info) { return info.param.Name; });

// The filter raises on a node inserted ahead of the next candidate; the iterator must keep its
// position through the raise.
TEST_F(TraversalTest, FailingFilterKeepsThePosition) {
  TNameFilter filter;
  TDomNodeIterator* iterator = FDoc->createNodeIterator(root, kElements, &filter, false);
  EXPECT_EQ(iterator->nextNode(), root);
  a->setUserData(u"x", nullptr);
  TDomElement* boom = Element(u"boom");
  root->insertBefore(boom, a);
  // The iterator stands after root, so boom is the first candidate the filter sees, and it raises.
  EXPECT_THROW(iterator->nextNode(), EConvertError);
  EXPECT_EQ(iterator->referenceNode(), root);
  EXPECT_EQ(iterator->position(), 1);
  root->removeChild(boom);
  // With boom gone, the step that raised is simply retried and returns a.
  EXPECT_EQ(iterator->nextNode(), a);
}

// A filter that changes the tree when it is first asked about the target, then accepts it.
class TChangingFilter : public TDomNodeFilter {
public:
  // Armed is cleared before Change runs, so the change happens once even if it makes the filter be
  // asked again; the target itself is then accepted.
  TDomFilterResult acceptNode(TDomNode* node) override {
    if (Armed && WideToNarrow(node->nodeName()) == Target) {
      Armed = false;
      Change(node);
    }
    return frAccept;
  }
  bool Armed = false;
  std::string Target;
  std::function<void(TDomNode*)> Change;
};

class ChangingFilterTest;
struct TChangingFilterCase {
  const char* Name;
  // True steps with nextNode, false with previousNode.
  bool Forward;
  bool RootedAtA; // else at root
  const char* Target;
  void (*Change)(ChangingFilterTest&, TDomNode* target);
  Names Expected; // what the walk in that direction returns, from its start to none
};

// Makes gtest print a case by its name instead of dumping the struct's fields.
void PrintTo(const TChangingFilterCase& c, std::ostream* out) {
  *out << c.Name;
}

class ChangingFilterTest : public TraversalTest,
                           public ::testing::WithParamInterface<TChangingFilterCase> {
public:
  using TraversalTest::a;
  using TraversalTest::a1;
  using TraversalTest::b;
  using TraversalTest::root;
  // A fresh unattached element for the insert and replace cases.
  TDomElement* New() { return Element(u"n"); }
};

// The iterator never returns a node that went or left its root, and goes on with the rest.
TEST_P(ChangingFilterTest, IteratorGoesOnFromWhereTheCandidateStood) {
  const TChangingFilterCase& c = GetParam();
  TChangingFilter filter;
  filter.Target = c.Target;
  filter.Change = [this, &c](TDomNode* target) { c.Change(*this, target); };
  TDomNodeIterator* iterator =
      FDoc->createNodeIterator(c.RootedAtA ? a : root, kElements, &filter, false);
  // Backward cases first walk to the end so previousNode starts after the last node; the filter is
  // still unarmed, so this walk changes nothing.
  if (!c.Forward) {
    while (iterator->nextNode()) {
    }
  }
  filter.Armed = true;
  EXPECT_EQ(Collect([&] { return c.Forward ? iterator->nextNode() : iterator->previousNode(); }),
            c.Expected);
  // Checks that the target really was asked about, so the change did happen.
  EXPECT_FALSE(filter.Armed);
}

using Test = ChangingFilterTest;
// E.g. NextInsertsBefore puts n before the candidate a2, behind a forward walk, so n is never
// returned, while PreviousInsertsBefore puts it ahead of a backward walk, between a2 and a1.
// NextMovesOutOfTheRoot takes a2 out from under a, so a walk rooted at a ends after a1.
// NextFreesTheRoot frees root while asked about a, so only root was returned. PreviousFreesTheRoot
// does so while asked about a1, so the walk stops after a2.
INSTANTIATE_TEST_SUITE_P(
    EveryWay, ChangingFilterTest,
    ::testing::Values(
        TChangingFilterCase{"NextFreesALastChild", true, false, "a2",
                            [](Test&, TDomNode* n) { n->Free(); },
                            {"root", "a", "a1", "b", "c", "c1"}},
        TChangingFilterCase{"NextFreesANodeWithSiblingsAfter", true, false, "a",
                            [](Test&, TDomNode* n) { n->Free(); }, {"root", "b", "c", "c1"}},
        TChangingFilterCase{"NextDetaches", true, false, "a2",
                            [](Test&, TDomNode* n) { n->parentNode()->removeChild(n); },
                            {"root", "a", "a1", "b", "c", "c1"}},
        TChangingFilterCase{"NextInsertsBefore", true, false, "a2",
                            [](Test& t, TDomNode* n) { n->parentNode()->insertBefore(t.New(), n); },
                            {"root", "a", "a1", "a2", "a21", "b", "c", "c1"}},
        TChangingFilterCase{
            "NextReplaces", true, false, "a2",
            [](Test& t, TDomNode* n) { n->parentNode()->replaceChild(t.New(), n)->Free(); },
            {"root", "a", "a1", "n", "b", "c", "c1"}},
        TChangingFilterCase{"NextMovesOutOfTheRoot", true, true, "a2",
                            [](Test& t, TDomNode* n) { t.b->appendChild(n); }, {"a", "a1"}},
        TChangingFilterCase{"NextFreesTheRoot", true, false, "a",
                            [](Test& t, TDomNode*) { t.root->Free(); }, {"root"}},
        TChangingFilterCase{"PreviousFreesALastChild", false, false, "a2",
                            [](Test&, TDomNode* n) { n->Free(); },
                            {"c1", "c", "b", "a21", "a1", "a", "root"}},
        TChangingFilterCase{"PreviousFreesANodeWithSiblingsAfter", false, false, "a",
                            [](Test&, TDomNode* n) { n->Free(); },
                            {"c1", "c", "b", "a21", "a2", "a1", "root"}},
        TChangingFilterCase{"PreviousDetaches", false, false, "a2",
                            [](Test&, TDomNode* n) { n->parentNode()->removeChild(n); },
                            {"c1", "c", "b", "a21", "a1", "a", "root"}},
        TChangingFilterCase{"PreviousInsertsBefore", false, false, "a2",
                            [](Test& t, TDomNode* n) { n->parentNode()->insertBefore(t.New(), n); },
                            {"c1", "c", "b", "a21", "a2", "n", "a1", "a", "root"}},
        TChangingFilterCase{
            "PreviousReplaces", false, false, "a2",
            [](Test& t, TDomNode* n) { n->parentNode()->replaceChild(t.New(), n)->Free(); },
            {"c1", "c", "b", "a21", "a1", "a", "root"}},
        TChangingFilterCase{"PreviousMovesOutOfTheRoot", false, true, "a2",
                            [](Test& t, TDomNode* n) { t.b->appendChild(n); },
                            {"a21", "a1", "a"}},
        TChangingFilterCase{"PreviousFreesTheRoot", false, false, "a1",
                            [](Test& t, TDomNode*) { t.root->Free(); },
                            {"c1", "c", "b", "a21", "a2"}}),
    [](const ::testing::TestParamInfo<TChangingFilterCase>& info) { return info.param.Name; });

// A walker whose filter frees the node it is asked about never holds a freed node: the step
// answers none, and the walker stands where it stood, or at its root when that went.
struct TWalkerFreeingCase {
  const char* Name;
  const char* Start;
  const char* Target;
  // A member-function pointer, so one test body drives each walker step.
  TDomNode* (TDomTreeWalker::*Step)();
  const char* StandsAt;
};

// As above, prints a case by its name only.
void PrintTo(const TWalkerFreeingCase& c, std::ostream* out) {
  *out << c.Name;
}

class WalkerFreeingTest : public TraversalTest,
                          public ::testing::WithParamInterface<TWalkerFreeingCase> {};

TEST_P(WalkerFreeingTest, TheStepAnswersNoneAndNoFreedNodeStays) {
  const TWalkerFreeingCase& walk = GetParam();
  TChangingFilter filter;
  filter.Target = walk.Target;
  filter.Change = [](TDomNode* target) { target->Free(); };
  TDomTreeWalker* walker = FDoc->createTreeWalker(root, kElements, &filter, false);
  // Built before anything is freed; the lookups below compare pointers and never dereference the
  // freed target.
  const std::map<std::string, TDomNode*> nodes = {{"root", root}, {"a", a}, {"a1", a1},
                                                  {"a2", a2}, {"a21", a21}, {"b", b}, {"c", c}};
  // Positioned before arming, so only the step under test triggers the freeing.
  walker->setCurrentNode(nodes.at(walk.Start));
  filter.Armed = true;
  EXPECT_EQ((walker->*walk.Step)(), nullptr);
  EXPECT_FALSE(filter.Armed);
  EXPECT_EQ(walker->currentNode(), nodes.at(walk.StandsAt));
  // The walker goes on over what is left.
  walker->setCurrentNode(root);
  // Restarted from root, the walker still finds the nodes that remain.
  EXPECT_FALSE(Collect([&] { return walker->nextNode(); }).empty());
}

// E.g. ParentOfItsOwnParent starts at a1 and frees a, which takes a1 with it, so the walker falls
// back to root. NextNodeUpAndOn climbs from a21 and frees b, staying on a21.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, WalkerFreeingTest,
    ::testing::Values(
        TWalkerFreeingCase{"FirstChild", "root", "a", &TDomTreeWalker::firstChild, "root"},
        TWalkerFreeingCase{"LastChild", "a", "a2", &TDomTreeWalker::lastChild, "a"},
        TWalkerFreeingCase{"NextSibling", "a", "b", &TDomTreeWalker::nextSibling, "a"},
        TWalkerFreeingCase{"PreviousSibling", "c", "b", &TDomTreeWalker::previousSibling, "c"},
        TWalkerFreeingCase{"ParentOfItsOwnParent", "a1", "a", &TDomTreeWalker::parentNode,
                           "root"},
        TWalkerFreeingCase{"NextNodeAfterALastChild", "a1", "a2", &TDomTreeWalker::nextNode,
                           "a1"},
        TWalkerFreeingCase{"NextNodeUpAndOn", "a21", "b", &TDomTreeWalker::nextNode, "a21"},
        TWalkerFreeingCase{"PreviousNode", "b", "a", &TDomTreeWalker::previousNode, "b"}),
    [](const ::testing::TestParamInfo<TWalkerFreeingCase>& info) { return info.param.Name; });

// The filter frees a1, the node the iterator stands after, then raises while asked about a2.
TEST_F(TraversalTest, FilterThatFreesTheStandingNodeAndRaisesLeavesNoFreedPosition) {
  TChangingFilter filter;
  filter.Target = "a2";
  filter.Change = [&](TDomNode*) {
    a1->Free();
    throw EConvertError("filter failed");
  };
  TDomNodeIterator* iterator = FDoc->createNodeIterator(root, kElements, &filter, false);
  while (iterator->nextNode() != a1) {
  }
  filter.Armed = true;
  EXPECT_THROW(iterator->nextNode(), EConvertError);
  // It stood after a1, which went: it stands where a1 stood.
  EXPECT_EQ(iterator->referenceNode(), a2);
  // Position 0 means before the reference node, so the next step returns a2 itself.
  EXPECT_EQ(iterator->position(), 0);
  // The filter disarmed itself, so a2 is now accepted like any other node.
  EXPECT_EQ(Collect([&] { return iterator->nextNode(); }), (Names{"a2", "a21", "b", "c", "c1"}));
}

// A user-data handler of a node that goes may use an iterator: it never steps into the
// subtree that goes, in either direction.
TEST_F(TraversalTest, IteratorsPassOverNodesThatGo) {
  TDomNodeIterator* iterator = FDoc->createNodeIterator(root, kElements, nullptr, false);
  while (iterator->nextNode() != a21) {
  }
  Names seen;
  const auto step = [&](TDomNode* (TDomNodeIterator::*move)()) {
    TDomNode* node = (iterator->*move)();
    seen.push_back(node ? WideToNarrow(node->nodeName()) : "none");
  };
  // Wraps an action as a user-data handler that ignores all its arguments, so it runs on any
  // operation it is called with.
  const auto onDeleted = [](std::function<void()> action) {
    return [action](TDomUserDataOperation, const WideString&, TDomUserData, TDomNode*,
                    TDomNode*) { action(); };
  };
  // Standing after a21, nextNode skips b while it goes and returns c.
  b->setUserData(u"k", b, onDeleted([&] { step(&TDomNodeIterator::nextNode); }));
  b->Free();
  // Standing after c, the first previousNode returns c; the second passes over the a subtree as it
  // goes and returns root.
  a->setUserData(u"k", a, onDeleted([&] {
                   step(&TDomNodeIterator::previousNode);
                   step(&TDomNodeIterator::previousNode);
                 }));
  a->Free();
  EXPECT_EQ(seen, (Names{"c", "c", "root"}));
  // The last step left the iterator before root, so a forward walk returns root, then c and c1.
  EXPECT_EQ(Collect([&] { return iterator->nextNode(); }), (Names{"root", "c", "c1"}));
}

// Roots, walkers and new positions must belong to the asking document; each refusal leaves the
// walker as it was.
TEST_F(TraversalTest, RootsOfOtherDocumentsAndWalkersOfOthersAreRefused) {
  TDomDocument* other = new TDomDocument;
  auto* stranger = new TDomElement(other, u"stranger");
  try {
    FDoc->createNodeIterator(stranger, kElements, nullptr, false);
    ADD_FAILURE() << "accepted";
  } catch (const EWrong_Document_Err& error) {
    EXPECT_STREQ(error.what(), "Wrong document error.");
  }
  EXPECT_THROW(FDoc->createTreeWalker(stranger, kElements, nullptr, false), EWrong_Document_Err);
  // A null root is refused with a different error from a foreign one.
  EXPECT_THROW(FDoc->createTreeWalker(nullptr, kElements, nullptr, false), ENot_Supported_Err);
  TDomTreeWalker* foreign = other->createTreeWalker(stranger, kElements, nullptr, false);
  EXPECT_THROW(FDoc->freeTreeWalker(foreign), EWrong_Document_Err);
  // Freeing through the owning document nulls the caller's pointer and empties that document's
  // count.
  other->freeTreeWalker(foreign);
  EXPECT_EQ(foreign, nullptr);
  EXPECT_EQ(other->treeWalkerCount(), 0u);
  // A walker never moves into another document: it would not hear of that one's end.
  TDomTreeWalker* walker = FDoc->createTreeWalker(root, kElements, nullptr, false);
  walker->setCurrentNode(a);
  for (auto move : {&TDomTreeWalker::setCurrentNode, &TDomTreeWalker::setRoot}) {
    try {
      (walker->*move)(stranger);
      ADD_FAILURE() << "a node of another document accepted";
    } catch (const EWrong_Document_Err& error) {
      EXPECT_STREQ(error.what(), "Wrong document error.");
    }
  }
  // A node with no document is refused in the same way as a foreign one.
  auto* orphan = new TDomText(nullptr);
  EXPECT_THROW(walker->setCurrentNode(orphan), EWrong_Document_Err);
  orphan->Free();
  other->Free();
  // The refused calls, and freeing the other document, left root and current node untouched.
  EXPECT_EQ(walker->root(), root);
  EXPECT_EQ(walker->currentNode(), a);
  EXPECT_EQ(walker->parentNode(), root);
}

TEST_F(TraversalTest, EntityReferencesAndWhatToShow) {
  // The read-only flag is lifted only to add the replacement text, then set again.
  auto* reference = new TDomEntityReference(FDoc.get(), u"ent");
  reference->setReadOnly(false);
  reference->appendChild(Text(u"replacement"));
  reference->setReadOnly(true);
  b->appendChild(reference);
  constexpr TDomWhatToShow kContent = (1u << nkElement) | (1u << nkText) | (1u << nkCDATASection);
  // With expansion, the walker goes into the reference's children even though the mask lacks the
  // entity reference kind.
  TDomTreeWalker* expanding = FDoc->createTreeWalker(b, kContent, nullptr, true);
  EXPECT_EQ(expanding->firstChild()->nodeValue(), u"replacement");
  TDomTreeWalker* closed = FDoc->createTreeWalker(b, kContent, nullptr, false);
  // Without expansion, b's only child is the reference, which the mask does not show, so there is
  // no visible child.
  EXPECT_EQ(closed->firstChild(), nullptr);
  TDomNodeIterator* iterator =
      FDoc->createNodeIterator(b, kContent | (1u << nkEntityReference), nullptr, false);
  // The reference is shown but not entered, so its replacement text is not visited.
  EXPECT_EQ(Collect([&] { return iterator->nextNode(); }), (Names{"b", "ent"}));
}

// Both trees are built unattached and freed at the end.
TEST_F(TraversalTest, HugeTreesAreWalkedWithoutRecursion) {
  // A million rejected siblings, then one accepted one; and a million levels.
  TDomElement* wide = Element(u"wide");
  for (int i = 0; i < 1'000'000; ++i) {
    wide->appendChild(Element(u"r"));
  }
  wide->appendChild(Element(u"found"));
  FFilter.Reject = {"r"};
  // Reaching found requires passing a million rejected siblings.
  TDomTreeWalker* walker = FDoc->createTreeWalker(wide, kElements, &FFilter, false);
  EXPECT_EQ(walker->firstChild()->nodeName(), u"found");
  walker->setCurrentNode(wide->firstChild());
  EXPECT_EQ(walker->nextSibling()->nodeName(), u"found");
  // Every sibling before found is rejected, so none comes back.
  EXPECT_EQ(walker->previousSibling(), nullptr);
  TDomNodeIterator* across = FDoc->createNodeIterator(wide, kElements, &FFilter, false);
  // The unfiltered root comes first; the rejected siblings are passed over in both directions.
  EXPECT_EQ(across->nextNode(), wide);
  EXPECT_EQ(across->nextNode()->nodeName(), u"found");
  EXPECT_EQ(across->previousNode()->nodeName(), u"found");
  EXPECT_EQ(across->previousNode(), wide);

  TDomElement* deep = Element(u"deep");
  TDomElement* bottom = deep;
  for (int i = 0; i < 1'000'000; ++i) {
    TDomElement* child = Element(u"s");
    bottom->appendChild(child);
    bottom = child;
  }
  FFilter.Reject.clear();
  FFilter.Skip = {"s"};
  TDomTreeWalker* skipping = FDoc->createTreeWalker(deep, kElements, &FFilter, false);
  // Every level below deep is skipped and the bottom has no children, so nothing is accepted.
  EXPECT_EQ(skipping->firstChild(), nullptr); // a million skipped levels, nothing accepted
  TDomNodeIterator* iterator = FDoc->createNodeIterator(deep, kElements, nullptr, false);
  int count = 0;
  while (iterator->nextNode()) {
    ++count;
  }
  // deep itself plus the million levels below it.
  EXPECT_EQ(count, 1'000'001);
  skipping->setCurrentNode(bottom);
  // Every ancestor between bottom and deep is skipped, so the nearest visible parent is deep.
  EXPECT_EQ(skipping->parentNode(), deep);
  deep->Free();
  wide->Free();
}

} // namespace
} // namespace velmora::testing
