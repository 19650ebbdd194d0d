/*
 * Tests for opening local files named by file URIs and for TStandardResourceResolver. The resolver
 * resolves a system identifier against a base URI, rewrites it to the absolute URI it opened, and
 * keeps a failure reason until the next resolution. OpenFileUri is checked to open only regular
 * local files, read-only, and to report each refusal through EFOpenError with a message naming the
 * path or URI. An OnResolveResource handler, when set, is consulted first and may supply the
 * stream itself.
 */
#include "xml/input/resource_resolvers.h"

#include <sys/stat.h>

#include <vector>

#include <gtest/gtest.h>

#include "dom/uri_rules.h"
#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

NarrowString ReadAll(TStream& stream) {
  // Sizes the buffer from Size() and fills it with one ReadBuffer call, so the stream must be at
  // its start.
  NarrowString bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

WideString FileUri(const NarrowString& path) {
  return NarrowToWide(fileNameToUri(path)); // "/tmp/a" becomes file:///tmp/a
}

TEST(OpenFileUri, OpensRegularFilesReadOnly) {
  testing::TTempFolder folder;
  folder.WriteFile("a b.dtd", "<!ELEMENT a EMPTY>");
  std::unique_ptr<TStream> stream = OpenFileUri(FileUri(folder.File("a b.dtd")));
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), "<!ELEMENT a EMPTY>");
  EXPECT_THROW(stream->Write("x", 1), EInOutError); // opened read-only
  stream = OpenFileUri(u"FILE://localhost" + FileUri(folder.File("a b.dtd")).substr(7));
  EXPECT_TRUE(stream);
}

TEST(OpenFileUri, RefusesWhatIsNoLocalRegularFile) {
  testing::TTempFolder folder;
#ifndef _WIN32 // a named pipe and a device in the file system
  // The named pipe is one of the special files OpenFileUri must refuse; mkfifo returns 0 on
  // success.
  ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
#endif
  // A directory, a file on another host, a pipe and a device are all reported as "not found", like
  // a missing file. Only the remote case quotes the whole URI instead of a path.
  const std::vector<std::pair<WideString, NarrowString>> cases = {
      {u"a.dtd", "URI \"a.dtd\" contains no scheme."},
      {u"http://example.org/a.dtd", "URI scheme \"http\" not supported."},
      {FileUri(folder.File("missing.dtd")),
       "File \"" + folder.File("missing.dtd") + "\" not found."},
      {FileUri(folder.Path()), "File \"" + folder.Path() + "\" not found."},
      {u"file://elsewhere/etc/hostname", "File \"file://elsewhere/etc/hostname\" not found."},
#ifndef _WIN32
      {FileUri(folder.File("pipe")), "File \"" + folder.File("pipe") + "\" not found."},
      {u"file:///dev/null", "File \"/dev/null\" not found."},
#endif
  };
  for (const auto& [uri, message] : cases) {
    try {
      OpenFileUri(uri);
      ADD_FAILURE() << "opened " << WideToNarrow(uri);
    } catch (const EFOpenError& error) {
      EXPECT_EQ(NarrowString(error.what()), message);
    }
  }
}

TEST(StandardResourceResolver, ResolvesAgainstTheBaseAndOpensTheFile) {
  testing::TTempFolder folder;
  folder.WriteFile("ext.dtd", "<!ENTITY e 'x'>");
  TOwned<TStandardResourceResolver> resolver = MakeOwned<TStandardResourceResolver>();
  WideString publicId = u"-//V//DTD//EN";
  WideString systemId = u"ext.dtd";
  std::unique_ptr<TStream> stream =
      resolver->ResolveResource(FileUri(folder.File("doc.xml")), publicId, systemId);
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), "<!ENTITY e 'x'>");
  EXPECT_EQ(systemId, FileUri(folder.File("ext.dtd")));
  EXPECT_EQ(publicId, u"-//V//DTD//EN");

  EXPECT_EQ(resolver->FailureReason(), u"");

  // What was not opened keeps its reason until the next resolution.
  systemId = u"missing.dtd";
  EXPECT_FALSE(resolver->ResolveResource(FileUri(folder.File("doc.xml")), publicId, systemId));
  EXPECT_EQ(WideToNarrow(resolver->FailureReason()),
            "File \"" + ExpandFileName(folder.File("missing.dtd")) + "\" not found.");
  systemId = u"relative.dtd";
  // With an empty base the relative identifier has no scheme, so nothing opens.
  EXPECT_FALSE(resolver->ResolveResource(u"", publicId, systemId));
  EXPECT_EQ(systemId, u"relative.dtd"); // kept as given when it does not resolve
  EXPECT_EQ(resolver->FailureReason(), u"URI \"relative.dtd\" contains no scheme.");
  systemId = u"ext.dtd";
  // A successful resolution clears the reason left by the failures before it.
  EXPECT_TRUE(resolver->ResolveResource(FileUri(folder.File("doc.xml")), publicId, systemId));
  EXPECT_EQ(resolver->FailureReason(), u"");
}

TEST(StandardResourceResolver, TheEventMayAnswerFirst) {
  TOwned<TStandardResourceResolver> resolver = MakeOwned<TStandardResourceResolver>();
  // The returned stream views this static array, so its bytes outlive the handler; 16 is the
  // text's length without the terminator.
  static const char kText[] = "<!ELEMENT a ANY>";
  WideString seenType;
  // The handler gets the resolver as sender, no namespace, an empty stream and certifiedText
  // false. Setting stream answers the request, and the resolver returns that stream with the
  // changed systemId.
  resolver->OnResolveResource = [&](TComponent* sender, std::u16string_view resourceType,
                                    std::u16string_view namespaceUri, WideString& publicId,
                                    WideString& systemId, std::unique_ptr<TStream>& stream,
                                    bool& certifiedText) {
    EXPECT_EQ(sender, resolver.get());
    EXPECT_TRUE(namespaceUri.empty());
    EXPECT_FALSE(certifiedText);
    EXPECT_FALSE(stream);
    seenType = resourceType;
    if (publicId == u"-//V//catalog") {
      systemId = u"urn:catalog";
      stream = std::make_unique<TMemoryStream>(kText, 16);
    }
  };
  WideString publicId = u"-//V//catalog";
  WideString systemId = u"http://example.org/a.dtd";
  std::unique_ptr<TStream> stream = resolver->ResolveResource(u"", publicId, systemId);
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAll(*stream), kText);
  EXPECT_EQ(systemId, u"urn:catalog");
  // The resolver names the XML recommendation's URI as the resource type when it asks the handler.
  EXPECT_EQ(seenType, u"http://www.w3.org/TR/REC-xml");
  publicId = u"other";
  // This time the handler leaves stream empty, and systemId still holds urn:catalog from the
  // previous call; that cannot be opened, so no stream comes back.
  EXPECT_FALSE(resolver->ResolveResource(u"", publicId, systemId));
}

} // namespace
} // namespace velmora
