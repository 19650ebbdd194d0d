#pragma once
// The document service: the converter's one way into the XML stack. It loads files,
// streams and texts into XPath documents that it owns, and answers XPath queries about
// them as node lists and as joined texts.

#include <functional>
#include <memory>
#include <vector>

#include "docservice/expression_cache.h"
#include "docservice/html/html_to_xml.h"
#include "dom/dom_implementation.h"
#include "runtime/variant.h"
#include "xml/reader/xml_limits.h"

namespace velmora {

class TDomDocumentXPath;
class TXPathExpression;
class TXmlToDomParser;
class TDomNodeList;
class TStream;

enum TParserType : uint8_t { ptXml = 0, ptHtml = 1 };

// Called before every parse with the source text and the parser type; may replace either.
using TBeforeParseEvent = std::function<void(NarrowString& text, TParserType& parserType)>;

// The progress of a file's load: bytes read so far, and the file's size.
using TLoadProgressEvent = std::function<void(int64_t read, int64_t size)>;

// The message of a file whose text is asked for after it changed (Format with its name).
constexpr const char* kSourceChanged = "The file changed after it was loaded: %s";

class TvxDomImplementation : public TDomImplementation {
public:
  explicit TvxDomImplementation(TComponent* owner = nullptr);
  ~TvxDomImplementation() override;
  const char* ClassName() const override { return "TvxDomImplementation"; }

  // Each load gives a new document that the service keeps until it is freed. A load that
  // fails keeps nothing: its failure reaches the caller and its document is freed. Entity
  // references are replaced by their content; a reference that cannot be (an undeclared
  // entity, an external one that is not read) fails the load after its report, which
  // names the entity.
  // A file that cannot be opened raises EFOpenError "Datei %s kann nicht geöffnet
  // werden. %s"; an empty text EAccessViolation "Empty string."; text that is not
  // well-formed, or that the XPath document cannot hold as it stands (an undeclared
  // prefix), EParserException "Parser error.".
  TDomDocumentXPath* LoadFromFile(const NarrowString& fileName, TParserType parserType);
  // Reads the stream from its position to its end; a shorter stream than its size says
  // raises EReadError "Stream-Lesefehler".
  TDomDocumentXPath* LoadFromStream(TStream& stream, TParserType parserType);
  TDomDocumentXPath* LoadFromText(NarrowString text, TParserType parserType);

  // The text of the last load as it stood after OnBeforeParse, and the text last handed to
  // the XML parser (for an HTML load, the cleaned text). An XML file that no OnBeforeParse
  // handler saw is read in buffers as it is parsed and not kept: its text is read again
  // from the file when it is first asked for (failures as for LoadFromFile; a file that
  // changed since the load raises EReadError kSourceChanged).
  const NarrowString& LastSource() const { return FLastSource.Text(); }
  const NarrowString& LastXmlSource() const {
    return FLastXmlSourceIsSource ? FLastSource.Text() : FLastXmlSource.Text();
  }

  // What a load may read and expand. The largest source matters most: a document's tree
  // needs a few times its size in memory, and a larger source would exhaust memory part way
  // through instead of failing at once; a larger one raises EReadError kSourceTooLarge.
  const TXmlLimits& Limits() const { return FLimits; }
  void SetLimits(const TXmlLimits& limits) { FLimits = limits; }

  TBeforeParseEvent OnBeforeParse;
  // Called as LoadFromFile reads a file, after each buffer, with the bytes read so far and
  // the file's size. A failure it raises ends the load as any failure does: nothing kept.
  TLoadProgressEvent OnLoadProgress;

  // Whether loads read the external subset and external parsed entities; false at first,
  // so that a backup pulls no other file of the machine into an address file. They are
  // found relative to the file of LoadFromFile (a text or a stream has no place: only
  // absolute identifiers name anything), whose URI the document then takes.
  bool ReadsExternal() const { return FReadsExternal; }
  void SetReadsExternal(bool read) { FReadsExternal = read; }

  // The nodes expression selects from context (the document itself when context is none),
  // in the order of the result; none when it selects nothing or is no node set. The nodes
  // stay their document's. An expression that does not parse or fails to evaluate, or
  // whose result holds namespace nodes (which would go with the result), raises
  // EXPath_Invalid_Expression_Err "XPath expression error."; a context node outside an
  // XPath document ENot_Supported_Err "Not supported error.".
  std::unique_ptr<TDomNodeList> SelectNodes(TDomDocumentXPath* document, TDomNode* context,
                                            std::u16string_view expression);
  std::unique_ptr<TDomNodeList> SelectDocumentNodes(TDomDocumentXPath* document,
                                                    std::u16string_view expression);
  // The texts of the selected nodes (NodeText) joined by separator; empty when nothing is
  // selected. Failures as for SelectNodes.
  TVariant JoinedValue(TDomDocumentXPath* document, TDomNode* context,
                       std::u16string_view expression, std::string_view separator);
  // The node's text by its kind, without the leading and trailing code units up to U+0020:
  // the text content of an element, a text or an entity reference; the normalized value of
  // an attribute; the data of a comment or processing instruction; the text content of a
  // document's element; the URI of a namespace node; nothing for other kinds.
  static NarrowString NodeText(const TDomNode* node);

protected:
  void BeforeDestruction() noexcept override;

private:
  // The evaluated query, whose node-set result holds no namespace nodes; an empty result
  // is no node set or an empty one. It serves until the next query.
  TXPathExpression& Evaluated(TDomDocumentXPath* document, TDomNode* context,
                              std::u16string_view expression);

  // A text the service keeps of a load: held, or the name of the file it can be read from.
  class TKeptSource {
  public:
    void Hold(NarrowString text);
    // maxBytes: what the file may hold when it is read.
    void ReferTo(const NarrowString& fileName, int64_t maxBytes);
    const NarrowString& Text() const;

  private:
    // Read when first asked for, by the accessor.
    mutable NarrowString FText;
    mutable NarrowString FFileName; // not empty: the text is still to be read from this file
    // The file as it was loaded (its size and time of writing): a file that changed since
    // no longer holds the text of the load.
    int64_t FFileSize = 0;
    int64_t FFileTime = 0;
    int64_t FMaxBytes = 0;
  };

  // The source of a new load: the text that the last one handed to the parser stays the
  // last XML source until this one hands its own.
  void KeepSource(NarrowString text);
  // The XML text last handed to the parser, or the file read in buffers, into a new XPath
  // document.
  TDomDocumentXPath* LoadXmlSource(TStream* file = nullptr);
  // Parsed into the XPath document as it is read from source; uri names the source (for
  // what it refers to), or is empty.
  TDomDocumentXPath* LoadStraight(TStream& source, const WideString& uri = WideString());
  // A parser with the service's options.
  TXmlToDomParser* NewParser();

  static constexpr int32_t kReadBufferBytes = 64 * 1024;

  TKeptSource FLastSource;
  TKeptSource FLastXmlSource;
  // An XML load hands its source on unchanged: one copy of it is kept, not two.
  bool FLastXmlSourceIsSource = false;
  bool FReadsExternal = false;
  TXmlLimits FLimits;
  // The URI of the file being loaded, while external resources are read.
  WideString FLoadUri;
  TXPathExpressionCache FExpressions;
  // Cleans HTML into the XML that is parsed, set up once for all loads.
  THtmlToXml FHtml;
};

} // namespace velmora
