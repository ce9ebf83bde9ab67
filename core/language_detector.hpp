#pragma once
// The first-run language detection lives with the localization (frontend/language_detector.hpp).
#include "frontend/language_detector.hpp"
