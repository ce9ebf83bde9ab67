#pragma once
// Checks that later services add to the content check (Content::checkAll, tools/content_check): each runs
// on every file whose path ends in its suffix and reports through the diagnostics, naming file and place.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Content;
class Diagnostics;

struct FileCheck {
  std::string suffix;  // ".anim.json"
  std::function<void(Content&, const std::string& path, Diagnostics&)> run;
};

void addFileCheck(std::string suffix, std::function<void(Content&, const std::string& path, Diagnostics&)> run);
const std::vector<FileCheck>& fileChecks();

}  // namespace eng
