#pragma once
// What a desktop driver (a window a player uses) puts into its App's service slots: the locale from the
// process environment and the system's browser for web addresses. The advert and notification slots'
// defaults are already the desktop ones. Headless runs and tests leave the locale slot at its default, which
// knows nothing, so they replay the same on any machine, and the address slot at its recording default, so
// they start no programs.
namespace eng {

class ServiceSlots;

void provideDesktopServices(ServiceSlots& slots);

}  // namespace eng
