/*
 * Gives each test two fresh documents, one plain and one namespace-aware, whose change hooks
 * append a line of text to Events and then run the base hook. Helpers make elements and texts
 * owned by one document or the other without a parent, and a deleter frees each document, with the
 * nodes it still owns, when the fixture ends.
 */
#pragma once
// Documents that record the change notifications of their nodes, for the tests of the
// node tree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/document.h"
#include "dom/element.h"
#include "dom/other_nodes.h"
#include "runtime/component.h"
#include "xml/validation/plain_document.h"

namespace velmora::testing {

// The base is constructed with nullptr, where tests elsewhere pass an implementation.
template <class TBase> class TRecordingDocument : public TBase {
public:
  TRecordingDocument() : TBase(nullptr) {}

  // Each override records before calling the base, so Events holds the event even when the base
  // step throws.
  void doNodeInserted(TDomNode* node) override {
    Record("inserted", node);
    TBase::doNodeInserted(node);
  }
  void doNodeRemoving(TDomNode* node) override {
    Record("removing", node);
    TBase::doNodeRemoving(node);
  }
  void doNodeClearing(TDomNode* node) override {
    Record("clearing", node);
    TBase::doNodeClearing(node);
  }
  void doCharacterDataModified(TDomNode* node) override {
    Record("data", node);
    TBase::doCharacterDataModified(node);
  }
  void doAttrModified(TDomNode* node, TDomAttrChange change, TDomAttr* attr) override {
    // change indexes this table directly, so it must be 0, 1 or 2; adding attribute a to root
    // records "attr addition a root".
    static const char* const kChanges[] = {"addition", "modification", "removal"};
    Record(std::string("attr ") + kChanges[change] + " " + WideToNarrow(attr->nodeName()), node);
    TBase::doAttrModified(node, change, attr);
  }

  // Events is public so tests can compare it with an expected sequence; nothing here empties it.
  std::vector<std::string> Events;

private:
  void Record(const std::string& what, TDomNode* node) {
    Events.push_back(what + " " + WideToNarrow(node->nodeName()));
  }
};

// Frees a document (and so every node of it) when the test ends.
template <class TDocument> struct TDocumentFree {
  // This is the unique_ptr deleter, so a document is released through Free rather than delete.
  void operator()(TDocument* document) const { document->Free(); }
};

class DomTest : public ::testing::Test {
protected:
  using TPlainDocument = TRecordingDocument<TDomDocument>;
  using TNamespaceDocument = TRecordingDocument<TDomDocumentNS>;

  TDomElement* Element(const char16_t* name) { return new TDomElement(FDoc.get(), name); }
  // The data is set after construction, through setNodeValue.
  TDomText* Text(const char16_t* data) {
    auto* text = new TDomText(FDoc.get());
    text->setNodeValue(data);
    return text;
  }
  TDomElement* ElementNS(const char16_t* uri, const char16_t* name) {
    return new TDomElement(FDocNS.get(), uri, name);
  }

  // FDocNS, declared after FDoc, is freed first when the fixture ends.
  std::unique_ptr<TPlainDocument, TDocumentFree<TPlainDocument>> FDoc{new TPlainDocument};
  std::unique_ptr<TNamespaceDocument, TDocumentFree<TNamespaceDocument>> FDocNS{
      new TNamespaceDocument};
};

} // namespace velmora::testing
