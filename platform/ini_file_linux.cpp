/*
 * Keeps an INI file as a list of lines in memory, so that a write changes only the line it touches
 * and leaves comments, blank lines, the byte order mark and the line end style as they were.
 * TMemIniFile reads and splits the file once in its constructor. ReadString and WriteString find a
 * section and key with SameAsciiText, and UpdateFile writes the whole content back only after a
 * change. TIniFile opens a fresh TMemIniFile for each call, so each of its writes reaches the file
 * at once and each read sees the file as it is at that moment.
 */
#include "platform/ini_file.h"

#include <cerrno>
#include <optional>

#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/text_file.h"

namespace velmora {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The section name of a "[name]" line: up to the line's last "]", blanks trimmed; nullopt
// for any other line, also for one that has no "]".
std::optional<std::string_view> SectionName(std::string_view line) {
  size_t open = 0;
  while (open < line.size() && IsBlank(line[open])) {
    ++open;
  }
  if (open == line.size() || line[open] != '[') {
    return std::nullopt;
  }
  // rfind lets the name itself contain ']', as in "[a]b]", which gives "a]b".
  const size_t close = line.rfind(']');
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  return TrimBlanks(line.substr(open + 1, close - open - 1));
}

// The key of a "key=value" line, or nullopt.
std::optional<std::string_view> KeyName(std::string_view line) {
  // Splits at the first '=', so a value may contain further '=' characters.
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  return TrimBlanks(line.substr(0, equals));
}

// Lines [begin, end) of a section's body, or begin == npos when the section is missing.
struct TSectionRange {
  size_t Begin = NarrowString::npos;
  size_t End = NarrowString::npos;
};

// Only the first section whose header matches counts; its body ends at the next header line of any
// kind. When that section is the last one, End is the number of lines.
TSectionRange FindSection(const std::vector<NarrowString>& lines, std::string_view section) {
  TSectionRange range;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i]);
    if (!name) {
      continue;
    }
    if (range.Begin != NarrowString::npos) {
      range.End = i;
      return range;
    }
    if (SameAsciiText(*name, section)) {
      range.Begin = i + 1;
    }
  }
  range.End = lines.size();
  return range;
}

size_t FindKey(const std::vector<NarrowString>& lines, TSectionRange range, std::string_view key) {
  for (size_t i = range.Begin; i < range.End; ++i) {
    const auto name = KeyName(lines[i]);
    if (name && SameAsciiText(*name, key)) {
      return i;
    }
  }
  return NarrowString::npos;
}

// Cuts text to at most max bytes without splitting a UTF-8 sequence.
std::string_view CutToLength(std::string_view text, size_t max) {
  // A UTF-8 continuation byte has the pattern 10xxxxxx. Stepping back over such bytes at the cut
  // lands on the start of a sequence, so that sequence is dropped whole. For example, with max 2
  // and "aé" (3 bytes), text[2] is a continuation byte, so the cut falls to 1 and only "a" is
  // kept.
  if (text.size() <= max) {
    return text;
  }
  size_t length = max;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    --length;
  }
  return text.substr(0, length);
}

