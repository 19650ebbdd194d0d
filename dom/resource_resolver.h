#pragma once
// What the object model asks of a resource resolver: a stream over an external resource
// (a DTD, an entity) that a document names by URI. The resolvers themselves live with the
// XML input layer.

#include <memory>

#include "runtime/component.h"
#include "runtime/streams.h"

namespace velmora {

class TCustomResourceResolver : public TComponent {
public:
  explicit TCustomResourceResolver(TComponent* owner = nullptr) : TComponent(owner) {}

  // A stream over the resource, or none; the caller owns the stream. The identifiers may
  // come back changed (resolved against baseUri, or replaced).
  virtual std::unique_ptr<TStream> ResolveResource(std::u16string_view baseUri,
                                                   WideString& publicId, WideString& systemId) = 0;
  // Why the last ResolveResource gave none, for the reports of what could not be read;
  // empty when it gave a stream or knows no reason.
  const WideString& FailureReason() const { return FFailureReason; }

  const char* ClassName() const override { return "TCustomResourceResolver"; }

protected:
  WideString FFailureReason;
};

} // namespace velmora
