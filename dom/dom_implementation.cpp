/*
 * Keeps the list of documents tied to this implementation and frees them on request and before
 * destruction. It passes node-change notices, XPath function and variable lookups and parse errors
 * on to optional event handlers. It hands resource lookups to a resolver it does not own.
 * Documents add and remove themselves through registerDocument and unregisterDocument. doError
 * checks a counter that suspendErrorEvents and resumeErrorEvents move, and while that counter is
 * above zero the default answer stands.
 */
#include "dom/dom_implementation.h"

#include <algorithm>

#include "dom/document.h"
#include "dom/node_lists.h"
#include "dom/parse_errors.h"
#include "dom/resource_resolver.h"

namespace velmora {

TDomImplementation::TDomImplementation(TComponent* owner) : TDomBaseComponent(owner) {}

void TDomImplementation::doRequestXPathFunctionResult(std::u16string_view namespaceURI,
                                                      std::u16string_view localName,
                                                      TDomNode* contextNode, int contextPosition,
                                                      int contextSize,
                                                      std::span<TDomXPathExpr* const> arguments,
                                                      TDomXPathCustomResult*& value) {
  if (OnRequestXPathFunctionResult) {
    OnRequestXPathFunctionResult(namespaceURI, localName, contextNode, contextPosition, contextSize,
                                 arguments, value);
  }
}

void TDomImplementation::doRequestXPathVariable(const TXPathExpression* sender,
                                                std::u16string_view namespaceURI,
                                                std::u16string_view localName,
                                                TDomXPathCustomResult*& value) {
  if (OnRequestXPathVariable) {
    OnRequestXPathVariable(sender, namespaceURI, localName, value);
  }
}

TDomImplementation::~TDomImplementation() = default;

// The view is made once, on the first call, and wraps FDocuments by address. Later registrations
// and removals therefore show through the same pointer.
TDomNodeList* TDomImplementation::documents() {
  if (!FDocumentsView) {
    FDocumentsView = std::make_unique<TDomNodeList>(&FDocuments);
  }
  return FDocumentsView.get();
}

void TDomImplementation::freeDocuments() {
  // failures goes to each Free and is raised only once the list is empty. So every document is
  // popped and freed before any failure is reported.
  TFirstFailure failures;
  while (!FDocuments.empty()) {
    auto* document = static_cast<TDomCustomDocument*>(FDocuments.back());
    // Popping before Free shrinks the list on every pass, whatever Free does, so the loop always
    // ends.
    FDocuments.pop_back();
    // It need not find itself in the list any more.
    document->forgetImplementation();
    document->Free(failures);
  }
  failures.Raise();
}

void TDomImplementation::BeforeDestruction() noexcept {
  TFirstFailure failures;
  // freeDocuments ends with its own Raise. Run captures that into a local that is never raised,
  // which keeps this noexcept.
  failures.Run([&] { freeDocuments(); });
  // A handler's failure has no one to go to while the implementation itself goes.
}

void TDomImplementation::registerDocument(TDomCustomDocument* document) {
  FDocuments.push_back(document);
}

void TDomImplementation::unregisterDocument(TDomCustomDocument* document) {
  // The search runs from the end and erases only the last occurrence. std::next(found).base()
  // turns the reverse iterator into a forward one on the same element. A document that is not in
  // the list is ignored.
  const auto found = std::find(FDocuments.rbegin(), FDocuments.rend(), document);
  if (found != FDocuments.rend()) {
    FDocuments.erase(std::next(found).base());
  }
}

void TDomImplementation::doAttrModified(TDomNode* modifiedNode, TDomAttrChange change,
                                        TDomAttr* attr) {
  if (OnAttrModified) {
    OnAttrModified(this, modifiedNode, change, attr);
  }
}

void TDomImplementation::doCharacterDataModified(TDomNode* node) {
  if (OnCharacterDataModified) {
    OnCharacterDataModified(this, node);
  }
}

void TDomImplementation::doNodeClearing(TDomNode* node) {
  if (OnNodeClearing) {
    OnNodeClearing(this, node);
  }
}

void TDomImplementation::doNodeInserted(TDomNode* node) {
  if (OnNodeInserted) {
    OnNodeInserted(this, node);
  }
}

void TDomImplementation::doNodeRemoving(TDomNode* node) {
  if (OnNodeRemoving) {
    OnNodeRemoving(this, node);
  }
}

bool TDomImplementation::handleError(void* sender, const TDomError* error) {
  if (!error) {
    // A null error is refused with an exception rather than being ignored.
    throw ENot_Supported_Err(dom_messages::kNotSupported);
  }
  bool go = true;
  doError(sender, *error, go);
  return go;
}

void TDomImplementation::doError(void* sender, const TDomError& error, bool& go) {
  // The default comes from severity alone. A warning or error gives true and a fatal error gives
  // false. While FErrorEventLock is above zero the handler is skipped, so for example a fatal
  // error during suspension always yields false.
  go = error.Severity() != svFatal;
  if (OnError && FErrorEventLock == 0) {
    OnError(sender, error, go);
  }
}

TCustomResourceResolver* TDomImplementation::ResourceResolver() const {
  return FResourceResolver.get();
}

void TDomImplementation::SetResourceResolver(TCustomResourceResolver* resolver) {
  SetReference(FResourceResolver, resolver);
}

std::unique_ptr<TStream> TDomImplementation::resolveResource(std::u16string_view baseURI,
                                                             WideString& publicId,
                                                             WideString& systemId) {
  // Without a resolver this throws instead of returning an empty stream. publicId and systemId go
  // to the resolver by non-const reference.
  if (!FResourceResolver) {
    throw ENot_Found_Err(dom_messages::kNoResourceResolver);
  }
  return FResourceResolver->ResolveResource(baseURI, publicId, systemId);
}

} // namespace velmora
