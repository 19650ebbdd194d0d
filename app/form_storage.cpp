/*
 * Provides a form hook that keeps the form's window placement and chosen control properties in an
 * INI file. While the hook is active, FormShow restores the settings, FormClose saves them, and
 * FormDestroying saves them again if no save has reached the file. All reads and writes pass
 * through WithOpenFile, which opens the file for the outermost call, lets nested calls share it,
 * and writes it back when that call ends, even after a failure. Keys go into FIniSection or the
 * form's class name. Placement keys are written both with and without a screen-size suffix, and
 * reading prefers the suffixed key.
 */
#include "app/form_storage.h"

#include <cmath>

#include "app/application.h"
#include "platform/user_folders.h"
#include "runtime/exceptions.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/numbers.h"

namespace velmora {

namespace {

// The parts of "component.property", both non-empty after trimming, or nullopt.
std::optional<std::pair<std::string_view, std::string_view>>
SplitStoredProp(std::string_view entry) {
  // The entry is split at the first dot: "feLMCFile.Text" gives ("feLMCFile", "Text"), while "
  // .Text" gives nullopt.
  const size_t dot = entry.find('.');
  if (dot == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view component = Trim(entry.substr(0, dot));
  const std::string_view property = Trim(entry.substr(dot + 1));
  if (component.empty() || property.empty()) {
    return std::nullopt;
  }
  return std::pair{component, property};
}

// Up to four integers of a "%d,%d,%d,%d" value, split at blanks and commas; a missing or
// invalid word leaves its default.
void ReadFourIntegers(std::string_view text, int (&values)[4]) {
  int index = 0;
  size_t pos = 0;
  // Allowing pos to equal the size lets the word after the last separator be read. For example,
  // "10, 20,,x" sets 10 and 20; the empty words do not count, and "x" uses up slot 2 while keeping
  // its default.
  while (index < 4 && pos <= text.size()) {
    const size_t end = text.find_first_of(" ,", pos);
    const std::string_view word =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (!word.empty()) {
      if (const auto value = TryStrToInt(word)) {
        values[index] = *value;
      }
      ++index;
    }
    if (end == std::string_view::npos) {
      break;
    }
    pos = end + 1;
  }
}

NarrowString FourIntegers(int a, int b, int c, int d) {
  return Format("%d,%d,%d,%d", {a, b, c, d});
}

} // namespace

TFormStorage::TFormStorage(TCustomForm* form) : TFormHook(form) {}

NarrowString TFormStorage::IniFilePath() const {
  const TAppEnvironment& environment = Application().Environment();
  // With no name set, the executable's file name with ".INI" as its extension is used, so
  // "conv.exe" gives "conv.INI".
  const NarrowString name = FIniFileName.empty()
                                ? ChangeFileExt(ExtractFileName(environment.ExecutablePath), ".INI")
                                : FIniFileName;
  // A name that names its folder is used as it stands.
  if (name.find_first_of(kPathDelimiters) != NarrowString::npos) {
    return name;
  }
  if (FIniFileRoot == piExeDir) {
    const NarrowString exeFolder = ExtractFileDir(environment.ExecutablePath);
    // An installed program's folder is read-only; its settings then go to the user's
    // folder, as Windows redirects a protected program folder.
    if (!exeFolder.empty() && IsFolderWritable(exeFolder)) {
      return IncludeTrailingPathDelimiter(exeFolder) + name;
    }
  }
  // This path is used when the root is not piExeDir or the program folder is not writable: the
  // user's config folder, then kUserSettingsFolderName, then the name.
  return IncludeTrailingPathDelimiter(environment.UserConfigFolder) + kUserSettingsFolderName +
         kPathDelimiter + name;
}

NarrowString TFormStorage::SectionName() const {
  return FIniSection.empty() ? NarrowString(Form()->ClassName()) : FIniSection;
}

void TFormStorage::Loaded() {
  std::vector<NarrowString> kept;
  for (const NarrowString& entry : FStoredProps) {
    const auto parts = SplitStoredProp(entry);
    if (parts && Form()->FindStoredProperty(parts->first, parts->second)) {
      kept.push_back(entry);
    }
  }
  FStoredProps = std::move(kept);
}

void TFormStorage::WithOpenFile(const std::function<void()>& body) {
  // A nested call reuses the open file, and only the outermost call writes it back.
  if (FOpenIniFile) {
    body(); // the restore or save that opened the file writes it
    return;
  }
  FOpenIniFile.emplace(IniFilePath());
  try {
    body();
  } catch (...) {
    // What was written before the failure stays written; the failure is what is reported.
    try {
      // A failure while writing back here is swallowed, so the original failure is the one
      // rethrown.
      FOpenIniFile->UpdateFile();
    } catch (...) {
    }
    FOpenIniFile.reset();
    throw;
  }
  try {
    FOpenIniFile->UpdateFile();
  } catch (...) {
    // The file is dropped even when writing it back fails, so the next call opens it afresh.
    FOpenIniFile.reset();
    throw;
  }
  FOpenIniFile.reset();
}

NarrowString TFormStorage::ReadSettingString(std::string_view key, std::string_view defaultValue) {
  NarrowString value;
  WithOpenFile([&] { value = FOpenIniFile->ReadString(SectionName(), key, defaultValue); });
  return value;
}

void TFormStorage::WriteSettingString(std::string_view key, std::string_view value) {
  NarrowString written(value);
  // Reading strips one pair of enclosing quotes; a further pair keeps them.
  if (!value.empty() && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    // For example, "'x'" is stored as "\"'x'\"", and reading returns "'x'" again.
    written = "\"" + written + "\"";
  }
  WriteRawSetting(key, written);
}

void TFormStorage::WriteRawSetting(std::string_view key, std::string_view value) {
  WithOpenFile([&] { FOpenIniFile->WriteString(SectionName(), key, value); });
}

int TFormStorage::ReadSettingInteger(std::string_view key, int defaultValue) {
  const NarrowString text = ReadSettingString(key, "");
  std::optional<int32_t> value;
  // "0x1F" reads as 31. Hex values above INT32_MAX fall back to the default, and a bare "0x" is
  // too short to count as hex, so it is parsed as a decimal integer instead.
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const auto hex = TryHexToInt64(std::string_view(text).substr(2));
    if (hex && *hex <= INT32_MAX) {
      value = static_cast<int32_t>(*hex);
    }
  } else {
    value = TryStrToInt(text);
  }
  return value.value_or(defaultValue);
}

void TFormStorage::WriteSettingInteger(std::string_view key, int value) {
  WriteSettingString(key, IntToStr(value));
}

NarrowString TFormStorage::ScreenSuffix() const {
  const TScreenMetrics screen = Form()->Window().Screen();
  // For example, a 1920 by 1080 screen gives "(1920x1080)", and the key then becomes
  // "NormPos(1920x1080)".
  return Format("(%dx%d)", {screen.Width, screen.Height});
}

void TFormStorage::RestoreFormPlacement() {
  // Clearing FSaved means that destroying the window saves again unless a later save completes.
  FSaved = false;
  WithOpenFile([this] {
    // Settings saved with a lower FormVersion, or with none, which reads as 0, are ignored when
    // FVersion is higher.
    if (ReadSettingInteger("FormVersion", 0) >= FVersion) {
      if (FOptions & PlacementOption(fpPosition)) {
        RestorePosition();
      }
      if (FOptions & PlacementOption(fpState)) {
        RestoreState();
      }
      FRestored = true;
      RestoreStoredProps();
      if (OnRestorePlacement) {
        OnRestorePlacement();
      }
    }
    // FRestored is set even when the version check fails, so later saves are not blocked.
    FRestored = true;
  });
}

void TFormStorage::RestorePosition() {
  TFormWindow& window = Form()->Window();
  TWindowPlacement placement = window.Placement();
  if (!window.IsVisible()) {
    placement.ShowCmd = kShowHidden;
  }
  const TScreenMetrics screen = window.Screen();
  placement.Flags =
      static_cast<uint32_t>(ReadSettingInteger("Flags", static_cast<int>(placement.Flags)));

  NarrowString text = ReadSettingString("MinMaxPos" + ScreenSuffix(), "");
  if (text.empty()) {
    text = ReadSettingString("MinMaxPos", "");
  }
  const bool foundMinMax = !text.empty();
  if (foundMinMax) {
    // Missing min/max words become 0, while missing normal-position words keep the window's
    // current values.
    int values[4] = {0, 0, 0, 0};
    ReadFourIntegers(text, values);
    placement.MinPosition = {values[0], values[1]};
    placement.MaxPosition = {values[2], values[3]};
  }

  text = ReadSettingString("NormPos" + ScreenSuffix(), "");
  if (text.empty()) {
    text = ReadSettingString("NormPos", "");
  }
  const bool foundNormal = !text.empty();
  if (foundNormal) {
    TRect& r = placement.NormalPosition;
    int values[4] = {r.Left, r.Top, r.Right, r.Bottom};
    ReadFourIntegers(text, values);
    r = {values[0], values[1], values[2], values[3]};
  }

  const int pixelsPerInch = ReadSettingInteger("PixelsPerInch", screen.PixelsPerInch);
  // A placement saved at another pixel density would put the window in the wrong size.
  if ((foundMinMax || foundNormal) && pixelsPerInch == screen.PixelsPerInch &&
      placement.NormalPosition.Left < placement.NormalPosition.Right) {
    window.SetPlacement(placement);
  }
}

void TFormStorage::RestoreState() {
  TFormWindow& window = Form()->Window();
  TWindowState state = wsNormal; // a plain main window at its designed position
  // ShowCmd values 1, 5 and 9 restore the normal state, 2, 6 and 7 restore minimized, and 3
  // restores maximized. Any other value, including the default 0 for a missing key, stays normal.
  switch (ReadSettingInteger("ShowCmd", 0)) {
  case 1:
  case 5:
  case 9:
    state = wsNormal;
    break;
  case 2:
  case 6:
  case 7:
    state = wsMinimized;
    break;
  case 3:
    state = wsMaximized;
    break;
  default:
    break;
  }
  // A main window minimizes through the application once the event loop runs.
  const TCustomForm* mainForm = Application().MainForm();
  if (state == wsMinimized && (mainForm == nullptr || mainForm == Form())) {
    window.SetWindowState(wsNormal);
    window.PostApplicationMinimize();
    return;
  }
  window.SetWindowState(state);
}

void TFormStorage::RestoreStoredProps() {
  for (const NarrowString& entry : FStoredProps) {
    try {
      const auto parts = SplitStoredProp(entry);
      const auto property =
          parts ? Form()->FindStoredProperty(parts->first, parts->second) : std::nullopt;
      if (!property) {
        continue;
      }
      // "feLMCFile.Text" is stored under the key "feLMCFile_Text". The control's current value is
      // the default, so a missing key leaves it unchanged.
      const NarrowString key = NarrowString(parts->first) + "_" + NarrowString(parts->second);
      const NarrowString current =
          property->Kind == TStoredProperty::pkFloat
              ? FloatToStrGeneral(property->Get().AsNumber(), property->FloatDigits)
              : property->Get().AsString();
      const NarrowString text(Trim(ReadSettingString(key, current)));
      switch (property->Kind) {
      case TStoredProperty::pkString:
        property->Set(TVariant(text));
        break;
      case TStoredProperty::pkInteger: {
        const auto value = TryStrToInt(text);
        if (!value) {
          throw EConvertError("'" + text + "' is not a valid integer value");
        }
        // Integer properties are set through a numeric variant holding a double.
        property->Set(TVariant(static_cast<double>(*value)));
        break;
      }
      case TStoredProperty::pkFloat: {
        const auto value = TryStrToFloat(text);
        if (!value) {
          throw EConvertError("'" + text + "' is not a valid floating point value");
        }
        property->Set(TVariant(*value));
        break;
      }
      }
    } catch (const Exception&) {
      // One property that does not convert leaves the control as it was; the rest go on.
    }
  }
}

void TFormStorage::SaveFormPlacement() {
  // While the hook is active, nothing is saved until a restore has run.
  if (!FRestored && FActive) {
    return;
  }
  WithOpenFile([this] {
    WriteSettingInteger("FormVersion", FVersion);
    SavePlacement();
    SaveStoredProps();
    if (OnSavePlacement) {
      OnSavePlacement();
    }
  });
  // Only a save that reached the file counts; destroying the window then tries again.
  FSaved = true;
}

void TFormStorage::SavePlacement() {
  TFormWindow& window = Form()->Window();
  TWindowPlacement placement = window.Placement();
  // When the application is minimized, the main form's ShowCmd is stored as minimized.
  if (Form() == Application().MainForm() && window.IsApplicationMinimized()) {
    placement.ShowCmd = kShowMinimized;
  }
  const NarrowString suffix = ScreenSuffix();
  const NarrowString minMax = FourIntegers(placement.MinPosition.X, placement.MinPosition.Y,
                                           placement.MaxPosition.X, placement.MaxPosition.Y);
  const TRect& r = placement.NormalPosition;
  const NarrowString normal = FourIntegers(r.Left, r.Top, r.Right, r.Bottom);
  WriteSettingInteger("Flags", static_cast<int>(placement.Flags));
  WriteSettingInteger("ShowCmd", placement.ShowCmd);
  WriteSettingInteger("PixelsPerInch", window.Screen().PixelsPerInch);
  // Both the suffixed and the plain keys are written, so a screen of another size can still fall
  // back to the last placement.
  WriteSettingString("MinMaxPos" + suffix, minMax);
  WriteSettingString("MinMaxPos", minMax);
  WriteSettingString("NormPos" + suffix, normal);
  WriteSettingString("NormPos", normal);
  // Visible is stored as 1 only for the save made while the window is being destroyed.
  WriteSettingInteger("Visible", FDestroying ? 1 : 0);
}

void TFormStorage::SaveStoredProps() {
  for (const NarrowString& entry : FStoredProps) {
    const auto parts = SplitStoredProp(entry);
    const auto property =
        parts ? Form()->FindStoredProperty(parts->first, parts->second) : std::nullopt;
    if (!property) {
      continue;
    }
    const TVariant value = property->Get();
    NarrowString text;
    switch (property->Kind) {
    case TStoredProperty::pkString:
      text = value.AsString();
      break;
    case TStoredProperty::pkInteger:
      // The numeric value is truncated toward zero when it is cast to int64.
      text = IntToStr(static_cast<int64_t>(value.AsNumber()));
      break;
    case TStoredProperty::pkFloat:
      text = FloatToStrGeneral(value.AsNumber(), property->FloatDigits);
      break;
    }
    text = NarrowString(Trim(text));
    // Empty numeric texts are skipped, while an empty string is still written.
    if (text.empty() && property->Kind != TStoredProperty::pkString) {
      continue;
    }
    // Strings as they are: a quoted field text keeps one pair of quotes in the file, which
    // reading takes off again (the window's own keys keep such a text whole).
    WriteRawSetting(NarrowString(parts->first) + "_" + NarrowString(parts->second), text);
  }
}

void TFormStorage::FormShow() {
  if (FActive) {
    RestoreFormPlacement();
  }
}

void TFormStorage::FormClose() {
  if (FActive) {
    // The save made on close stores Visible as 0.
    FDestroying = false;
    SaveFormPlacement();
  }
}

void TFormStorage::FormDestroying() {
  // FormDestroying saves only when no earlier save reached the file since the last restore.
  if (FActive && !FSaved) {
    FDestroying = true;
    SaveFormPlacement();
    FDestroying = false;
  }
}

} // namespace velmora
