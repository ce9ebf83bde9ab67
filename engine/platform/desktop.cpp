/*
 * Fills two service slots for a desktop run: locale answers from the process environment, and web
 * addresses through a started program.
 */
#include "engine/platform/desktop.hpp"

#include "engine/app/services.hpp"
#include "engine/platform/locale.hpp"
#include "engine/platform/url_opener.hpp"

namespace eng {

void provideDesktopServices(ServiceSlots& slots) {
  slots.provide<LocaleProvider>(std::make_unique<DesktopLocaleProvider>());
  slots.provide<UrlOpener>(std::make_unique<DesktopUrlOpener>());
}

}  // namespace eng