// Writes content to a new file beside fileName and puts it in fileName's place (through
// symbolic links).
bool ReplaceFile(const NarrowString& fileName, const NarrowString& content) {
  // The folder of a per-user settings file may not exist yet.
  const NarrowString folder = ExtractFileDir(fileName);
  // ForceDirectories creates any missing folder. An EInOutError while writing is turned into
  // false; any other exception passes through.
  if (!folder.empty() && !ForceDirectories(folder)) {
    return false;
  }
  try {
    TTextFile file(fileName);
    file.Write(content);
    file.Close();
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

} // namespace

TMemIniFile::TMemIniFile(NarrowString fileName) : FFileName(std::move(fileName)) {
  NarrowString content;
  const int error = ReadFileContent(FFileName, content);
  // A missing file counts as empty and stays writable. Any other read error clears FReadable, so
  // that a later write raises instead of replacing a file that could not be read.
  if (error == ENOENT) {
    return; // created by the first write
  }
  if (error != 0) {
    FReadable = false;
    return;
  }
  std::string_view text(content);
  if (text.starts_with(kUtf8ByteOrderMark)) {
    FByteOrderMark = true;
    text.remove_prefix(kUtf8ByteOrderMark.size());
  }
  size_t start = 0;
  while (start < text.size()) {
    // A file ending in a line break adds no empty last line, and Content writes a line end after
    // every line. The break is therefore kept, and a file without one gains one.
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    size_t lineEnd = end;
    // A single line ending in "\r\n" is enough to make the whole file be written back with CRLF.
    if (lineEnd > start && text[lineEnd - 1] == '\r') {
      --lineEnd;
      FCrLf = true;
    }
    FLines.emplace_back(text.substr(start, lineEnd - start));
    start = end + 1;
  }
}

NarrowString TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
  const TSectionRange range = FindSection(FLines, TrimBlanks(section));
  if (range.Begin == NarrowString::npos) {
    return NarrowString(defaultValue);
  }
  const size_t index = FindKey(FLines, range, key);
  if (index == NarrowString::npos) {
    return NarrowString(defaultValue);
  }
  const std::string_view line = FLines[index];
  // The value starts after the first '='. Matching single or double quotes around it are removed,
  // so a value can keep blanks at its ends.
  std::string_view value = TrimBlanks(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return NarrowString(CutToLength(value, kMaxProfileValueLength));
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  if (!FReadable) {
    RaiseCannotWrite();
  }
  // The section is trimmed but the key is not, because keys are compared against names that
  // KeyName has already trimmed.
  section = TrimBlanks(section);
  // A line break inside the value would start a line of its own.
  NarrowString keyLine = NarrowString(key) + "=" + NarrowString(value);
  // Starts after the '=' so that only the value's line breaks are replaced with blanks.
  for (size_t i = key.size() + 1; i < keyLine.size(); ++i) {
    if (keyLine[i] == '\r' || keyLine[i] == '\n') {
      keyLine[i] = ' ';
    }
  }
  const TSectionRange range = FindSection(FLines, section);
  // A missing section is appended at the end of the file, with its key as its first line.
  if (range.Begin == NarrowString::npos) {
    FLines.push_back("[" + NarrowString(section) + "]");
    FLines.push_back(std::move(keyLine));
  } else if (const size_t index = FindKey(FLines, range, key); index != NarrowString::npos) {
    // An unchanged line leaves FModified as it is, so UpdateFile has nothing to write.
    if (FLines[index] == keyLine) {
      return;
    }
    FLines[index] = std::move(keyLine);
  } else {
    // After the section's last non-empty line, before the blank lines that part it from
    // the next section.
    size_t insertAt = range.End;
    while (insertAt > range.Begin && TrimBlanks(FLines[insertAt - 1]).empty()) {
      --insertAt;
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(keyLine));
  }
  FModified = true;
}

void TMemIniFile::UpdateFile() {
  if (!FModified) {
    return;
  }
  // FModified stays set when writing fails, so a later UpdateFile tries again.
  if (!ReplaceFile(FFileName, Content())) {
    RaiseCannotWrite();
  }
  FModified = false;
}

void TMemIniFile::RaiseCannotWrite() const {
  throw EIniFileException(Format("In %s kann nicht geschrieben werden", {FFileName}));
}

NarrowString TMemIniFile::Content() const {
  // The reserve adds up the exact size first, so the content is built without reallocating.
  const std::string_view lineEnd = FCrLf ? "\r\n" : "\n";
  size_t size = FByteOrderMark ? kUtf8ByteOrderMark.size() : 0;
  for (const NarrowString& line : FLines) {
    size += line.size() + lineEnd.size();
  }
  NarrowString content;
  content.reserve(size);
  if (FByteOrderMark) {
    content += kUtf8ByteOrderMark;
  }
  for (const NarrowString& line : FLines) {
    content += line;
    content += lineEnd;
  }
  return content;
}

NarrowString TIniFile::ReadString(std::string_view section, std::string_view key,
                                  std::string_view defaultValue) const {
  // Each read parses the file again, which costs a full read for every key.
  return TMemIniFile(FFileName).ReadString(section, key, defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  TMemIniFile file(FFileName);
  file.WriteString(section, key, value);
  file.UpdateFile();
}

} // namespace velmora
