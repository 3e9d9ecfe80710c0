#include "host/services/localizer.h"

namespace host::services {

Localizer::Localizer(std::string name, Contents contents, MissingStringHandler on_missing)
    : name_(std::move(name)), contents_(std::move(contents)), on_missing_(std::move(on_missing)) {}

std::string Localizer::GetResString(std::int32_t id, bool load_default) const {
  std::string text;
  if (auto it = contents_.strings.find(id); it != contents_.strings.end()) {
    text = it->second;
  } else if (on_missing_) {
    on_missing_(name_, id);
  }
  // A text stored empty counts as not loaded too: the default names the
  // number, so a caller that asked for it never shows a blank.
  if (load_default && text.empty()) text = "Could not load string " + std::to_string(id);
  return text;
}

std::shared_ptr<const Picture> Localizer::GetResPicture(std::int32_t id, PictureKind kind) const {
  auto it = contents_.pictures.find({kind, id});
  return it == contents_.pictures.end() ? nullptr : it->second;
}

std::vector<std::uint8_t> Localizer::GetResData(std::int32_t id, std::int32_t type) const {
  auto it = contents_.data.find({type, id});
  return it == contents_.data.end() ? std::vector<std::uint8_t>() : it->second;
}

}  // namespace host::services
