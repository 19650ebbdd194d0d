/*
 * Builds the message texts for input/output error codes and for caught standard exceptions.
 */
#include "runtime/exceptions.h"

#include <new>

#include "runtime/format.h"

namespace velmora {

NarrowString InOutErrorMessage(int errorCode) {
  switch (errorCode) {
  case 2:
    return "Datei nicht gefunden";
  case 3:
    return "Ungültiger Dateiname";
  case 4:
    return "Zu viele geöffnete Dateien";
  case 5:
    return "Dateizugriff verweigert";
  case 100:
    return "Versuch hinter dem Dateiende zu lesen";
  case 101:
    return "Zu wenig Speicherplatz";
  case 106:
    return "Ungültige numerische Eingabe";
  default:
    // Codes without their own text are shown by number.
    return Format("E/A-Fehler %d", {errorCode});
  }
}

EInOutError::EInOutError(int errorCode, const NarrowString& fileName)
    : Exception(fileName.empty() ? InOutErrorMessage(errorCode)
                                 : fileName + ": " + InOutErrorMessage(errorCode)),
      FErrorCode(errorCode) {}

// A failed allocation gets the fixed kOutOfMemory text instead of the library's what() string.
NarrowString FailureText(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure)) {
    return kOutOfMemory;
  }
  return failure.what();
}

} // namespace velmora
