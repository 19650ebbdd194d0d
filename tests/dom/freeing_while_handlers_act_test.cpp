// Freeing nodes while the handlers they call change the tree: every way a node goes stays
// sound whatever a user-data or change handler does meanwhile, and a document cleared while
// another document's nodes live in its memory loses only its own.

#include <gtest/gtest.h>

#include <thread>

#include "dom/document.h"
#include "dom/dom_arena.h"
#include "dom/element.h"
#include "dom/other_nodes.h"
#include "xml/validation/plain_document.h"
#include "xpath/xpath_document.h"

namespace velmora::testing {
namespace {

// A handler that runs action when its node goes.
TDomUserDataHandler OnDeleted(std::function<void()> action) {
  return [action](TDomUserDataOperation operation, const WideString&, TDomUserData, TDomNode*,
                  TDomNode*) {
    if (operation == udDeleted) {
      action();
    }
  };
}

int gData = 0;

struct TDocuments {
  TDomDocument* A = new TDomDocument;
  TDomDocument* B = new TDomDocument;
  ~TDocuments() {
    if (B) {
      B->Free();
    }
    A->Free();
  }
};

TEST(FreeingWhileHandlersAct, ClearingADocumentThatHoldsAnotherDocumentsNodeEndsItsOwn) {
  TDocuments documents;
  auto* element = new TDomElement(documents.B, u"eb");
  // Made right after a node of B: it lives in B's memory, but is A's.
  auto* lent = new TDomText(documents.A, u"lent");
  documents.B->appendChild(element);
  int told = 0;
  element->setUserData(u"k", &gData, OnDeleted([&] { ++told; }));
  lent->setUserData(u"k", &gData, OnDeleted([&] { told += 100; }));
  documents.B->clear();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(documents.B->nodeCount(), 0u);
  EXPECT_EQ(documents.B->ownedObjectCount(), 0);
  auto* fresh = new TDomElement(documents.B, u"fresh");
  documents.B->appendChild(fresh);
  EXPECT_EQ(documents.B->ownedObject(0), fresh);
  EXPECT_EQ(lent->nodeValue(), u"lent");
  documents.B->Free();
  documents.B = nullptr;
  EXPECT_EQ(told, 1); // the element was told once, the lent text not at all
  EXPECT_EQ(lent->ownerDocument(), documents.A);
  lent->Free();
  EXPECT_EQ(told, 101);
}

// What a handler of a node that goes may do, and how the node goes.
struct THandlerCase {
  const char* Name;
  // Builds below root; the handler of the node that goes acts; the node (or root) goes.
  void (*Run)(TDomDocument* document, TDomElement* root);
};

const THandlerCase kHandlerCases[] = {
    {"AddsUserDataToAnotherNodeWhileTheDocumentGoes",
     [](TDomDocument* document, TDomElement* root) {
       auto* other = new TDomElement(document, u"other");
       root->appendChild(other);
       root->setUserData(u"k", &gData, OnDeleted([other] { other->setUserData(u"x", &gData); }));
       // 200 more, so that the list of nodes with user data would be compacted.
       for (int i = 0; i < 200; ++i) {
         auto* text = new TDomText(document, u"t");
         root->appendChild(text);
         text->setUserData(u"k", &gData);
       }
       document->clear();
       EXPECT_FALSE(document->hasChildNodes());
     }},
    {"FreesOthersOfThoseThatGoWithTheDocument",
     [](TDomDocument* document, TDomElement* root) {
       std::vector<TDomText*> texts;
       for (int i = 0; i < 200; ++i) {
         texts.push_back(new TDomText(document, u"t"));
         root->appendChild(texts.back());
         texts.back()->setUserData(u"k", &gData);
       }
       int told = 0;
       root->setUserData(u"k", &gData, OnDeleted([&told, texts] {
                           ++told;
                           for (size_t i = 0; i < 150; ++i) {
                             texts[i]->Free();
                           }
                         }));
       document->clear();
       EXPECT_EQ(told, 1);
     }},
    {"MovesItsNodeOutOfTheSubtreeThatGoes",
     [](TDomDocument* document, TDomElement* root) {
       auto* parent = new TDomElement(document, u"p");
       auto* moved = new TDomElement(document, u"b");
       auto* stay = new TDomElement(document, u"q");
       root->appendChild(parent);
       parent->appendChild(moved);
       root->appendChild(stay);
       moved->setUserData(u"k", &gData, OnDeleted([stay, moved] { stay->appendChild(moved); }));
       EXPECT_THROW(parent->Free(), ENo_Modification_Allowed_Err);
       EXPECT_FALSE(stay->hasChildNodes());
       EXPECT_EQ(root->firstChild(), stay);
     }},
    {"RemovesItsNodeFromTheSubtreeThatGoes",
     [](TDomDocument* document, TDomElement* root) {
       auto* parent = new TDomElement(document, u"p");
       auto* removed = new TDomElement(document, u"b");
       root->appendChild(parent);
       parent->appendChild(removed);
       removed->setUserData(u"k", &gData,
                            OnDeleted([removed] { removed->parentNode()->removeChild(removed); }));
       EXPECT_THROW(parent->Free(), ENo_Modification_Allowed_Err);
       EXPECT_FALSE(root->hasChildNodes());
     }},
    {"FreesAnotherNodeOfTheSameNormalize",
     [](TDomDocument* document, TDomElement* root) {
       TDomText* texts[3];
       for (TDomText*& text : texts) {
         text = new TDomText(document, u"t");
         root->appendChild(text);
       }
       TDomText* second = texts[1];
       texts[2]->setUserData(u"k", &gData, OnDeleted([second] { second->Free(); }));
       root->normalize();
       ASSERT_EQ(root->firstChild(), texts[0]);
       EXPECT_EQ(root->firstChild()->nodeValue(), u"ttt");
       EXPECT_EQ(root->firstChild()->nextSibling(), nullptr);
     }},
    {"FreesAnotherChildOfTheSameClear",
     [](TDomDocument* document, TDomElement* root) {
       auto* parent = new TDomElement(document, u"p");
       root->appendChild(parent);
       TDomText* children[4];
       for (TDomText*& child : children) {
         child = new TDomText(document, u"c");
         parent->appendChild(child);
       }
       TDomText* first = children[0];
       children[3]->setUserData(u"k", &gData, OnDeleted([first] { first->Free(); }));
       parent->clear();
       EXPECT_FALSE(parent->hasChildNodes());
     }},
    {"GivesTheAttributeThatGoesToAnotherElement",
     [](TDomDocument* document, TDomElement* root) {
       auto* other = new TDomElement(document, u"other");
       root->appendChild(other);
       other->setAttribute(u"keep", u"1");
       TDomAttr* attr = root->setAttribute(u"a", u"v");
       bool once = false;
       document->OnAttrModified = [&](void*, TDomNode*, TDomAttrChange change, TDomAttr* which) {
         if (change == AC_REMOVAL && which == attr && !once) {
           once = true;
           other->setAttributeNode(attr);
         }
       };
       attr->Free();
       document->OnAttrModified = nullptr;
       EXPECT_EQ(other->attributeCount(), 1);
       EXPECT_FALSE(root->hasAttributes());
     }},
    {"GivesAnAttributeOfAnElementThatGoesToAnother",
     [](TDomDocument* document, TDomElement* root) {
       auto* going = new TDomElement(document, u"going");
       root->appendChild(going);
       TDomAttr* attr = going->setAttribute(u"a", u"v");
       bool once = false;
       document->OnAttrModified = [&](void*, TDomNode*, TDomAttrChange change, TDomAttr* which) {
         if (change == AC_REMOVAL && which == attr && !once) {
           once = true;
           root->setAttributeNode(attr);
         }
       };
       going->Free();
       document->OnAttrModified = nullptr;
       EXPECT_EQ(root->getAttributeNode(u"a"), attr); // rescued, not freed
     }},
};

class FreeingWithHandlers : public ::testing::TestWithParam<THandlerCase> {};

TEST_P(FreeingWithHandlers, LeavesASoundTree) {
  auto* document = new TDomDocument;
  auto* root = new TDomElement(document, u"root");
  document->appendChild(root);
  GetParam().Run(document, root);
  // The nodes the document counts are the nodes it has.
  size_t nodes = 0;
  document->forEachNode([&](TDomNode*) { ++nodes; });
  EXPECT_EQ(nodes, document->nodeCount());
  document->Free();
}

INSTANTIATE_TEST_SUITE_P(Handlers, FreeingWithHandlers, ::testing::ValuesIn(kHandlerCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FreeingWhileHandlersAct, NodesOwnedByNodesLeaveTheDocumentsCount) {
  TDocuments documents;
  auto* owner = new TDomElement(documents.B, u"e");
  documents.B->appendChild(owner);
  const size_t before = documents.B->nodeCount();
  auto* first = new TDomText(owner, u"t1");
  new TDomText(new TDomText(first, u"t2"), u"t3");
  // The same chain with nodes lent from A's memory in between.
  auto* lentFirst = new TDomText(owner, u"u1");
  new TDomText(documents.A, u"a");
  auto* lentSecond = new TDomText(lentFirst, u"u2");
  new TDomText(documents.A, u"a2");
  new TDomText(lentSecond, u"u3");
  EXPECT_EQ(documents.B->nodeCount(), before + 6);
  first->Free();
  lentFirst->Free();
  EXPECT_EQ(documents.B->nodeCount(), before);
  EXPECT_EQ(TDomArena::OfNode(owner)->Borrowed().size(), 0u);
}

TEST(FreeingWhileHandlersAct, AnXPathDocumentRefusesKindsItCannotHoldAlsoBelowANode) {
  auto* document = new TDomDocumentXPath;
  auto* root = new TDomElement(document, u"", u"r");
  document->appendChild(root);
  EXPECT_THROW(new TDomEntityReference(root, u"e"), ENot_Supported_Err);
  EXPECT_THROW(new TDomDocumentTypeDecl(root, u"r", u"", u"", u""), ENot_Supported_Err);
  EXPECT_NO_THROW(new TDomComment(root));
  document->Free();
}

// A document made on a thread that ends is freed on another: nothing of it stays (the leak
// check of the sanitizer sees an arena left behind).
TEST(FreeingWhileHandlersAct, ADocumentOutlivesTheThreadThatMadeIt) {
  TDomDocument* document = nullptr;
  std::thread maker([&document] {
    document = new TDomDocument;
    document->appendChild(new TDomElement(document, u"r"));
  });
  maker.join();
  EXPECT_EQ(document->documentElement()->nodeName(), u"r");
  document->Free();
}

} // namespace
} // namespace velmora::testing
