/*
 * Turns a system identifier into a read-only stream. ResolveResource resolves it against the base
 * URI and offers it to the OnResolveResource event. Only when the event supplies no stream does it
 * fall back to OpenFileUri. OpenFileUri accepts only a "file" URI with no host or "localhost" that
 * names a regular file, and raises EFOpenError for its refusals; ResolveResource catches that into
 * FFailureReason.
 */
#include "xml/input/resource_resolvers.h"

#include <sys/stat.h>

#include "dom/uri_rules.h"
#include "runtime/exceptions.h"
#include "runtime/format.h"
#include "xml/codecs/codec_names.h"

namespace velmora {

namespace {

bool IsRegularFile(const NarrowString& fileName) {
  struct stat info;
  // stat follows symbolic links, so a link to a regular file passes.
  return ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::unique_ptr<TStream> OpenFileUri(std::u16string_view uri) {
  const NarrowString narrowUri = WideToNarrow(uri);
  TUriStrAnalyzer parts;
  if (!parts.parse(narrowUri) || !parts.HasScheme) {
    throw EFOpenError(Format("URI \"%s\" contains no scheme.", {narrowUri}));
  }
  if (!SameAsciiText(parts.Scheme, "file")) {
    throw EFOpenError(Format("URI scheme \"%s\" not supported.", {parts.Scheme}));
  }
  NarrowString fileName, authority, query, fragment;
  const bool local = uriToFileName(narrowUri, fileName, authority, query, fragment) &&
                     (authority.empty() || SameAsciiText(authority, "localhost"));
  // A URI that is not local is reported whole, as given, rather than as a path.
  const NarrowString expanded = local ? ExpandFileName(fileName) : narrowUri;
  // Only a regular file: opening a pipe or a device could block or never end.
  if (!local || !IsRegularFile(expanded)) {
    throw EFOpenError(Format("File \"%s\" not found.", {expanded}));
  }
  return std::make_unique<TFileStream>(expanded, faRead);
}

std::unique_ptr<TStream> TStandardResourceResolver::ResolveResource(std::u16string_view baseUri,
                                                                    WideString& publicId,
                                                                    WideString& systemId) {
  // Cleared on every call, so a success leaves no message from an earlier failure.
  FFailureReason.clear();
  WideString resolved;
  // An identifier that does not resolve is kept as given, for the event to interpret.
  if (resolveUri(baseUri, systemId, resolved)) {
    systemId = std::move(resolved);
  }
  std::unique_ptr<TStream> stream;
  if (OnResolveResource) {
    bool certifiedText = false;
    OnResolveResource(this, kXmlResourceType, u"", publicId, systemId, stream, certifiedText);
  }
  // An empty systemId skips the fallback: the result is null with an empty FailureReason.
  if (!stream && !systemId.empty()) {
    try {
      stream = OpenFileUri(systemId);
    } catch (const EFOpenError& failure) {
      stream.reset();
      FFailureReason = NarrowToWide(failure.Message());
    }
  }
  return stream;
}

} // namespace velmora
