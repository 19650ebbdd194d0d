/*
 * Turns contacts into lines of a semicolon-separated address file, one line for each non-empty
 * number, numbered in sequence from FEntryNumber. Each line carries the contact's text items,
 * joined as notes. Each field has ";" replaced by ","; the finished line loses its line breaks and
 * is then encoded as Windows-1252 and written. The optional progress callback receives the entry
 * number and "display: number".
 */
#include "app/export/address_file_writer.h"

#include "runtime/numbers.h"
#include "runtime/text_file.h"
#include "runtime/windows1252_text.h"
#include "toolkit/string_toolkit.h"

namespace velmora {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A ";" inside a field would shift every field after it.
NarrowString FieldText(NarrowString text) {
  ReplaceAll(text, ";", ",");
  return text;
}

void ReplaceLineBreaks(NarrowString& line) {
  ReplaceAll(line, "\r\n", ",");
  ReplaceAll(line, "\n\r", ",");
  ReplaceAll(line, "\r", ",");
  ReplaceAll(line, "\n", ",");
}

} // namespace

TAddressFileWriter::TAddressFileWriter(TTextFile& output, TAddressProgress progress)
    : FOutput(output), FProgress(std::move(progress)) {}

// An empty type or "General" adds nothing, while "Mobile" gives " (Mobile)".
NarrowString TAddressFileWriter::NumberLabel(std::string_view type) {
  if (type.empty() || type == "General") {
    return NarrowString();
  }
  return " (" + NarrowString(type) + ")";
}

// For example, items {"Note","call"} and {"Email","a"} give "call, Email: a"; an empty type or
// "Note" shows only the value.
NarrowString TAddressFileWriter::ComposeNotes(const std::vector<TContactItem>& texts) {
  NarrowString notes;
  for (const TContactItem& item : texts) {
    if (!notes.empty()) {
      notes += ", ";
    }
    if (!item.ItemType.empty() && item.ItemType != "Note") {
      notes += item.ItemType;
      notes += ": ";
    }
    notes += item.Value;
  }
  return notes;
}

NarrowString TAddressFileWriter::NormalizeNumber(std::string_view value,
                                                 std::string_view countryCode) {
  NarrowString number(value);
  // Every "+" becomes "00" first. With country code "49", "+49 30" becomes "0049 30"; the match at
  // position 0 has no digit before it, so the result is "0" followed by " 30", giving "0 30".
  ReplaceAll(number, "+", "00");
  if (countryCode.empty()) {
    return number;
  }
  // Only a prefix that begins a group of digits is the international dialling prefix;
  // "00" + code inside a subscriber number (10049) stays.
  const NarrowString prefix = "00" + NarrowString(countryCode);
  NarrowString result;
  result.reserve(number.size());
  size_t copied = 0;
  size_t pos = number.find(prefix);
  while (pos != NarrowString::npos) {
    // A digit just before the match makes it part of a longer number, so the search resumes one
    // character further on.
    if (pos > 0 && IsDigit(number[pos - 1])) {
      pos = number.find(prefix, pos + 1);
      continue;
    }
    result.append(number, copied, pos - copied);
    result += '0';
    copied = pos + prefix.size();
    pos = number.find(prefix, copied);
  }
  result.append(number, copied, NarrowString::npos);
  return result;
}

void TAddressFileWriter::WriteContact(const TContactData& contact,
                                      const NarrowString& countryCode) {
  const NarrowString notes = FieldText(ComposeNotes(contact.Texts));
  for (const TContactItem& item : contact.Numbers) {
    if (item.Value.empty()) {
      continue;
    }
    const NarrowString display = FieldText(contact.Name + NumberLabel(item.ItemType));
    const NarrowString number = FieldText(NormalizeNumber(item.Value, countryCode));
    const NarrowString entry = IntToStr(FEntryNumber);
    // "N;entry;display;number;N;0;;;;0;notes;;;", put together piece by piece: one line per
    // number of a backup.
    NarrowString line;
    // The fixed separators ";entry;", ";", ";", ";0;;;;0;" and ";;;" add up to 20 characters,
    // which the 24 covers.
    line.reserve(2 * entry.size() + display.size() + number.size() + notes.size() + 24);
    line.append(entry).append(";entry;").append(display).append(";").append(number);
    line.append(";").append(entry).append(";0;;;;0;").append(notes).append(";;;");
    // Line breaks in the name, number or notes become commas. "\r\n" and "\n\r" are replaced
    // first, so each pair gives one comma rather than two.
    ReplaceLineBreaks(line);
    FOutput.WriteLine(EncodeWindows1252(line));
    if (FProgress) {
      FProgress(entry, display + ": " + number);
    }
    // The counter moves only for lines that were written, so skipped empty numbers leave no gap in
    // the numbering.
    ++FEntryNumber;
  }
}

} // namespace velmora
