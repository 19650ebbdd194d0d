/*
 * Passes a form's window events to the hooks attached to it, running each call inside
 * Application().Guard so that a failure never leaves the handler. A hook adds itself to the form's
 * list when it is constructed, and Notification removes it when it is removed. The event loops run
 * over a copy of the list, so a hook that goes away during a call does not disturb the iteration.
 */
#include "app/custom_form.h"

#include <algorithm>

#include "app/application.h"

namespace velmora {

TFormHook::TFormHook(TCustomForm* form) : TComponent(form), FForm(form) {
  form->FHooks.push_back(this);
}

bool TFormHook::SystemCommand(int) {
  return false;
}
void TFormHook::FormShow() {}
void TFormHook::FormClose() {}
void TFormHook::FormDestroying() {}

TCustomForm::TCustomForm(TComponent* owner, TFormWindow& window)
    : TComponent(owner), FWindow(window) {}

void TCustomForm::SetCaption(const NarrowString& caption) {
  FCaption = caption;
  FWindow.SetCaption(caption);
}

void TCustomForm::HandleShow() noexcept {
  for (TFormHook* hook : std::vector<TFormHook*>(FHooks)) {
    Application().Guard([hook] { hook->FormShow(); });
  }
}

bool TCustomForm::HandleClose() noexcept {
  bool agreed = true;
  // If CloseQuery throws, agreed stays true and the window closes.
  Application().Guard([this, &agreed] { agreed = CloseQuery(); });
  if (!agreed) {
    return false;
  }
  for (TFormHook* hook : std::vector<TFormHook*>(FHooks)) {
    Application().Guard([hook] { hook->FormClose(); });
  }
  return true;
}

void TCustomForm::HandleSystemCommand(int commandId) noexcept {
  // One guard covers the whole loop, so a hook that throws also skips the hooks after it; the
  // first hook that returns true ends the search.
  Application().Guard([this, commandId] {
    for (TFormHook* hook : std::vector<TFormHook*>(FHooks)) {
      if (hook->SystemCommand(commandId)) {
        return;
      }
    }
  });
}

std::optional<TStoredProperty> TCustomForm::FindStoredProperty(std::string_view, std::string_view) {
  return std::nullopt;
}

void TCustomForm::BeforeDestruction() noexcept {
  for (TFormHook* hook : std::vector<TFormHook*>(FHooks)) {
    Application().Guard([hook] { hook->FormDestroying(); });
  }
  // Every hook sees FormDestroying before the form's own DoDestroy runs.
  Application().Guard([this] { DoDestroy(); });
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) {
    FHooks.erase(std::remove(FHooks.begin(), FHooks.end(), component), FHooks.end());
  }
  TComponent::Notification(component, operation);
}

} // namespace velmora
