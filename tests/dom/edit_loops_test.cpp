// Loops of edits anywhere in a child list or an attribute map, checked against a plain
// vector of what the order must be: positions, siblings and document order stay exact.

#include <functional>
#include <string>

#include "dom/node_lists.h"
#include "tests/dom/dom_fixture.h"
#include "xml/validation/plain_document.h"

namespace velmora::testing {
namespace {

// Every loop starts from kItems items; with this even count RemoveAttributesInOrder removes
// exactly half, 750, and ManyUserDataKeysKeepTheirOrder clears 750 keys.
constexpr int kItems = 1500;

// Numbered(u"a", 12) gives "a12"; it makes the distinct attribute names and user-data keys.
WideString Numbered(const char16_t* stem, int i) {
  return stem + NarrowToWide(std::to_string(i));
}

// Declared ahead because TEditLoop's Run takes an EditLoops& before the class is defined.
class EditLoops;

struct TEditLoop {
  // Name also becomes the suffix of each instantiated test's name.
  const char* Name;
  // Builds a start of n items below root (the DOM and the model in step), runs the loop.
  void (*Run)(EditLoops& test, TDomElement* root, std::vector<TDomNode*>& model, int n);
};

// The fixture's protected factories are exposed as public members because the loop functions are
// free lambdas, not members.
class EditLoops : public DomTest, public ::testing::WithParamInterface<TEditLoop> {
public:
  TDomElement* NewElement(const char16_t* name) { return Element(name); }
  TDomText* NewText(const char16_t* data) { return Text(data); }
  TDomDocument* Document() { return FDoc.get(); }

