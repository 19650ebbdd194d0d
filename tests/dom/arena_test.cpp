// How documents keep their nodes: each in an arena of its own, compact, given back whole
// when the document goes, and shared with no other document.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "dom/dom_arena.h"
#include "dom/node_lists.h"
#include "tests/dom/dom_fixture.h"
#include "xml/validation/plain_document.h"

namespace velmora::testing {
namespace {

// Frees the documents of a test in any case.
struct TDocuments {
  std::vector<TDomCustomDocument*> All;
  ~TDocuments() {
    for (auto it = All.rbegin(); it != All.rend(); ++it) {
      (*it)->Free();
    }
  }
  template <class TDocument> TDocument* Add(TDocument* document) {
    All.push_back(document);
    return document;
  }
  void Free(TDomCustomDocument* document) {
    std::erase(All, document);
    document->Free();
  }
};

// A tree of count elements, each with an attribute and a text, below a root.
void Fill(TDomDocument* document, int count) {
  auto* root = new TDomElement(document, u"root");
  document->appendChild(root);
  for (int i = 0; i < count; ++i) {
    auto* element = new TDomElement(document, u"item");
    element->setAttribute(u"n", NarrowToWide(std::to_string(i)));
    element->appendChild(
        new TDomText(document, u"text of item " + NarrowToWide(std::to_string(i))));
    root->appendChild(element);
  }
}

size_t SpanBytes() {
  return TDomRegion::Get().SpanBytes();
}

TEST(DocumentStore, NodesAreCompact) {
  // Every byte of a node counts a million times over in a large document.
  EXPECT_LE(sizeof(TDomElement), 40u);
  EXPECT_LE(sizeof(TDomText), 32u);
  EXPECT_LE(sizeof(TDomCDATASection), 32u);
  EXPECT_LE(sizeof(TDomComment), 32u);
  EXPECT_LE(sizeof(TDomAttr), 32u);
  EXPECT_LE(sizeof(TDomProcessingInstruction), 40u);
}

#if defined(__linux__)
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// The resident size of this process in bytes.
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t total = 0;
  size_t resident = 0;
  statm >> total >> resident;
  return resident * 4096;
}
#endif

TEST(DocumentStore, FreeingADocumentGivesItsMemoryBack) {
  const size_t spans = SpanBytes();
#if defined(__linux__)
  const size_t resident = ResidentBytes();
#endif
  auto* big = new TDomDocument;
  Fill(big, 300000);
  EXPECT_GT(SpanBytes(), spans + 10 * 1024 * 1024);
  big->Free();
  EXPECT_EQ(SpanBytes(), spans);
#if defined(__linux__)
  // Under AddressSanitizer freed memory stays in its quarantine, and its shadow stays; under
  // ThreadSanitizer the shadow of the freed pages stays resident.
  if (!kAddressSanitizer && !kThreadSanitizer) {
    EXPECT_LT(ResidentBytes(), resident + 8 * 1024 * 1024);
  }
#endif
  // A small import after a big one holds only the small one.
  auto* small = new TDomDocument;
  Fill(small, 100);
  EXPECT_LT(SpanBytes(), spans + 2 * 1024 * 1024);
  small->Free();
  EXPECT_EQ(SpanBytes(), spans);
}

// Short values are shared among the nodes that take them; values that come and go, by
// changes or with their nodes, must not leave their blocks behind in a living document.
TEST(DocumentStore, ValuesThatComeAndGoLeaveNoBlocksBehind) {
  TDocuments documents;
  auto* document = documents.Add(new TDomDocument);
  Fill(document, 10);
  TDomNode* root = document->documentElement();
  auto* text = new TDomText(document, u"first");
  root->appendChild(text);
  const size_t before = document->arena()->DataBytesInUse();
  constexpr int kRounds = 100000;
  const auto value = [](int i) { return u"value " + NarrowToWide(std::to_string(i)); };
  for (int i = 0; i < kRounds; ++i) {
    text->setNodeValue(value(i));
  }
  for (int i = 0; i < kRounds; ++i) {
    text->setNodeValue(u"");
    text->setNodeValue(value(i));
  }
  for (int i = 0; i < kRounds; ++i) {
    root->appendChild(new TDomText(document, value(i)));
    root->removeChild(root->lastChild())->Free();
  }
  // Each round would leave a block of 24 bytes or more if the blocks stayed; the arena's
  // slots may keep a few.
  EXPECT_LT(document->arena()->DataBytesInUse(), before + 256 * 1024);
  EXPECT_EQ(text->nodeValue(), value(kRounds - 1));
}

TEST(DocumentStore, ANodeMadeRightAfterAnotherDocumentsNodeIsStillItsOwn) {
  const size_t spans = SpanBytes();
  {
    TDocuments documents;
    TDomDocument* a = documents.Add(new TDomDocument);
    TDomDocument* b = documents.Add(new TDomDocument);
    auto* inA = new TDomElement(a, u"a");
    // Made while a's arena was the one expected: it lives there, lent to b.
    auto* inB = new TDomElement(b, u"b");
    auto* text = new TDomText(b, u"of b");
    a->appendChild(inA);
    b->appendChild(inB);
    inB->appendChild(text);
    inB->setAttribute(u"x", u"1");
    EXPECT_EQ(inB->ownerDocument(), b);
    EXPECT_EQ(inB->GetOwner(), b);
    EXPECT_EQ(b->ownedObjectCount(), 3);
    EXPECT_EQ(a->ownedObjectCount(), 1);
    EXPECT_THROW(inA->appendChild(new TDomElement(b, u"stranger")), EWrong_Document_Err);
    documents.Free(a); // b's nodes live on
    EXPECT_EQ(inB->nodeName(), u"b");
    EXPECT_EQ(inB->textContent(), u"of b");
    EXPECT_EQ(inB->getAttribute(u"x"), u"1");
    EXPECT_EQ(b->documentElement(), inB);
    // A node of no document, made while nothing is expected.
    auto* orphan = new TDomText(nullptr);
    orphan->setNodeValue(u"alone");
    EXPECT_EQ(orphan->GetOwner(), nullptr);
    EXPECT_EQ(orphan->nodeValue(), u"alone");
    orphan->Free();
  }
  EXPECT_EQ(SpanBytes(), spans);
}

TEST(DocumentStore, NodesOwnedByANodeGoWithIt) {
  TDocuments documents;
  TDomDocument* document = documents.Add(new TDomDocument);
  auto* owner = new TDomElement(document, u"owner");
  auto* owned = new TDomText(owner, u"owned");
  EXPECT_EQ(owned->GetOwner(), owner);
  EXPECT_EQ(owned->ownerDocument(), nullptr);
  EXPECT_EQ(owner->ownedObjectCount(), 1);
  EXPECT_EQ(owner->ownedObject(0), owned);
  auto* second = new TDomComment(owner);
  second->Free();
  EXPECT_EQ(owner->ownedObjectCount(), 1);
  const int before = document->ownedObjectCount();
  owner->Free();
  EXPECT_EQ(document->ownedObjectCount(), before - 1);
  EXPECT_EQ(document->nodeCount(), static_cast<size_t>(document->ownedObjectCount()));
}

TEST(DocumentStore, DocumentsOnTwoThreadsShareNothing) {
  const auto work = [](int seed, int64_t& found) {
    auto* document = new TDomDocument;
    Fill(document, 50000 + seed);
    found = document->getElementsByTagName(u"item")->length();
    auto* root = document->documentElement();
    // Edits while the other thread edits its own document.
    for (TDomNode* child = root->firstChild(); child;) {
      TDomNode* next = child->nextSibling();
      if (next) {
        root->removeChild(next)->Free();
        next = child->nextSibling();
      }
      child = next;
    }
    found += int64_t{1000000} * root->childNodes()->length();
    document->Free();
  };
  int64_t first = 0;
  int64_t second = 0;
  std::thread one(work, 0, std::ref(first));
  std::thread two(work, 1, std::ref(second));
  one.join();
  two.join();
  EXPECT_EQ(first, int64_t{25000} * 1000000 + 50000);
  EXPECT_EQ(second, int64_t{25001} * 1000000 + 50001);
}

using DocumentClear = DomTest;

TEST_F(DocumentClear, KeepsTheDocumentAndItsOwnParts) {
  TDomNodeList* children = FDoc->childNodes();
  int data = 1;
  FDoc->setUserData(u"doc", &data);
  TDomElement* root = Element(u"root");
  FDoc->appendChild(root);
  root->setUserData(u"root", &data,
                    [](TDomUserDataOperation, const WideString&, TDomUserData data, TDomNode*,
                       TDomNode*) { ++*static_cast<int*>(data); });
  FDoc->clear();
  EXPECT_EQ(data, 2); // the root heard of its end
  EXPECT_EQ(FDoc->childNodes(), children);
  EXPECT_EQ(children->length(), 0);
  EXPECT_EQ(FDoc->getUserData(u"doc"), &data);
  EXPECT_EQ(FDoc->ownedObjectCount(), 0);
  FDoc->appendChild(Element(u"again"));
  EXPECT_EQ(children->item(0)->nodeName(), u"again");
}

} // namespace
} // namespace velmora::testing
