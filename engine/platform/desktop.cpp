#include "engine/platform/desktop.hpp"

#include "engine/app/services.hpp"
#include "engine/platform/locale.hpp"

namespace eng {

void provideDesktopServices(ServiceSlots& slots) {
  slots.provide<LocaleProvider>(std::make_unique<DesktopLocaleProvider>());
}

}  // namespace eng