  // Each element is pushed as appendChild returns it, so the model starts equal to the child list.
  void AddChildren(TDomElement* root, std::vector<TDomNode*>& model, int n) {
    for (int i = 0; i < n; ++i) {
      model.push_back(root->appendChild(Element(u"c")));
    }
  }
  // Static because it needs no factory; the names run a0 to a(n-1).
  static void AddAttributes(TDomElement* element, std::vector<TDomNode*>& model, int n) {
    for (int i = 0; i < n; ++i) {
      model.push_back(element->setAttribute(Numbered(u"a", i), u"v"));
    }
  }
};

// Each Run leaves model holding the order the list must have, which the test then checks node by
// node.
const TEditLoop kLoops[] = {
    {"RemoveChildrenOneInTwo",
     [](EditLoops& test, TDomElement* root, std::vector<TDomNode*>& model, int n) {
       test.AddChildren(root, model, n);
       std::vector<TDomNode*> kept;
       // Odd positions go: of 1500 children, the 750 at even indexes remain, in their order.
       for (size_t i = 0; i < model.size(); ++i) {
         if (i % 2) {
           root->removeChild(model[i]);
         } else {
           kept.push_back(model[i]);
         }
       }
       model = kept;
     }},
    {"InsertAfterEveryChild",
     [](EditLoops& test, TDomElement* root, std::vector<TDomNode*>& model, int n) {
       test.AddChildren(root, model, n);
       std::vector<TDomNode*> grown;
       for (TDomNode* child : model) {
         TDomNode* added = test.NewElement(u"after");
         // nextSibling is read after the previous insertion, so it is still the next original
         // child, or null for the last, which makes insertBefore append.
         root->insertBefore(added, child->nextSibling());
         grown.push_back(child);
         grown.push_back(added);
       }
       model = grown;
     }},
    {"ReplaceEveryChild",
     [](EditLoops& test, TDomElement* root, std::vector<TDomNode*>& model, int n) {
       test.AddChildren(root, model, n);
       // The loop takes each slot by reference so the model is updated in place.
       for (TDomNode*& child : model) {
         TDomNode* replacement = test.NewElement(u"r");
         EXPECT_EQ(root->replaceChild(replacement, child), child);
         child = replacement;
       }
     }},
    {"SplitEveryText",
     [](EditLoops& test, TDomElement* root, std::vector<TDomNode*>& model, int n) {
       for (int i = 0; i < n; ++i) {
         model.push_back(root->appendChild(test.NewText(u"ab")));
       }
       std::vector<TDomNode*> split;
       for (TDomNode* text : model) {
         split.push_back(text);
         // splitText(1) keeps "a" in the text and returns a new node holding "b", placed right
         // after it, so textContent still reads "ab" n times.
         split.push_back(static_cast<TDomText*>(text)->splitText(1));
       }
       model = split;
       WideString expected;
       for (int i = 0; i < n; ++i) {
         expected += u"ab";
       }
       EXPECT_EQ(root->textContent(), expected);
     }},
    {"RemoveAttributesInOrder",
     [](EditLoops&, TDomElement* root, std::vector<TDomNode*>& model, int n) {
       EditLoops::AddAttributes(root, model, n);
       // a0 to a749 go in order, and removeAttribute must return the very node that was set.
       for (int i = 0; i < n / 2; ++i) {
         EXPECT_EQ(root->removeAttribute(Numbered(u"a", i)), model[i]);
       }
       model.erase(model.begin(), model.begin() + n / 2);
     }},
    {"ReplaceEveryAttributeNode",
     [](EditLoops& test, TDomElement* root, std::vector<TDomNode*>& model, int n) {
       EditLoops::AddAttributes(root, model, n);
       // Each replacement goes last: in order, the order stays and every node is new.
       for (int i = 0; i < n; ++i) {
         // The same name as an existing attribute makes setAttributeNode replace it and return the
         // old node.
         auto* attr = new TDomAttr(test.Document(), true, Numbered(u"a", i));
         EXPECT_EQ(root->setAttributeNode(attr), model[i]);
         model[i] = attr;
       }
     }},
};

TEST_P(EditLoops, KeepExactPositionsSiblingsAndOrder) {
  TDomElement* root = Element(u"root");
  FDoc->appendChild(root);
  std::vector<TDomNode*> model;
  GetParam().Run(*this, root, model, kItems);
  // An attribute model is recognised by its first node; an empty model is checked as children.
  const bool attributes = !model.empty() && model[0]->nodeType() == nkAttribute;
  // The attribute map is read through the node-list interface, so one loop checks both kinds.
  TDomNodeList* list =
      attributes ? static_cast<TDomNodeList*>(root->attributes()) : root->childNodes();
  ASSERT_EQ(list->length(), static_cast<int>(model.size()));
  for (size_t i = 0; i < model.size(); ++i) {
    const int index = static_cast<int>(i);
    ASSERT_EQ(list->item(index), model[i]) << i;
    ASSERT_EQ(list->indexOf(model[i]), index) << i;
    if (attributes) {
      ASSERT_EQ(root->getAttributeNode(model[i]->nodeName()), model[i]) << i;
      // Attributes have no siblings to check, so they are found by name instead.
      continue;
    }
    ASSERT_EQ(model[i]->previousSibling(), i > 0 ? model[i - 1] : nullptr) << i;
    ASSERT_EQ(model[i]->nextSibling(), i + 1 < model.size() ? model[i + 1] : nullptr) << i;
    if (i > 0) {
      // Neighbours are compared both ways, so document order holds in each direction.
      ASSERT_EQ(model[i - 1]->compareDocumentPosition(model[i]), dpFollowing) << i;
      ASSERT_EQ(model[i]->compareDocumentPosition(model[i - 1]), dpPreceding) << i;
    }
  }
  // From the end, as a reader walking back would.
  for (size_t i = model.size(); i-- > 0;) {
    ASSERT_EQ(list->indexOf(model[i]), static_cast<int>(i)) << i;
    ASSERT_EQ(list->item(static_cast<int>(i)), model[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, EditLoops, ::testing::ValuesIn(kLoops),
                         [](const auto& info) { return std::string(info.param.Name); });

using NamespaceEditLoops = DomTest;

// Setting the same namespace and local name with prefix q finds the existing node: setAttributeNS
// returns nullptr rather than a node, and the old node's name changes in place, keeping its
// position.
TEST_F(NamespaceEditLoops, PrefixChangesKeepTheMapAndItsIndex) {
  TDomElement* e = ElementNS(u"", u"e");
  std::vector<TDomAttr*> model;
  for (int i = 0; i < kItems; ++i) {
    model.push_back(e->setAttributeNS(u"urn:n", u"p:" + Numbered(u"a", i), u"v"));
  }
  for (int i = 0; i < kItems; ++i) {
    EXPECT_EQ(e->setAttributeNS(u"urn:n", u"q:" + Numbered(u"a", i), u"w"), nullptr);
  }
  TDomNamedNodeMap* map = e->attributes();
  ASSERT_EQ(map->length(), kItems);
  for (int i = 0; i < kItems; ++i) {
    ASSERT_EQ(map->item(i), model[i]);
    ASSERT_EQ(model[i]->nodeName(), u"q:" + Numbered(u"a", i));
    ASSERT_EQ(e->getAttributeNodeNS(u"urn:n", Numbered(u"a", i)), model[i]);
  }
  // Removal from the middle keeps the index exact.
  e->removeAttributeNS(u"urn:n", u"a7");
  EXPECT_EQ(e->getAttributeNodeNS(u"urn:n", u"a7"), nullptr);
  EXPECT_EQ(e->getAttributeNodeNS(u"urn:n", u"a8"), map->item(7));
}

// Null data removes a key and returns the old data; setting k0 again puts it last. When checked,
// heard holds one entry per remaining key, k1, k3 up to k1499 then k0, 751 in all, so removing
// keys with null data did not call the handler.
TEST_F(NamespaceEditLoops, ManyUserDataKeysKeepTheirOrder) {
  TDomElement* e = Element(u"e");
  std::vector<std::string> heard;
  const auto handler = [&](TDomUserDataOperation, const WideString& key, TDomUserData, TDomNode*,
                           TDomNode*) { heard.push_back(WideToNarrow(key)); };
  int data = 0;
  for (int i = 0; i < kItems; ++i) {
    e->setUserData(Numbered(u"k", i), &data, handler);
  }
  for (int i = 0; i < kItems; i += 2) {
    EXPECT_EQ(e->setUserData(Numbered(u"k", i), nullptr), &data);
  }
  e->setUserData(u"k0", &data, handler); // back, now last
  e->cloneNode(false);
  ASSERT_EQ(heard.size(), static_cast<size_t>(kItems / 2 + 1));
  EXPECT_EQ(heard.front(), "k1");
  EXPECT_EQ(heard[1], "k3");
  EXPECT_EQ(heard.back(), "k0");
  EXPECT_EQ(e->getUserData(u"k2"), nullptr);
  EXPECT_EQ(e->getUserData(u"k3"), &data);
  for (int i = 0; i < kItems; ++i) {
    e->setUserData(Numbered(u"k", i), nullptr);
  }
}

} // namespace
} // namespace velmora::testing
