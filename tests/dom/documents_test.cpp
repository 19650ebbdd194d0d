/*
 * Checks the document-level rules of the node tree through the DomTest fixture: which children a
 * document accepts and in what order, how fragment children are inserted, which attributes
 * copyNode carries, how attribute values are normalized, how IDs are found and dropped, how change
 * notifications pass from a document to its implementation, and how an implementation owns and
 * frees its documents. Most tests use FDoc or FDocNS from the fixture, whose nodes go with their
 * document when the test ends. The last two build their own implementation and register documents
 * with it.
 */
#include "dom/dom_implementation.h"
#include "dom/node_lists.h"
#include "tests/dom/dom_fixture.h"
#include "xml/validation/plain_document.h"

namespace velmora::testing {
namespace {

using DocumentRules = DomTest;

// One document is walked through each refusal in turn, and later checks rely on refused calls
// leaving the tree as it was: root alone, then doctype and root.
TEST_F(DocumentRules, OneDocumentElementAndOneDoctypeBeforeIt) {
  auto* doctype = new TDomDocumentTypeDecl(FDoc.get(), u"root", u"", u"", u"");
  TDomElement* root = Element(u"root");
  FDoc->insertBefore(root, nullptr); // only a doctype-less document: appended
  try {
    FDoc->appendChild(Element(u"second"));
    FAIL() << "a second document element";
  } catch (const EHierarchy_Request_Err& error) {
    EXPECT_STREQ(error.what(), "Hierarchy request error.");
  }
  EXPECT_THROW(FDoc->insertBefore(doctype, nullptr), EHierarchy_Request_Err); // after the element
  EXPECT_THROW(FDoc->appendChild(doctype), EHierarchy_Request_Err);
  // Before root the doctype is accepted, and from then on doctype() finds it.
  FDoc->insertBefore(doctype, root);
  EXPECT_EQ(FDoc->doctype(), doctype);
  EXPECT_THROW(FDoc->appendChild(Text(u"t")), EHierarchy_Request_Err); // the kind rule
  // Since root is already present, more than one rule could refuse x here; only the exception type
  // is checked.
  EXPECT_THROW(FDoc->insertBefore(Element(u"x"), doctype), EHierarchy_Request_Err);
  TDomElement* replacement = Element(u"replacement");
  // replaceChild returns the old child, and an element may replace the one document element
  // because the count of elements stays one.
  EXPECT_EQ(FDoc->replaceChild(replacement, root), root);
  EXPECT_EQ(FDoc->documentElement(), replacement);
  // An element is refused in the doctype's place even though a replacement, unlike an insertion,
  // takes one child out.
  EXPECT_THROW(FDoc->replaceChild(Element(u"y"), doctype), EHierarchy_Request_Err);
  try {
    // A null child is reported as ENot_Supported_Err rather than as a hierarchy error, and a null
    // old child for replaceChild below gets the same.
    FDoc->appendChild(nullptr);
    FAIL() << "none accepted";
  } catch (const ENot_Supported_Err& error) {
    EXPECT_STREQ(error.what(), "Not supported error.");
  }
  EXPECT_THROW(FDoc->replaceChild(Element(u"z"), nullptr), ENot_Supported_Err);
  // Fragments are not looked into.
  auto* fragment = new TDomDocumentFragment(FDoc.get());
  fragment->appendChild(Element(u"smuggled"));
  // Through appendChild the fragment's element arrives beside replacement, which a direct append
  // of an element was refused; smuggled ends up last.
  FDoc->appendChild(fragment);
  EXPECT_EQ(FDoc->lastChild()->nodeName(), u"smuggled");
}

// insertBefore puts every child of a fragment through the checks it would meet alone, with
// or without a reference child: a refused child stops the move, the ones before it stay.
TEST_F(DocumentRules, FragmentChildrenMeetTheChecksOfInsertBefore) {
  // Each row is one insertion: the document's start, the fragment's children in order, and the
  // expected outcome.
  struct TCase {
    const char* Name;
    const char* Start;    // what the document holds first: "" nothing, "e" an element, "d" a type
    const char* Fragment; // "e" element, "t" text, "c" comment, one letter per child
    bool WithReference;   // insert before the document's first child
    const char* Message;  // of the refusal, or nullptr
    // Moved counts children that left the fragment, so Moved plus what stays in the fragment
    // equals its starting length.
    int Moved;            // children that arrived
  };
  // In "comment and a second element" the document holds root, the comment passes, then the
  // element is refused: Moved is 1 and one child stays in the fragment. In "element before the
  // type" the single element is refused before the doctype, so nothing moves.
  const TCase cases[] = {
      {"text", "", "t", false,
       "Nodes of type TDomText are not allowed as children of nodes of type TDomDocument", 0},
      {"text before a child", "e", "t", true,
       "Nodes of type TDomText are not allowed as children of nodes of type TDomDocument", 0},
      {"two elements", "", "ee", false, "Hierarchy request error.", 1},
      {"comment and a second element", "e", "ce", false, "Hierarchy request error.", 1},
      {"element before the type", "d", "e", true, "Hierarchy request error.", 0},
      {"element after the type", "d", "ce", false, nullptr, 2},
      {"comments before the element", "e", "cc", true, nullptr, 2},
  };
  for (const TCase& c : cases) {
    // clear empties the document so that each row starts only from what its Start letter adds.
    FDoc->clear();
    if (*c.Start == 'e') {
      FDoc->appendChild(Element(u"root"));
    } else if (*c.Start == 'd') {
      FDoc->appendChild(new TDomDocumentTypeDecl(FDoc.get(), u"root", u"", u"", u""));
    }
    auto* fragment = new TDomDocumentFragment(FDoc.get());
    for (const char* kind = c.Fragment; *kind; ++kind) {
      // The casts to TDomNode* are needed because the three branches make different node types.
      fragment->appendChild(*kind == 'e'   ? static_cast<TDomNode*>(Element(u"e"))
                            : *kind == 't' ? static_cast<TDomNode*>(Text(u"t"))
                                           : new TDomComment(FDoc.get()));
    }
    // Both counts are taken before the insertion, so the moves are measured as differences
    // whatever Start added.
    const int before = FDoc->childNodes()->length();
    const int offered = fragment->childNodes()->length();
    std::string refused;
    try {
      // With a reference the fragment goes before the first child, root or the doctype depending
      // on Start.
      FDoc->insertBefore(fragment, c.WithReference ? FDoc->firstChild() : nullptr);
    } catch (const EHierarchy_Request_Err& error) {
      refused = error.what();
    }
    // A row with no refusal expects an empty message, which refused keeps when nothing is thrown.
    EXPECT_EQ(refused, c.Message ? c.Message : "") << c.Name;
    EXPECT_EQ(FDoc->childNodes()->length() - before, c.Moved) << c.Name;
    EXPECT_EQ(fragment->childNodes()->length(), offered - c.Moved) << c.Name;
  }
}

// copyNode carries only attributes whose specified flag is set: the attribute made with false
// stays behind, even in a shallow copy.
TEST_F(DocumentRules, CopiesOnlySpecifiedAttributes) {
  TDomElement* e = Element(u"e");
  e->setAttribute(u"given", u"1");
  auto* defaulted = new TDomAttr(FDoc.get(), false, u"default");
  e->setAttributeNode(defaulted);
  auto* copy = static_cast<TDomElement*>(FDoc->copyNode(e, false));
  EXPECT_TRUE(copy->hasAttribute(u"given"));
  EXPECT_FALSE(copy->hasAttribute(u"default"));
  EXPECT_TRUE(copy->getAttributeNode(u"given")->specified());
  // Copying a document, nothing, or a document type is refused as not supported.
  EXPECT_THROW(FDoc->copyNode(FDoc.get(), true), ENot_Supported_Err);
  EXPECT_THROW(FDoc->copyNode(nullptr, true), ENot_Supported_Err);
  EXPECT_THROW(FDoc->copyNode(new TDomDocumentTypeDecl(FDoc.get(), u"d", u"", u"", u""), true),
               ENot_Supported_Err);
  // A plain element cannot be copied into a namespace-aware document.
  EXPECT_THROW(FDocNS->importNode(e, true), EInvalidCast);
}

TEST_F(DocumentRules, AttributeValueNormalization) {
  struct TCase {
    const char16_t* Value;
    int Code;
    const char16_t* Result;
  };
  // Tab, newline and carriage return each become one space, so "t\tl\nc\rs" gives "t l c s" with
  // its length unchanged. Rows that fail expect a nonzero code and an empty result.
  const TCase cases[] = {
      {u"a&amp;b", 0, u"a&b"},
      {u"a&#60;b", 0, u"a<b"}, // a character reference may give "<"
      {u"t\tl\nc\rs", 0, u"t l c s"},
      {u"&lt;&gt;&apos;&quot;", 0, u"<>'\""},
      {u"x&foo;", 98, u""}, // no document type: the standalone rules apply
      {u"a<b", 73, u""},
      {u"a&#x110000;", 60, u""},
      {u"a&#65", 92, u""},
      {u"a&amp", 96, u""},
  };
  for (const TCase& c : cases) {
    auto code = static_cast<TXmlErrorType>(255); // none of the kinds
    // The junk start shows that a failing value leaves result empty rather than keeping what it
    // held.
    WideString result = u"junk";
    FDoc->normalizeAttributeValue(c.Value, 0, code, result);
    EXPECT_EQ(code, c.Code) << WideToNarrow(c.Value);
    EXPECT_EQ(result, c.Result) << WideToNarrow(c.Value);
  }
}

// IDs are kept per document: a second element given an ID already in use does not take it, and
// freeing an element drops all of its IDs.
TEST_F(DocumentRules, IdsOfANamespaceAwareDocument) {
  TDomElement* first = ElementNS(u"", u"a");
  TDomElement* second = ElementNS(u"", u"b");
  FDocNS->addId(u"x", first);
  FDocNS->addId(u"x", second); // the first element with an ID wins
  FDocNS->addId(u"y", second);
  EXPECT_EQ(FDocNS->getElementById(u"x"), first);
  EXPECT_EQ(FDocNS->getElementById(u"y"), second);
  EXPECT_EQ(FDocNS->getElementById(u"z"), nullptr);
  // Any document answers through the common document class.
  const TDomCustomDocument* anyDocument = FDocNS.get();
  EXPECT_EQ(anyDocument->getElementById(u"y"), second);
  second->Free(); // its IDs go with it
  EXPECT_EQ(FDocNS->getElementById(u"y"), nullptr);
  EXPECT_EQ(FDocNS->getElementById(u"x"), first);
  // Once first is in the tree, clear drops it and with it the ID x.
  FDocNS->appendChild(first);
  FDocNS->clear();
  EXPECT_EQ(FDocNS->getElementById(u"x"), nullptr);
}

// The document's handler runs before the implementation's, each called with its own object as
// sender. The exception the document handler throws reaches appendChild's caller only after the
// insertion is done, the document is marked modified and the implementation's handler has run.
TEST_F(DocumentRules, NotificationsReachDocumentThenImplementation) {
  TOwned<TDomImplementation> implementation(new TDomImplementation);
  auto* document = new TDomDocument(implementation.get());
  std::vector<std::string> heard;
  document->OnNodeInserted = [&](void* sender, TDomNode* node) {
    EXPECT_EQ(sender, document);
    heard.push_back("document " + WideToNarrow(node->nodeName()));
    throw EConvertError("handler failed");
  };
  implementation->OnNodeInserted = [&](void* sender, TDomNode* node) {
    EXPECT_EQ(sender, implementation.get());
    heard.push_back("implementation " + WideToNarrow(node->nodeName()));
  };
  implementation->OnAttrModified = [&](void*, TDomNode* node, TDomAttrChange change,
                                       TDomAttr* attr) {
    // change is printed as a number; 0 is addition, as in the fixture's table of changes.
    heard.push_back("attr " + std::to_string(change) + " " + WideToNarrow(attr->nodeName()) +
                    " of " + WideToNarrow(node->nodeName()));
  };
  auto* root = new TDomElement(document, u"root");
  // A fresh document is not modified; the insertion sets the flag even though its handler throws.
  EXPECT_FALSE(document->modified());
  EXPECT_THROW(document->appendChild(root), EConvertError); // the handler's failure goes on
  EXPECT_EQ(document->documentElement(), root);             // after the insertion
  EXPECT_TRUE(document->modified());
  root->setAttribute(u"a", u"1");
  EXPECT_EQ(heard,
            (std::vector<std::string>{"document root", "implementation root", "attr 0 a of root"}));
  // The handlers capture heard by reference, and heard is destroyed before implementation at the
  // end of the test, so they are cleared first.
  implementation->OnNodeInserted = nullptr;
  implementation->OnAttrModified = nullptr;
}

// Each document's freeing is seen through a user-data handler that acts on udDeleted. b, freed
// directly, is reported first; freeDocuments then frees the rest from the last made back to the
// first, c before a.
TEST(DomImplementation, OwnsItsDocumentsAndFreesThemLastFirst) {
  TOwned<TDomImplementation> implementation(new TDomImplementation);
  std::vector<std::string> freed;
  // The name pointer itself is the user data, read back when the document goes, so it must outlive
  // the documents; string literals do.
  const auto track = [&](TDomCustomDocument* document, const char* name) {
    document->setUserData(u"name", const_cast<char*>(name),
                          [&freed](TDomUserDataOperation op, const WideString&, TDomUserData data,
                                   TDomNode*, TDomNode*) {
                            if (op == udDeleted) {
                              freed.push_back(static_cast<const char*>(data));
                            }
                          });
  };
  auto* a = new TDomDocument(implementation.get());
  auto* b = new TDomDocumentNS(implementation.get());
  auto* c = new TDomDocument(implementation.get());
  track(a, "a");
  track(b, "b");
  track(c, "c");
  // documents() gives a live list: its length and items change after b->Free and freeDocuments
  // without asking for the list again.
  TDomNodeList* documents = implementation->documents();
  ASSERT_EQ(documents->length(), 3);
  EXPECT_EQ(documents->item(1), b);
  b->Free(); // a document freed by its caller leaves the list
  EXPECT_EQ(documents->length(), 2);
  EXPECT_EQ(documents->item(1), c);
  implementation->freeDocuments();
  EXPECT_EQ(freed, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(documents->length(), 0);
  // The list keeps working after freeDocuments: each new document registers itself through its
  // constructor alone.
  for (int i = 0; i < 1000; ++i) {
    new TDomDocumentNS(implementation.get());
  }
  EXPECT_EQ(documents->length(), 1000);
  // Freeing the implementation frees the thousand documents (the sanitizer sees leaks).
}

} // namespace
} // namespace velmora::testing
